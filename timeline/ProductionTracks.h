// ProductionTracks: a production's tracks as the frame loop evaluates them, its inline tracks
// followed by those of its track file on the tempo's grid, and the tracks written back to a
// track file when the sync editor asks for a save. Called by the production's build, at a
// reload of the track file and at the editor's SAVE_TRACKS.
#pragma once

#include <string>

#include "timeline/ProductionFile.h"
#include "timeline/SyncTracks.h"

// Builds `tracks` anew from the production: the inline tracks in file order (keys given by
// time put on their rows), then the track file's, read now. On failure returns false,
// leaves `tracks` as they were and sets `error` to one line: the track file's own refusal,
// a track in both places, or a track file's track whose name cannot become a uniform.
bool LoadProductionTracks(const ProductionDescription& production, SyncTracks& tracks, std::string& error);

// Where the editor's SAVE_TRACKS writes: the production's track file, or else NAME.rocket
// beside the production file at `productionPath` (show.json: show.rocket).
std::string TrackFileToSave(const ProductionDescription& production, const std::string& productionPath);

// Writes every track of `tracks` that the production does not define inline to the track
// file at `path`, replaced whole, its bookmarks kept. Inline tracks stay in the production
// file, which is never rewritten. The file's rows reach at least the production's end.
// False with `error` set to one line on failure.
bool SaveProductionTracks(const ProductionDescription& production, const SyncTracks& tracks, const std::string& path,
                          std::string& error);
