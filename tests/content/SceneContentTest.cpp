// The production's default scenes against what the timeline and the renderer
// need: each loads with the real loader without an error line; every camera a
// row names exists and is animated over the ticks the row plays; no row but
// the overlay's wraps its scene's loop; the set uses every feature the
// renderer has; two generations give the same bytes; and, where the build
// generates content, the data folder it wrote holds exactly what the generator
// makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "timeline/Layer.h"
#include "timeline/ProductionTable.h"
#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/SceneIO.h"
#include "scene/SceneWriter.h"
#include "content/Scenes.h"

namespace {

struct Generated {
  std::vector<uint8_t> Bytes;
  std::unique_ptr<Scene> Loaded;  // read back through SceneIO
  std::string Log;
};

// Loads bytes with the real loader, capturing its log lines.
std::unique_ptr<Scene> LoadBytes(const std::vector<uint8_t>& bytes, const char* name, std::string& log,
                                 std::string& error) {
  SceneIO io;
  std::FILE* capture = std::tmpfile();
  io.Log = capture;
  std::unique_ptr<Scene> scene;
  const bool loaded = io.LoadFromMemory(scene, bytes.data(), bytes.size(), name);
  if (capture) {
    std::rewind(capture);
    char line[1024];
    while (std::fgets(line, sizeof line, capture)) log += line;
    std::fclose(capture);
  }
  error = io.LastError;
  return loaded ? std::move(scene) : nullptr;
}

// The content's timing on a loop so long that no row wraps it: the ticks a row
// would reach if nothing looped.
const ::Keyframer& EndlessTiming() {
  static ::Keyframer timing;
  timing.FPS = 30;
  timing.TicksPerFrame = 160;
  timing.EndFrame = INT32_MAX - 1;
  return timing;
}

class SceneContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const SceneRecipe& recipe : SceneRecipes) {
      std::string error;
      std::unique_ptr<Scene> scene = recipe.Make(error);
      ASSERT_TRUE(scene) << recipe.Alias << ": " << error;
      Generated& generated = Scenes[recipe.Alias];
      generated.Bytes = EncodeScene(*scene);
      generated.Loaded = LoadBytes(generated.Bytes, recipe.FileName, generated.Log, error);
      ASSERT_TRUE(generated.Loaded) << recipe.FileName << ": " << error;
    }
  }
  static void TearDownTestSuite() { Scenes.clear(); }

  static Scene& SceneOf(const std::string& alias) { return *Scenes.at(alias).Loaded; }

  static std::map<std::string, Generated> Scenes;
};

std::map<std::string, Generated> SceneContent::Scenes;

TEST_F(SceneContent, EveryFileLoadsWithoutAnErrorLine) {
  ASSERT_EQ(Scenes.size(), static_cast<size_t>(ProductionSceneCount));
  for (const SceneRow& row : SceneRegistry) {
    SCOPED_TRACE(row.File);
    const Generated& generated = Scenes.at(row.Alias);
    EXPECT_EQ(generated.Log.find("Error"), std::string::npos) << generated.Log;
    EXPECT_EQ(generated.Log.find("Warning"), std::string::npos) << generated.Log;
    EXPECT_NE(generated.Log.find("SceneIO: Done!"), std::string::npos) << generated.Log;
    // Nothing the renderer would have to skip: every mesh has geometry, every
    // material index resolves, every track has a target.
    const Scene& scene = *generated.Loaded;
    for (const auto& mesh : scene.Meshes) {
      EXPECT_NE(mesh->Geometry, nullptr) << mesh->Name;
      if (mesh->MaterialIndex >= 0) {
        EXPECT_NE(mesh->Material, nullptr) << mesh->Name;
      }
    }
    for (const auto& billboard : scene.Billboards) EXPECT_NE(billboard->Material, nullptr) << billboard->Name;
    for (const auto& track : scene.Keyframer.Tracks) EXPECT_FALSE(track->IsInert()) << "track of object " << track->ObjectId;
    EXPECT_LE(scene.Omnilights.size(), 6u) << "the renderer has six lights";
    EXPECT_EQ(scene.Keyframer.FPS, 30);
    EXPECT_EQ(scene.Keyframer.TicksPerFrame, 160);
  }
}

TEST_F(SceneContent, EveryRowsCameraExistsAndIsAnimatedOverTheTicksTheRowPlays) {
  const ::Keyframer& endless = EndlessTiming();
  for (int i = 0; i < ProductionLayerCount; ++i) {
    const Layer& row = Timeline[i];
    SCOPED_TRACE(std::string("row ") + std::to_string(i + 1) + " " + row.SceneAlias + " " + row.CameraName);
    Scene& scene = SceneOf(row.SceneAlias);
    const Camera* camera = nullptr;
    for (const auto& candidate : scene.Cameras)
      if (std::string(candidate->Name) == row.CameraName) camera = candidate.get();
    ASSERT_NE(camera, nullptr);
    const CameraTrack* track = nullptr;
    for (const auto& candidate : scene.Keyframer.Tracks)
      if (candidate->TargetObject == camera) track = dynamic_cast<const CameraTrack*>(candidate.get());
    ASSERT_NE(track, nullptr) << "the camera has no camera track";
    const Layer layer = row;
    const int32_t first = layer.AnimationTime(row.Start, endless), last = layer.AnimationTime(row.End - 1, endless);
    ASSERT_FALSE(track->Positions.Keys().empty());
    EXPECT_LE(track->Positions.Keys().front().Time, first);
    if (std::string(row.SceneAlias) != "OVERLAYMASK") {
      EXPECT_GE(track->Positions.Keys().back().Time, last) << "the shot ends before the row does";
      // A deliberate shot moves: the eye or the target travels during the row.
      scene.SetTime(first, true);
      const Vector4 eye0 = camera->Position, target0 = camera->Target;
      scene.SetTime(last, true);
      const float travel = eye0.Subtract(camera->Position).Length() + target0.Subtract(camera->Target).Length();
      EXPECT_GT(travel, 1.0f);
    }
  }
}

