// make-content: writes the production's default content into a data folder.
//   make-content [--scenes-only] OUTDIR
//   make-content --example OUTDIR
// Makes the seven scene files (drei.vx8 ... explo.vx8) and the soundtrack
// nocturne.mp3, one progress line per file; with --example, the example
// production's made files instead: its model as an editor would export it
// (model/orrery.gltf and .bin, which the build then imports) and its music
// example.mp3. The build runs it (targets `content` and `example`); Scenes.h,
// ExampleModel.h and Music.h do the work.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "scene/SceneWriter.h"
#include "content/ExampleModel.h"
#include "content/Music.h"
#include "content/Scenes.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: make-content [--scenes-only] OUTDIR\n       make-content --example OUTDIR\n");
  return 2;
}

double SecondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

bool MakeFolder(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  return mkdir(path.c_str(), 0755) == 0;
}

// The example production's model and music into `folder`.
int MakeExample(const std::string& folder) {
  const auto begin = std::chrono::steady_clock::now();
  std::string error;
  const std::string modelFolder = folder + "/model";
  if (!MakeFolder(modelFolder)) {
    std::fprintf(stderr, "make-content: cannot create the folder \"%s\"\n", modelFolder.c_str());
    return 1;
  }
  if (!WriteExampleModel(modelFolder, error)) {
    std::fprintf(stderr, "make-content: %s\n", error.c_str());
    return 1;
  }
  std::printf("make-content: %-28s model       %.2f s\n", (modelFolder + "/orrery.gltf").c_str(), SecondsSince(begin));
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const std::string music = folder + "/example.mp3";
  if (!WriteSoundtrack(music.c_str(), error, Song::Example)) {
    std::fprintf(stderr, "make-content: %s\n", error.c_str());
    return 1;
  }
  std::printf("make-content: %-28s soundtrack  %.2f s\n", music.c_str(), SecondsSince(start));
  std::printf("make-content: done in %.2f s\n", SecondsSince(begin));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool scenesOnly = false, example = false;
  const char* outDir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scenes-only") == 0) {
      scenesOnly = true;
    } else if (std::strcmp(argv[i], "--example") == 0) {
      example = true;
    } else if (argv[i][0] == '-' || outDir) {
      return Usage();
    } else {
      outDir = argv[i];
    }
  }
  if (!outDir || (example && scenesOnly)) return Usage();
  const std::string folder = outDir;
  if (!MakeFolder(folder)) {
    std::fprintf(stderr, "make-content: cannot create the folder \"%s\"\n", outDir);
    return 1;
  }
  if (example) return MakeExample(folder);

  const auto begin = std::chrono::steady_clock::now();
  for (const SceneRecipe& recipe : SceneRecipes) {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = folder + "/" + recipe.FileName;
    std::string error;
    std::unique_ptr<Scene> scene = recipe.Make(error);
    if (!scene) {
      std::fprintf(stderr, "make-content: %s (%s): %s\n", path.c_str(), recipe.Alias, error.c_str());
      return 1;
    }
    if (!WriteScene(*scene, path.c_str(), error)) {
      std::fprintf(stderr, "make-content: %s\n", error.c_str());
      return 1;
    }
    std::printf("make-content: %-28s %-12s %3d meshes %6d triangles %2d cameras %2d lights %3d billboards  %.2f s\n",
                path.c_str(), recipe.Alias, static_cast<int>(scene->Meshes.size()), scene->PolyCount(),
                static_cast<int>(scene->Cameras.size()), static_cast<int>(scene->Omnilights.size()),
                static_cast<int>(scene->Billboards.size()), SecondsSince(start));
    std::fflush(stdout);
  }

  if (!scenesOnly) {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = folder + "/nocturne.mp3";
    std::string error;
    if (!WriteSoundtrack(path.c_str(), error)) {
      std::fprintf(stderr, "make-content: %s\n", error.c_str());
      return 1;
    }
    std::printf("make-content: %-28s soundtrack  %.2f s\n", path.c_str(), SecondsSince(start));
  }
  std::printf("make-content: done in %.2f s\n", SecondsSince(begin));
  return 0;
}
