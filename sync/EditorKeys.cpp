// EditorKeys: SET_KEY, DELETE_KEY and a fresh request turned into track edits.
#include "sync/EditorKeys.h"

namespace {

// Keys a requested track has room for before a live edit allocates.
constexpr size_t KeysReserved = 256;

}  // namespace

bool ApplyEditorKeys(const EditorEvent& event, SyncTracks& tracks, const std::vector<size_t>& trackOf) {
  const bool aboutKeys = event.What == EditorEvent::Type::SetKey || event.What == EditorEvent::Type::DeleteKey ||
                         event.What == EditorEvent::Type::TrackRequested;
  if (!aboutKeys) return false;
  const size_t index = event.Track < trackOf.size() ? trackOf[event.Track] : SyncTracks::NoTrack;
  if (index >= tracks.Count()) return true;  // a track the production no longer has
  SyncTrack& track = tracks[index];
  switch (event.What) {
    case EditorEvent::Type::SetKey: track.SetKey({static_cast<double>(event.Row), event.Value, event.Kind}); break;
    case EditorEvent::Type::DeleteKey: track.DeleteKey(static_cast<double>(event.Row)); break;
    default:
      track.ClearKeys();
      track.Reserve(KeysReserved);
      break;
  }
  return true;
}
