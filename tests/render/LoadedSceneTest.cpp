// A scene that went through the scene file: written by the scene writer, read
// back by SceneIO, posed by its tracks and drawn. Checks that what the loader
// hands over (resolved references, linked materials and instances, track
// poses) is what the renderer draws.
#include <GL/gl.h>

#include "RenderTestSupport.h"
#include "scene/Tracks.h"
#include "scene/SceneIO.h"
#include "scene/SceneWriter.h"

namespace rendertest {
namespace {

using builders::AddInstance;
using builders::AddTrackedCamera;
using builders::Named;
using builders::VKey;

// A red textured quad at the origin, an instance of it moved 30 units right by
// its track, a green alpha-textured billboard that its track puts 30 units
// left, and a camera that its track brings from 200 to 100 units in front.
std::vector<uint8_t> AnimatedSceneBytes() {
  Scene model;
  model.ClearColor = Vector4(0, 0, 0);

  AddTrackedCamera(model, "Closer", 1);
  Named(AddFacingQuad(model, 0, 0, 0, 10), "Quad", 2)->MaterialIndex = 0;
  AddInstance(model, "Copy", 3, 2)->MaterialIndex = 0;
  // Its material comes later in the list: the file links it by index.
  Named(AddBillboard(model, Origin, 10.0, 10.0, nullptr), "Glow", 4)->MaterialIndex = 1;

  Material* red = AddFlatMaterial(model, Vector4(1, 1, 1));
  CopyName(red->Name, "Red");
  GiveTexture(*red, SolidImage(4, {255, 0, 0, 255}, false));
  Material* green = AddFlatMaterial(model, Vector4(1, 1, 1));
  CopyName(green->Name, "Green");
  GiveTexture(*green, SolidImage(4, {0, 255, 0, 255}, true));

  Keyframer& keyframer = model.Keyframer;
  keyframer.StartFrame = 0;
  keyframer.EndFrame = 100;
  keyframer.CurrentFrame = 0;
  keyframer.FPS = 25;
  keyframer.TicksPerFrame = 10;

  auto cameraTrack = std::make_unique<CameraTrack>();
  cameraTrack->ObjectId = 1;
  cameraTrack->Positions.Append(VKey(0, 0, -200, 0));
  cameraTrack->Positions.Append(VKey(100, 0, -100, 0));
  cameraTrack->Targets.Append(VKey(0, 0, 0, 0));
  cameraTrack->Fovs.Append({0, 45.0f});
  cameraTrack->Rolls.Append({0, 0.0f});
  keyframer.Tracks.push_back(std::move(cameraTrack));

  auto meshTrack = std::make_unique<MeshTrack>();
  meshTrack->ObjectId = 3;
  MatrixKey moved;
  SetTranslation(moved.Value, 30, 0, 0);
  meshTrack->Transforms.Append(moved);
  meshTrack->Visibility.Append({0, 1.0f});
  keyframer.Tracks.push_back(std::move(meshTrack));

  auto billboardTrack = std::make_unique<SecondPointTrack>();
  billboardTrack->ObjectId = 4;
  billboardTrack->Points.Append(VKey(0, -30, 0, 0));
  keyframer.Tracks.push_back(std::move(billboardTrack));
  return EncodeScene(model);
}

class LoadedSceneTest : public RenderTest {};

TEST_F(LoadedSceneTest, DrawsWhatTheLoaderAndTracksGive) {
  const std::vector<uint8_t> bytes = AnimatedSceneBytes();
  std::unique_ptr<Scene> scene;
  SceneIO io;
  io.Log = nullptr;
  ASSERT_TRUE(io.LoadFromMemory(scene, bytes.data(), bytes.size(), "animated")) << io.LastError;
  scene->SetCamera("Closer");
  scene->SetTime(100, false);

  const Picture picture = RenderPicture(*scene);
  const struct {
    const char* What;
    float Right;
    Rgba Colour;
  } spots[] = {
      {"quad", 0, Fraction(1, 0, 0)},           {"instance", 30, Fraction(1, 0, 0)},
      {"billboard", -30, Fraction(0, 1, 0)},    {"between", 15, Fraction(0, 0, 0)},
      // From 200 units, where the camera starts, the quad would end at 5.
      {"edge of the quad seen from 100 units", 8, Fraction(1, 0, 0)},
  };
  for (const auto& spot : spots) {
    const PixelPosition p = ScreenPixel(spot.Right, 0);
    EXPECT_TRUE(ColourNear(picture.At(p.X, p.Y), spot.Colour)) << spot.What;
  }
}

}  // namespace
}  // namespace rendertest
