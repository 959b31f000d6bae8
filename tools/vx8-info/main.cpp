// vx8-info: the scene file inspector. Loads each file named on the command
// line with the real loader (its log lines appear as the demo prints them),
// then prints a summary a content author can read: counts, camera names,
// keyframer timing, pictures, tracks per kind and what stays unused.
// Exit status 0 when every file loads, 1 otherwise.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/SceneIO.h"

namespace {

long long FileBytes(const char* path) {
  struct stat status;
  // Gives -1 when stat fails, and the summary prints that -1 as the byte count.
  return ::stat(path, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

void PrintMeshes(const Scene& scene) {
  int instanced = 0;
  int empty = 0;
  long long vertices = 0;
  // Every instance counts as instanced. Vertices are summed only for meshes with their own
  // geometry (InstanceOf -1), so geometry shared by instances is counted once.
  for (const auto& mesh : scene.Meshes) {
    if (mesh->InstanceOf != -1) ++instanced;
    if (mesh->Geometry == nullptr) {
      ++empty;
    } else if (mesh->InstanceOf == -1) {
      vertices += mesh->Geometry->VertexCount;
    }
  }
  std::printf("  meshes         : %zu (%d instanced, %d without geometry), %d polygons, %lld own vertices\n",
              scene.Meshes.size(), instanced, empty, scene.PolyCount(), vertices);
  for (const auto& mesh : scene.Meshes) {
    if (mesh->Geometry == nullptr) {
      std::printf("    no geometry  : \"%s\" (instance of Id %d, which has none)\n", mesh->Name, mesh->InstanceOf);
    }
  }
}

void PrintCameras(const Scene& scene) {
  std::printf("  cameras        : %zu", scene.Cameras.size());
  // The first name follows ": " and later ones follow ", ", giving for example `cameras : 2: "A",
  // "B"`. With no cameras, only the count is printed.
  const char* separator = ": ";
  for (const auto& camera : scene.Cameras) {
    std::printf("%s\"%s\"", separator, camera->Name);
    separator = ", ";
  }
  std::printf("\n");
}

void PrintMaterials(const Scene& scene) {
  int pictured = 0;
  long long pictureBytes = 0;
  for (const auto& material : scene.Materials) {
    // A material counts as pictured only when both its slot and the slot's image are set. The byte
    // total is the decoded pixel storage, not the size in the file.
    if (material->TextureSlot && material->TextureSlot->Image) {
      ++pictured;
      pictureBytes += static_cast<long long>(material->TextureSlot->Image->Pixels.size());
    }
  }
  std::printf("  materials      : %zu (%d with pictures, %lld picture bytes)\n", scene.Materials.size(), pictured,
              pictureBytes);
  for (const auto& material : scene.Materials) {
    if (!material->TextureSlot || !material->TextureSlot->Image) continue;
    const TextureImage& image = *material->TextureSlot->Image;
    std::printf("    picture      : \"%s\" %d x %d%s\n", material->Name, image.Width, image.Height,
                image.Alpha ? " with alpha" : "");
  }
  int unresolved = 0;
  // A mesh or billboard is unresolved when it has a material index other than -1 but no material
  // pointer was linked to it.
  for (const auto& mesh : scene.Meshes) unresolved += (mesh->MaterialIndex != -1 && mesh->Material == nullptr);
  for (const auto& board : scene.Billboards) unresolved += (board->MaterialIndex != -1 && board->Material == nullptr);
  if (unresolved > 0) std::printf("    unresolved   : %d material indices name no material\n", unresolved);
}

void PrintKeyframer(const Scene& scene) {
  const Keyframer& keyframer = scene.Keyframer;
  std::printf("  keyframer      : frames %d to %d, current %d, %d FPS, %d ticks per frame\n", keyframer.StartFrame,
              keyframer.EndFrame, keyframer.CurrentFrame, keyframer.FPS, keyframer.TicksPerFrame);
  // The timeline advances TicksPerFrame / FPS ticks per millisecond and loops
  // after EndFrame + 1 ticks.
  if (keyframer.FPS > 0 && keyframer.TicksPerFrame > 0 && keyframer.EndFrame >= 0) {
    // This inverts the rate in the comment above. For example, FPS 30, TicksPerFrame 160 and
    // EndFrame 4799 give 4800 × 30 / 160 = 900 ms.
    double loopMs = (static_cast<double>(keyframer.EndFrame) + 1.0) * keyframer.FPS / keyframer.TicksPerFrame;
    std::printf("    timing       : the animation loops every %.0f ms at speed 1\n", loopMs);
  } else {
    std::printf("    timing       : unusable on the timeline (needs FPS > 0, TicksPerFrame > 0, EndFrame >= 0)\n");
  }
}

void PrintTracks(const Scene& scene) {
  // Indexed directly by kind 1 to 4, so slot 0 stays unused. Tracks of any other kind count in the
  // total but in no column.
  int perKind[5] = {};
  int inert = 0;
  long long keys = 0;
  for (const auto& track : scene.Keyframer.Tracks) {
    int32_t kind = track->Type();
    if (kind >= 1 && kind <= 4) ++perKind[kind];
    if (track->IsInert()) ++inert;
    // Keys are summed per track class through dynamic_cast; a track of any other class adds none.
    if (auto* t = dynamic_cast<const MeshTrack*>(track.get())) {
      keys += static_cast<long long>(t->Transforms.Keys().size() + t->Visibility.Keys().size());
    } else if (auto* t = dynamic_cast<const PositionTrack*>(track.get())) {
      keys += static_cast<long long>(t->Positions.Keys().size());
    } else if (auto* t = dynamic_cast<const CameraTrack*>(track.get())) {
      keys += static_cast<long long>(t->Positions.Keys().size() + t->Targets.Keys().size() +
                                     t->Fovs.Keys().size() + t->Rolls.Keys().size());
    } else if (auto* t = dynamic_cast<const SecondPointTrack*>(track.get())) {
      keys += static_cast<long long>(t->Points.Keys().size());
    }
  }
  std::printf("  tracks         : %zu (mesh %d, position %d, camera %d, second point %d), %lld keys\n",
              scene.Keyframer.Tracks.size(), perKind[1], perKind[2], perKind[3], perKind[4], keys);
  // An inert track animates nothing: its Id is unknown or names the wrong kind of object.
  for (const auto& track : scene.Keyframer.Tracks) {
    if (!track->IsInert()) continue;
    // The cause is chosen by whether the track found any object at all.
    const char* why = track->TargetObject == nullptr ? "no object has this Id" : "the object is of another kind";
    std::printf("    inert        : kind %d track on Id %d (%s)\n", track->Type(), track->ObjectId, why);
  }
}

// Prints in a fixed order: file facts and colours first, then objects, materials, timing and
// tracks.
void PrintSummary(const char* path, const Scene& scene) {
  std::printf("vx8-info: %s\n", path);
  std::printf("  bytes          : %lld\n", FileBytes(path));
  std::printf("  clear colour   : %.3f %.3f %.3f\n", scene.ClearColor.x, scene.ClearColor.y, scene.ClearColor.z);
  std::printf("  ambient colour : %.3f %.3f %.3f\n", scene.AmbientColor.x, scene.AmbientColor.y,
              scene.AmbientColor.z);
  PrintMeshes(scene);
  PrintCameras(scene);
  std::printf("  omnilights     : %zu\n", scene.Omnilights.size());
  std::printf("  billboards     : %zu\n", scene.Billboards.size());
  PrintMaterials(scene);
  PrintKeyframer(scene);
  PrintTracks(scene);
}

constexpr const char* Usage = "usage: vx8-info FILE...\n  loads each scene file and prints what it holds\n";

}  // namespace

int main(int argc, char** argv) {
  // With no arguments, the usage goes to standard error and the exit status is 1.
  if (argc < 2) {
    std::fprintf(stderr, "%s", Usage);
    return 1;
  }
  // A --help or -h anywhere on the line wins before any file is loaded.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s", Usage);
      return 0;
    }
  }
  bool allLoaded = true;
  // One loader is reused for every file; LastError is read straight after the Load that failed.
  SceneIO io;
  for (int i = 1; i < argc; ++i) {
    std::unique_ptr<Scene> scene;
    // A failed file is reported and skipped, so the remaining files are still summarized; any
    // failure makes the exit status 1.
    if (!io.Load(scene, argv[i])) {
      std::printf("vx8-info: %s did not load: %s\n", argv[i], io.LastError.c_str());
      allLoaded = false;
      continue;
    }
    PrintSummary(argv[i], *scene);
  }
  std::fflush(stdout);
  return allLoaded ? 0 : 1;
}
