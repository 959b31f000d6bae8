// Fixtures of the production tests: a temporary folder of scene files written with the
// scene writer, small scenes of plain colours made with the shared builders, and one
// hidden GL window on the headless driver with back-buffer read-back. Shared by the
// Script, compositor, production and steadiness tests, and by the driver's window and player tests.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "timeline/ProductionTable.h"
#include "platform/GLWindow.h"
#include "platform/SdlPlatform.h"
#include "scene/Tracks.h"
#include "scene/Scene.h"
#include "scene/SceneWriter.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/TempFolder.h"

namespace fixtures {

using support::TempFolder;
using support::WorkingFolder;

struct Rgb {
  int r, g, b;
};

// Colours as the window shows them (8 bits per channel).
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Green{0, 255, 0};
constexpr Rgb Blue{0, 0, 255};

inline Vector4 ColorOf(const Rgb& c) { return Vector4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f); }

// A camera named `name` that its track holds at (0, -10, 0), looking at the origin along
// +y, up z, 45 degrees.
inline void AddCamera(Scene& scene, const char* name, int32_t id) {
  builders::AddTrackedCamera(scene, name, id);
  builders::AddStillCameraTrack(scene, id, Vector4(0.0f, -10.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f));
}

// An empty scene whose picture is its clear colour, seen through "Camera01"; one tick per
// millisecond, looping after a long EndFrame. `faces` off-screen triangles give it a
// polygon count without changing its picture.
inline std::unique_ptr<Scene> PlainScene(const Rgb& clear, int faces = 0) {
  auto scene = std::make_unique<Scene>();
  scene->ClearColor = ColorOf(clear);
  scene->Keyframer.FPS = 1000;
  scene->Keyframer.TicksPerFrame = 1000;
  scene->Keyframer.EndFrame = 10000000;
  scene->Keyframer.CurrentFrame = 0;
  AddCamera(*scene, "Camera01", 1);
  if (faces > 0) {
    auto hidden = std::make_unique<MeshGeometry>();
    // Behind the camera: counted, never seen.
    hidden->Vertices = {Vector4(0.0f, -100.0f, 0.0f), Vector4(1.0f, -100.0f, 0.0f), Vector4(0.0f, -100.0f, 1.0f)};
    for (int f = 0; f < faces; ++f) builders::AddFace(*hidden, 0, 1, 2, Vector4(0.0f, -1.0f, 0.0f));
    builders::Named(builders::AddMesh(*scene, std::move(hidden)), "Hidden", 2);
  }
  return scene;
}

// A scene with an unlit `quad` colour rectangle over half of the view: the left half at
// animation time 0, moved to the right half from tick 2000 on (seen mirrored or not, the
// two times cover opposite halves). The rest of the picture is the clear colour.
constexpr int32_t QuadMovedTicks = 2000;
inline std::unique_ptr<Scene> HalfQuadScene(const Rgb& clear, const Rgb& quad) {
  auto scene = PlainScene(clear);
  Mesh* half = builders::Named(
      builders::AddQuad(*scene, Vector4(-25.0f, 0.0f, 0.0f), Vector4(25.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 50.0f)),
      "Half", 3);
  half->BackfaceCulling = false;
  // Drawn in its diffuse colour, without lighting.
  builders::Wear(*scene, *half, builders::AddFlatMaterial(*scene, ColorOf(quad)));

  auto track = std::make_unique<MeshTrack>();
  track->ObjectId = 3;
  MatrixKey atStart;
  atStart.Time = 0;
  MatrixKey moved;
  moved.Time = QuadMovedTicks;
  moved.Value.SetRow(0, 1.0f, 0.0f, 0.0f, 50.0f);
  track->Transforms.Append(atStart);
  track->Transforms.Append(moved);
  track->Visibility.Append({0, 1.0f});
  scene->Keyframer.Tracks.push_back(std::move(track));
  return scene;
}

// A scene whose whole view is veiled by a half-transparent white quad: unlit, its picture
// white with texel alpha 128 and the alpha flag, over the `clear` background. Over black it
// draws grey 128 with coverage 128.
inline std::unique_ptr<Scene> VeilScene(const Rgb& clear) {
  auto scene = PlainScene(clear);
  Mesh* veil = builders::Named(
      builders::AddQuad(*scene, Vector4(0.0f, 0.0f, 0.0f), Vector4(50.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 50.0f)),
      "Veil", 3);
  Material* white = builders::AddFlatMaterial(*scene, Vector4(1.0f, 1.0f, 1.0f));
  builders::GiveTexture(*white, builders::SolidImage(4, {255, 255, 255, 128}, true));
  builders::Wear(*scene, *veil, white);
  return scene;
}

