// Writes the fuzzer's seed corpus: small scenes built in code with the scene
// writer, one per kind of record, so the fuzzer starts from valid files.
// Run by scripts/fuzz.sh: make-seeds OUTPUT_DIR.
#include <cstdio>
#include <string>

#include "scene/SceneWriter.h"
#include "tests/support/SceneBuilders.h"

namespace {

bool Save(const std::string& directory, const char* name, const Scene& scene) {
  std::string error;
  std::string path = directory + "/" + name;
  if (!WriteScene(scene, path.c_str(), error)) {
    std::fprintf(stderr, "make-seeds: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-seeds OUTPUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  bool ok = true;

  Scene empty;
  ok &= Save(out, "empty.vx8", empty);

  ok &= Save(out, "rich.vx8", *builders::MakeRichScene());

  Scene triangle;
  builders::Named(builders::AddMesh(triangle, builders::CyclingGeometry(3, 1)), "M", 1);
  ok &= Save(out, "triangle.vx8", triangle);

  Scene textured;
  builders::Named(builders::AddMesh(textured, builders::CyclingGeometry(8, 12, 4)), "Box", 2)->MaterialIndex = 0;
  builders::AddInstance(textured, "Copy", 3, 2);
  builders::AddRichMaterial(textured, "Picture", 4, 3, true);
  ok &= Save(out, "textured.vx8", textured);

  Scene animated;
  builders::AddTrackedCamera(animated, "Camera01", 5);
  auto track = std::make_unique<CameraTrack>();
  track->ObjectId = 5;
  for (int i = 0; i < 6; ++i) {
    track->Positions.Append(builders::VKey(i * 10 - (i == 3 ? 25 : 0), float(i), 0, 0));
    track->Fovs.Append(builders::SKey(i * 10, 40.0f + i));
  }
  animated.Keyframer.Tracks.push_back(std::move(track));
  animated.Keyframer.EndFrame = 50;
  animated.Keyframer.FPS = 25;
  animated.Keyframer.TicksPerFrame = 160;
  ok &= Save(out, "animated.vx8", animated);
  return ok ? 0 : 1;
}
