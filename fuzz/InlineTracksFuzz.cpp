// libFuzzer target for the tracks a production file gives inline: the input is the value of
// "tracks" in a production with a tempo (first byte even) or without. Every input must read
// or be refused with one line, never crash; tracks that read must join into a set that
// evaluates anywhere, and write back to a file that reads into the same keys.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "timeline/ProductionFile.h"
#include "timeline/ProductionTracks.h"

namespace {

// The fuzzer's own folder for the two files it writes, made once; in memory where there is
// such a file system, since a production file is written with fsync at every input.
const std::string& Folder() {
  static const std::string folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "inline-tracks-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  static const bool removedAtExit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }) == 0;
  (void)removedAtExit;
  return folder;
}

bool SameKeys(const ProductionDescription& a, const ProductionDescription& b) {
  if (a.Tracks.size() != b.Tracks.size()) return false;
  for (size_t t = 0; t < a.Tracks.size(); ++t) {
    if (a.Tracks[t].Name != b.Tracks[t].Name || a.Tracks[t].Keys.size() != b.Tracks[t].Keys.size()) return false;
    for (size_t k = 0; k < a.Tracks[t].Keys.size(); ++k) {
      const ProductionTrackKey& x = a.Tracks[t].Keys[k];
      const ProductionTrackKey& y = b.Tracks[t].Keys[k];
      if (x.ByTime != y.ByTime || x.At != y.At || x.Value != y.Value || x.Kind != y.Kind) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool tempo = data[0] % 2 == 0;
  std::string text = R"({"name": "fuzz", "scenes": [], "layers": [], "end": 60000, )";
  if (tempo) text += R"("tempo": {"bpm": 128, "rows_per_beat": 4}, )";
  text += R"("tracks": )";
  text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  text += "}";
  const std::string path = Folder() + "/show.json";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

  ProductionDescription production;
  std::string error;
  if (!ReadProductionFile(path, production, error)) {
    if (error.rfind("production: " + path, 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  SyncTracks tracks;
  if (!LoadProductionTracks(production, tracks, error)) std::abort();  // no track file: nothing left to refuse
  std::vector<float> values(tracks.Count());
  for (const double seconds : {0.0, 0.001, 1.5, 59.999, 1e7, std::nan("")}) tracks.Evaluate(seconds, values.data());

  const std::string again = Folder() + "/again.json";
  if (!WriteProductionFile(production, again, error)) {
    // Only a name that is not UTF-8 cannot be written.
    if (error.find("is not valid UTF-8") == std::string::npos) std::abort();
    return 0;
  }
  ProductionDescription reread;
  if (!ReadProductionFile(again, reread, error) || !SameKeys(production, reread)) std::abort();
  return 0;
}