TEST_F(SceneContent, NoRowWrapsItsSceneExceptTheOverlayLoopingOnePattern) {
  const ::Keyframer& endless = EndlessTiming();
  for (int i = 0; i < ProductionLayerCount; ++i) {
    const Layer& row = Timeline[i];
    SCOPED_TRACE(std::string("row ") + std::to_string(i + 1) + " " + row.SceneAlias);
    const ::Keyframer& timing = SceneOf(row.SceneAlias).Keyframer;
    const Layer layer = row;
    if (std::string(row.SceneAlias) == "OVERLAYMASK") {
      // One 7500 ms pattern per loop, so the overlay's beat stays on the music's.
      EXPECT_EQ(timing.EndFrame + 1, layer.AnimationTime(row.Start + 7500, endless));
      continue;
    }
    for (int32_t time = row.Start; time < row.End; time += 97) {
      ASSERT_EQ(layer.AnimationTime(time, timing), layer.AnimationTime(time, endless)) << "wraps at " << time;
    }
    EXPECT_EQ(layer.AnimationTime(row.End - 1, timing), layer.AnimationTime(row.End - 1, endless));
  }
}

// Each feature the renderer has, found somewhere in the scenes the timeline shows.
TEST_F(SceneContent, TheShownScenesUseEveryRendererFeature) {
  std::set<std::string> found;
  bool litByHeadLight = false;
  size_t mostLights = 0;
  for (const auto& entry : Scenes) {
    if (entry.first == "INTROSCENE2") continue;  // registered but never shown
    const Scene& scene = *entry.second.Loaded;
    if (scene.Omnilights.empty() && !scene.Meshes.empty()) litByHeadLight = true;
    mostLights = std::max(mostLights, scene.Omnilights.size());
    for (const auto& material : scene.Materials) {
      const TextureImage* image = material->TextureSlot ? material->TextureSlot->Image.get() : nullptr;
      found.insert(image ? "textured material" : "untextured material");
      if (image && image->Alpha) found.insert("alpha picture");
      if (material->Opacity < 1.0f) found.insert("opacity below 1");
      if (material->SelfIllumination == 1.0f) found.insert("self-illumination 1.0");
    }
    for (const auto& mesh : scene.Meshes) {
      if (!mesh->BackfaceCulling) found.insert("no back-face culling");
      if (mesh->InstanceOf != -1) found.insert("instanced mesh");
      if (mesh->MaterialIndex == -1) found.insert("mesh in its own colour");
    }
    if (!scene.Billboards.empty()) found.insert("billboards");
    for (const auto& track : scene.Keyframer.Tracks) {
      if (auto* mesh = dynamic_cast<const MeshTrack*>(track.get())) {
        for (const ScalarKey& key : mesh->Visibility.Keys())
          if (key.Value > 0.0f && key.Value < 1.0f) found.insert("visibility fade");
      }
      if (dynamic_cast<const PositionTrack*>(track.get()) && dynamic_cast<const Omnilight*>(track->TargetObject)) found.insert("moving light");
      if (dynamic_cast<const SecondPointTrack*>(track.get())) {
        if (dynamic_cast<const Omnilight*>(track->TargetObject)) found.insert("light colour track");
        if (dynamic_cast<const Billboard*>(track->TargetObject)) found.insert("moving billboard");
      }
    }
  }
  for (const char* feature :
       {"textured material", "untextured material", "alpha picture", "opacity below 1", "self-illumination 1.0",
        "no back-face culling", "instanced mesh", "billboards", "visibility fade", "moving light", "light colour track",
        "moving billboard", "mesh in its own colour"}) {
    EXPECT_TRUE(found.count(feature)) << "no shown scene has: " << feature;
  }
  EXPECT_TRUE(litByHeadLight) << "no shown scene is lit by the head light";
  EXPECT_EQ(mostLights, 6u) << "one scene should use all six lights";
}

TEST_F(SceneContent, TwoGenerationsGiveTheSameBytes) {
  for (const SceneRecipe& recipe : SceneRecipes) {
    SCOPED_TRACE(recipe.FileName);
    std::string error;
    std::unique_ptr<Scene> again = recipe.Make(error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(EncodeScene(*again) == Scenes.at(recipe.Alias).Bytes);
  }
}

#ifdef NOCTURNE_DATA_DIR
// The build's data folder (made by the `content` target) holds the generator's
// current output. Compiled only where the build makes content.
TEST_F(SceneContent, TheBuildsDataFolderHoldsTheGeneratedScenes) {
  const std::string folder = NOCTURNE_DATA_DIR;
  for (const SceneRecipe& recipe : SceneRecipes) {
    SCOPED_TRACE(recipe.FileName);
    std::ifstream in(folder + "/" + recipe.FileName, std::ios::binary);
    ASSERT_TRUE(in) << "missing from " << folder;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes == Scenes.at(recipe.Alias).Bytes) << "stale: rebuild the content target";
  }
  std::ifstream music(folder + "/nocturne.mp3", std::ios::binary);
  EXPECT_TRUE(music) << "nocturne.mp3 missing";
}
#endif

}  // namespace
