// vx8-import: brings a model made in a 3D editor (glTF 2.0, OBJ/MTL, or anything
// else assimp reads) into a scene file the production plays.
//
//   vx8-import MODEL --out FILE.vx8 [--scale S] [--aspect W:H]
//   vx8-import --help
//
// Warnings (what was left out or changed) go to standard error, one line each; a
// refused model gets one line "vx8-import: MODEL: <reason>". The scene file is
// written beside FILE.vx8 under a temporary name, read back with the scene loader,
// and only then renamed into place, so a failure leaves nothing behind. The model
// is read in a child process, so that a model that crashes the reader is refused
// like any other.
// Exit status 0 on success, 1 on failure.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "scene/SceneIO.h"
#include "scene/SceneWriter.h"
#include "tools/common/PartialFile.h"
#include "tools/vx8-import/ModelImport.h"
#include "tools/vx8-import/ReaderGuard.h"

namespace {

constexpr const char* Usage =
    "usage: vx8-import MODEL --out FILE.vx8 [--scale S] [--aspect W:H]\n"
    "  reads a glTF 2.0 (.gltf, .glb), FBX, OBJ or other model and writes it as a scene file;\n"
    "  --scale multiplies every position (the renderer draws 1 to 15000 units from the camera);\n"
    "  --aspect is the shape of the picture the scene is shown in (default 2:1, the render\n"
    "  targets'): cameras keep the horizontal angle of a landscape shot, the vertical one of a\n"
    "  portrait shot\n";

struct Options {
  bool Help = false;
  std::string Model;
  std::string Out;
  ImportOptions Import;
};

// "W:H" as width / height, both numbers above 0; false otherwise.
bool ParseAspect(const char* text, double& aspect) {
  char* end = nullptr;
  const double width = std::strtod(text, &end);
  if (end == text || *end != ':') return false;
  const char* rest = end + 1;
  const double height = std::strtod(rest, &end);
  if (end == rest || *end != '\0') return false;
  aspect = width / height;
  return std::isfinite(width) && std::isfinite(height) && width > 0.0 && height > 0.0 && std::isfinite(aspect) &&
         aspect > 0.0;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      options.Help = true;
      return true;
    } else if (argument == "--out" && hasValue) {
      options.Out = argv[++i];
    } else if (argument == "--scale" && hasValue) {
      char* end = nullptr;
      const float scale = std::strtof(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !std::isfinite(scale) || scale <= 0.0f) {
        error = std::string("--scale needs a number above 0, not \"") + argv[i] + "\"";
        return false;
      }
      options.Import.Scale = scale;
    } else if (argument == "--aspect" && hasValue) {
      if (!ParseAspect(argv[++i], options.Import.Aspect)) {
        error = std::string("--aspect needs a width and a height above 0, such as 16:9, not \"") + argv[i] + "\"";
        return false;
      }
    } else if (argument.rfind("--", 0) == 0) {
      const bool takesValue = argument == "--out" || argument == "--scale" || argument == "--aspect";
      error = hasValue || !takesValue ? "unknown option " + argument : argument + " needs a value";
      return false;
    } else if (options.Model.empty()) {
      options.Model = argument;
    } else {
      error = "one model at a time (\"" + options.Model + "\" and \"" + argument + "\")";
      return false;
    }
  }
  if (options.Model.empty() || options.Out.empty()) {
    error = options.Model.empty() ? "no model given" : "no output given (--out FILE.vx8)";
    return false;
  }
  return true;
}

int Refuse(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "vx8-import: %s: %s\n", file.c_str(), reason.c_str());
  return 1;
}

void PrintSummary(const Options& options, const Scene& scene) {
  std::printf("vx8-import: %s -> %s: %zu meshes (%d polygons), %zu materials, %zu lights, cameras:",
              options.Model.c_str(), options.Out.c_str(), scene.Meshes.size(), scene.PolyCount(),
              scene.Materials.size(), scene.Omnilights.size());
  for (const auto& camera : scene.Cameras) std::printf(" \"%s\"", camera->Name);
  if (scene.Keyframer.EndFrame > 0) {
    std::printf(", animation %.3f s", scene.Keyframer.EndFrame / 1000.0);
  }
  std::printf("\n");
}

// Reads the model and writes its scene into `temporary`, which must then load.
// Runs in the guarded child process; says why when it fails.
int ImportInto(const Options& options, const std::string& temporary) {
  ImportResult imported = ImportModel(options.Model, options.Import);
  for (const std::string& warning : imported.Warnings) {
    std::fprintf(stderr, "vx8-import: %s: warning: %s\n", options.Model.c_str(), warning.c_str());
  }
  if (!imported.Model) return Refuse(options.Model, imported.Error);
  std::string error;
  if (!WriteScene(*imported.Model, temporary.c_str(), error)) return Refuse(options.Out, error);
  // What is written must load: the loader reads it back before it takes the name.
  SceneIO check;
  check.Log = nullptr;
  std::unique_ptr<Scene> loaded;
  if (!check.Load(loaded, temporary.c_str())) {
    return Refuse(options.Model, "the scene made from it does not load (" + check.LastError + ")");
  }
  PrintSummary(options, *imported.Model);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "vx8-import: %s\n%s", error.c_str(), Usage);
    return 1;
  }
  if (options.Help) {
    std::printf("%s", Usage);
    return 0;
  }
  // The temporary file first: an output that cannot be written is known before the work.
  PartialFile output;
  if (!output.Create(options.Out, "model.vx8", error)) return Refuse(options.Out, error);
  std::string cause;
  const int status = RunGuarded([&] { return ImportInto(options, output.Path()); }, cause);
  if (status < 0) return Refuse(options.Model, cause);
  if (status != 0) return 1;  // the import said why
  if (!output.Commit(error)) return Refuse(options.Out, error);
  return 0;
}
