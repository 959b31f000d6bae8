// EditorKeys: the editor's key events applied to the production's tracks, at one frame on
// the frame loop's thread. Kept apart from the socket so that anything holding tracks can
// apply events, whether they come from the link or from a test.
#pragma once

#include <cstddef>
#include <vector>

#include "sync/EditorProtocol.h"
#include "timeline/SyncTracks.h"

// Applies an event to the tracks: SET_KEY and DELETE_KEY to the track that `trackOf` maps
// its number to (SyncTracks::NoTrack or a number beyond it: ignored), and TrackRequested
// empties that track, since the editor's keys win while it is connected. Other events are
// not about keys: false. Allocates only when a track outgrows its room for keys.
bool ApplyEditorKeys(const EditorEvent& event, SyncTracks& tracks, const std::vector<size_t>& trackOf);
