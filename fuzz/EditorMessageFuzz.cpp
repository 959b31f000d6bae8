// libFuzzer target for the editor's messages: any byte stream, read message by message as
// the link reads a connection, must give messages, a wait for more bytes or one refusal,
// never a crash; the keys it carries, applied to tracks, keep every track in order. The
// first byte sets how many tracks were requested.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sync/EditorKeys.h"
#include "sync/EditorProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t trackCount = data[0] % 5;
  SyncTracks tracks;
  std::vector<size_t> trackOf;
  for (uint32_t i = 0; i < trackCount; ++i) {
    tracks.Add(SyncTrack("t" + std::to_string(i)));
    trackOf.push_back(i == 3 ? SyncTracks::NoTrack : i);  // a track the production has dropped
  }
  size_t at = 1;
  for (;;) {
    EditorEvent event;
    size_t used = 0;
    std::string problem;
    const ParseOutcome outcome = ParseEditorMessage(data + at, size - at, trackCount, event, used, problem);
    if (outcome == ParseOutcome::Incomplete) break;
    if (outcome == ParseOutcome::Malformed) {
      if (problem.empty()) std::abort();
      break;
    }
    if (used == 0 || used > size - at || used > LongestEditorMessage) std::abort();
    at += used;
    ApplyEditorKeys(event, tracks, trackOf);
  }
  for (const SyncTrack& track : tracks.All()) {
    for (size_t i = 1; i < track.Keys().size(); ++i) {
      if (!(track.Keys()[i - 1].Row < track.Keys()[i].Row)) std::abort();
    }
  }
  return 0;
}
