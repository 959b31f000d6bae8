// TrackFile: the sync editor's save file (.rocket), an XML list of named tracks and their
// keys on whole rows, read and written. Read by the production's build beside its inline
// tracks; written when the editor asks for a save. Rows are the editor's; which time a row
// is comes from the production's tempo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/SyncTracks.h"

// What a track file holds: the editor's row count and its tracks in file order. The file's
// bookmarks stay in the file: a write keeps those of the file it replaces.
struct TrackFile {
  uint32_t Rows = 0;
  std::vector<SyncTrack> Tracks;
};

// Reads the file at `path`: the root <sync rows="N"><tracks><track name="..."><key row="R"
// value="V" interpolation="0..3"/>... or the older editors' root <tracks rows="N">. On
// failure returns false, leaves `file` as it was and sets `error` to one line naming the
// path, the place and the cause, e.g.
//   tracks: show.rocket:7:5: track "flash": row 4 is not after the key before it (row 8)
bool ReadTrackFile(const std::string& path, TrackFile& file, std::string& error);

// As ReadTrackFile, from `size` bytes in memory; `name` stands for the file in refusals.
bool ParseTrackFile(const char* bytes, size_t size, const std::string& name, TrackFile& file, std::string& error);

// The tracks as a file's text under the root <sync>; `bookmarksXml` (a <bookmarks> element,
// or empty) is copied in as it is. Rows must be whole and at most 2^32 - 1. False with
// `error` set (without a file name) when a track cannot be written so.
bool TrackFileText(const TrackFile& file, const std::string& bookmarksXml, std::string& text, std::string& error);

// Writes the tracks to `path`, replaced whole; the bookmarks of the file already there are
// kept. A file there that is not a track file is refused and left alone. False with
// `error` set to one line naming the path on failure.
bool WriteTrackFile(const std::string& path, const TrackFile& file, std::string& error);
