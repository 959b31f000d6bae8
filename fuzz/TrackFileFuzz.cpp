// libFuzzer target for track files (.rocket): any byte string must either read or be
// refused with one line, never crash, over-read or leak (built with ASan and UBSan by
// scripts/fuzz.sh). A file that reads must write back to text that reads into the same
// tracks, and its tracks must evaluate anywhere.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "timeline/TrackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TrackFile file;
  std::string error;
  if (!ParseTrackFile(reinterpret_cast<const char*>(data), size, "fuzz.rocket", file, error)) {
    // A refusal is one line that names the file.
    if (error.rfind("tracks: fuzz.rocket", 0) != 0 || error.find('\n') != std::string::npos || !file.Tracks.empty()) std::abort();
    return 0;
  }
  for (const SyncTrack& track : file.Tracks) {
    for (const double row : {-1.0, 0.0, 0.5, 3.25, 1e3, 4294967295.0, std::nan("")}) (void)track.ValueAt(row);
    for (size_t i = 1; i < track.Keys().size(); ++i) {
      if (!(track.Keys()[i - 1].Row < track.Keys()[i].Row)) std::abort();
    }
  }

  std::string text;
  if (!TrackFileText(file, "", text, error)) std::abort();  // what was read can be written
  TrackFile again;
  if (!ParseTrackFile(text.data(), text.size(), "rewritten", again, error)) std::abort();
  if (again.Tracks.size() != file.Tracks.size()) std::abort();
  for (size_t t = 0; t < file.Tracks.size(); ++t) {
    const SyncTrack& a = file.Tracks[t];
    const SyncTrack& b = again.Tracks[t];
    if (a.Name() != b.Name() || a.Keys().size() != b.Keys().size()) std::abort();
    for (size_t k = 0; k < a.Keys().size(); ++k) {
      const SyncKey& x = a.Keys()[k];
      const SyncKey& y = b.Keys()[k];
      if (x.Row != y.Row || x.Value != y.Value || x.Kind != y.Kind) std::abort();
    }
  }
  return 0;
}
