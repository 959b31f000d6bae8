// Writes the fuzzers' seed corpora, so each fuzzer starts from valid files: small scenes
// built in code with the scene writer, one per kind of record; and production files, the
// built-in one and one with every kind of look.
// Run by scripts/fuzz.sh and ctest: make-seeds SCENE_DIR [PRODUCTION_DIR].
#include <cstdio>
#include <string>

#include <fstream>

#include "scene/SceneWriter.h"
#include "tests/support/SceneBuilders.h"
#include "timeline/ProductionFile.h"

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

// A production with shader layers, every kind of channel, built-in and file effects and post
// effects; the files it names are the ones the production fuzzer makes beside it.
const char* const LooksProduction = R"({"name": "looks", "music": null, "lead": 0,
  "post": [{"effect": "grade", "exposure": 0.5, "lift": [0.1, 0.0, -0.1]}, {"effect": "vignette"}],
  "scenes": [{"alias": "A", "file": "a.vx8"}],
  "layers": [
    {"start": 0, "end": 4000, "scene": "A", "camera": "Camera01", "transparent": true,
     "effects": [{"effect": "blur", "radius": 4}]},
    {"start": 0, "end": 8000, "shader": "tunnel.frag", "order": 1, "scale": 0.5, "hidden": true,
     "channels": [{"image": "noise.png"}, {"layer": 0}, {"previous": true}, {"music": "spectrum"}],
     "effects": [{"effect": "bloom", "threshold": 0.7, "intensity": 1.5}, {"effect": "feedback", "decay": 0.3},
                 {"shader": "wobble.frag", "params": {"amount": 0.3}}]},
    {"start": 2000, "end": 8000, "shader": "wobble.frag", "order": 2, "opacity": 0.5, "fade_in": 500,
     "channels": [{"layer": 1}], "effects": [{"effect": "chromatic"}, {"effect": "grain", "amount": 0.2}]}]}
)";

bool SaveProductions(const std::string& directory) {
  std::string error;
  if (!WriteProductionFile(BuiltInProduction(), directory + "/builtin.json", error)) {
    std::fprintf(stderr, "make-seeds: %s\n", error.c_str());
    return false;
  }
  std::ofstream looks(directory + "/looks.json", std::ios::binary);
  looks << LooksProduction;
  return static_cast<bool>(looks);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make-seeds SCENE_DIR [PRODUCTION_DIR]\n");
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
  if (argc == 3) ok &= SaveProductions(argv[2]);
  return ok ? 0 : 1;
}
