// rewrite-scenes: saves scene files again with new content, the way an editor would (a new
// file renamed over the old one), for scripts/reload-hitch.sh, which measures how the
// player's picture holds while they reload. Every material's diffuse colour is turned a
// little (its channels rotated), so each file really changes and looks different.
//
//   rewrite-scenes FILE...
#include <cstdio>
#include <memory>
#include <string>

#include "scene/SceneIO.h"
#include "scene/SceneWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: rewrite-scenes FILE...\n", stderr);
    return 1;
  }
  SceneIO reader;
  reader.Log = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string file = argv[i];
    std::unique_ptr<Scene> scene;
    if (!reader.Load(scene, file.c_str())) {
      std::fprintf(stderr, "rewrite-scenes: %s: %s\n", file.c_str(), reader.LastError.c_str());
      return 1;
    }
    for (const auto& material : scene->Materials) {
      const Vector4 d = material->Diffuse;
      material->Diffuse = Vector4(d.y, d.z, d.x, d.w);
    }
    const std::string next = file + ".rewritten";
    std::string error;
    if (!WriteScene(*scene, next.c_str(), error) || std::rename(next.c_str(), file.c_str()) != 0) {
      std::fprintf(stderr, "rewrite-scenes: %s: %s\n", file.c_str(), error.empty() ? "cannot rename" : error.c_str());
      std::remove(next.c_str());
      return 1;
    }
  }
  return 0;
}
