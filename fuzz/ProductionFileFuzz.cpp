// libFuzzer target for production files, looks included (shader layers, channels, effect
// chains, post effects): any byte string must either read or be refused with one line, never
// crash, over-read, leak or take long (nesting). A production that reads must hold together
// (channels name earlier layers, shader layers have no scene) and write back to a file that
// reads again into the same layers and effects.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "timeline/ProductionFile.h"

namespace {

// A folder of its own holding the files a production may name (shader and image files must
// exist to be accepted), so accepted inputs are common. Made once, removed at exit.
std::string& Folder() {
  static std::string folder;
  return folder;
}

void RemoveFolder() {
  for (const char* name : {"tunnel.frag", "wobble.frag", "noise.png", "again.json"}) {
    std::remove((Folder() + "/" + name).c_str());
  }
  rmdir(Folder().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  char pattern[] = "/tmp/nocturne-production-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  Folder() = pattern;
  for (const char* name : {"tunnel.frag", "wobble.frag", "noise.png"}) {
    std::FILE* file = std::fopen((Folder() + "/" + name).c_str(), "wb");
    if (!file) std::abort();
    std::fclose(file);
  }
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/show.json";
  ProductionDescription production;
  std::string error;
  if (!ReadProductionText(std::string(reinterpret_cast<const char*>(data), size), path, production, error)) {
    // A refusal names the file and is one line.
    if (error.rfind("production: " + path, 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  for (size_t i = 0; i < production.Layers.size(); ++i) {
    const Layer& layer = production.Layers[i];
    if (layer.IsShaderLayer() && layer.SceneAlias[0] != '\0') std::abort();
    if (layer.Channels.size() > 4) std::abort();
    for (const LayerChannel& channel : layer.Channels) {
      if (channel.Type == LayerChannel::Kind::Layer && static_cast<size_t>(channel.LayerIndex) >= production.Layers.size()) {
        std::abort();
      }
    }
  }
  // Written back, it reads again with the same looks.
  const std::string again = Folder() + "/again.json";
  if (!WriteProductionFile(production, again, error)) return 0;  // e.g. a name that is not UTF-8
  ProductionDescription reread;
  if (!ReadProductionFile(again, reread, error)) std::abort();
  if (reread.Layers.size() != production.Layers.size() || reread.Post.size() != production.Post.size()) std::abort();
  for (size_t i = 0; i < production.Layers.size(); ++i) {
    const Layer& a = production.Layers[i];
    const Layer& b = reread.Layers[i];
    if (a.ShaderFile != b.ShaderFile || a.Channels.size() != b.Channels.size() || a.Effects.size() != b.Effects.size()) {
      std::abort();
    }
    for (size_t e = 0; e < a.Effects.size(); ++e) {
      if (a.Effects[e].Kind != b.Effects[e].Kind || a.Effects[e].Values != b.Effects[e].Values) std::abort();
    }
  }
  return 0;
}