// Writes the scene as a file; the test fails when it cannot.
inline void Write(const Scene& scene, const std::string& path) {
  std::string error;
  ASSERT_TRUE(WriteScene(scene, path.c_str(), error)) << error;
}

// Face count of the production stand-in for registry row `row`: a distinct power of two,
// so a frame's polygon count tells which scenes it drew.
inline int ProductionFaces(int row) { return 1 << row; }

// What the production's stand-in scenes show besides their plain colour.
enum class StandIn {
  Plain,        // nothing: the clear colour alone, with off-screen faces for the polygon count
  MovingQuad,   // HalfQuadScene's moving half quad, so posing applies a track every frame
  WhiteTopHalf, // UpperHalfScene's white upper half, so a picture upside down shows
};

// A scene whose upper half shows an unlit `quad` rectangle and whose lower half shows the
// clear colour.
inline std::unique_ptr<Scene> UpperHalfScene(const Rgb& clear, const Rgb& quad) {
  auto scene = PlainScene(clear);
  Mesh* top = builders::Named(
      builders::AddQuad(*scene, Vector4(0.0f, 0.0f, 25.0f), Vector4(50.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 25.0f)),
      "Top", 3);
  builders::Wear(*scene, *top, builders::AddFlatMaterial(*scene, ColorOf(quad)));
  return scene;
}

// The stand-in colour of registry row `row`.
inline Rgb ProductionColour(int row) {
  const Rgb colours[ProductionSceneCount] = {{40, 40, 40}, {200, 30, 30}, {30, 200, 30}, {30, 30, 200},
                                             {200, 200, 30}, {30, 200, 200}, {200, 30, 200}};
  return colours[row];
}

// The production's seven scene files under folder/data/: plain colours, each with every
// camera the timeline looks through on its alias, and what `standIn` adds.
inline void WriteProductionData(const TempFolder& folder, StandIn standIn = StandIn::Plain) {
  std::filesystem::create_directories(folder.Path / "data");
  const Rgb white{255, 255, 255};
  for (int row = 0; row < ProductionSceneCount; ++row) {
    const SceneRow& entry = SceneRegistry[row];
    const Rgb colour = ProductionColour(row);
    auto scene = standIn == StandIn::MovingQuad     ? HalfQuadScene(colour, white)
                 : standIn == StandIn::WhiteTopHalf ? UpperHalfScene(colour, white)
                                                    : PlainScene(colour, ProductionFaces(row));
    int32_t id = 100;
    for (const Layer& layer : Timeline) {
      if (std::string(layer.SceneAlias) != entry.Alias) continue;
      bool known = false;
      for (const auto& camera : scene->Cameras) known = known || std::string(camera->Name) == layer.CameraName;
      if (!known) AddCamera(*scene, layer.CameraName, id++);
    }
    Write(*scene, folder.File(entry.File));
  }
}

// Reads from the back buffer where there is one (the offscreen driver's single buffer
// is already the one read).
inline void SelectBackBuffer() {
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  if (doubleBuffered) glReadBuffer(GL_BACK);
}

// Pixel at column x and row y counted from the top, as shown in `window` (its context
// current).
inline Rgb PixelAt(const GLWindow& window, int x, int y) {
  std::array<uint8_t, 4> rgba{};
  SelectBackBuffer();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, window.Height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return {rgba[0], rgba[1], rgba[2]};
}

// One hidden window on the headless driver, its context current.
class TestWindow {
 public:
  bool Open(int width, int height) {
    Window = std::make_unique<GLWindow>(Backend);
    if (!Window->Create("production test", width, height, 0, false)) return false;
    return Window->MakeCurrent();
  }
  ~TestWindow() {
    if (Window) Window->Close();
  }

  // Pixel at column x and row y counted from the top, as shown in the window.
  Rgb Pixel(int x, int y) const { return PixelAt(*Window, x, y); }

  SdlPlatform Backend;
  std::unique_ptr<GLWindow> Window;
};

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 1) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Splits captured console output into lines.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace fixtures
