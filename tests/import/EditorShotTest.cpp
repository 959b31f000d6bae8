// A shot made in a 3D editor, through vx8-import and a production file, against
// the editor's own camera projection. tests/import/fixtures/shot holds the shot
// exported by make_shot.py (Blender) as glTF binary, FBX and OBJ, and shot.json:
// where the editor's camera shows each object's vertices at chosen frames, in
// pixels of its 1024 x 768 picture.
//
// The engine keeps the shot's horizontal angle and shows it in the 1024 x 512
// render target that the window composes onto rows 128 to 639, so the editor's
// pixel (x, y) is the window's pixel (x, y): the two pictures share their middle
// and their scale. The objects stay inside that band.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "ImportFixtures.h"
#include "RenderTestSupport.h"
#include "ImportedShow.h"
#include "scene/SceneIO.h"
#include "timeline/Layer.h"

namespace importtest {
namespace {

const std::string Fixtures = SHOT_FIXTURES;

nlohmann::json ReadShot() {
  std::ifstream file(Fixtures + "/shot.json");
  return nlohmann::json::parse(file, nullptr, false);
}

// A rectangle of pixels, x from the left and y from the top; edges as coordinates,
// so a pixel's own square runs from x to x + 1.
struct Extent {
  double Left = 1e9, Right = -1e9, Top = 1e9, Bottom = -1e9;
  bool Empty() const { return Left > Right; }
};

Extent ExtentOf(const nlohmann::json& object) {
  return {object["left"].get<double>(), object["right"].get<double>(), object["top"].get<double>(),
          object["bottom"].get<double>()};
}

// The pixels where one colour clearly leads: lit or in shadow, but not the grey ground.
struct Hue {
  int Channel;  // 0 red, 2 blue
  bool Matches(const uint8_t* p) const {
    const int lead = p[Channel];
    return lead > 30 && lead > 3 * p[(Channel + 1) % 3] && lead > 3 * p[(Channel + 2) % 3];
  }
};

Extent Covered(const std::vector<uint8_t>& topDown, int width, int height, Hue hue) {
  Extent found;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!hue.Matches(&topDown[(static_cast<size_t>(y) * width + x) * 4])) continue;
      found.Left = std::min<double>(found.Left, x), found.Right = std::max<double>(found.Right, x + 1);
      found.Top = std::min<double>(found.Top, y), found.Bottom = std::max<double>(found.Bottom, y + 1);
    }
  }
  return found;
}

// Within a pixel and a half: edge pixels the shape only partly covers blend with the
// ground and fall short of the hue test.
constexpr double PixelTolerance = 1.5;

::testing::AssertionResult SameExtent(const Extent& shown, const Extent& editor) {
  const double worst = std::max({std::fabs(shown.Left - editor.Left), std::fabs(shown.Right - editor.Right),
                                 std::fabs(shown.Top - editor.Top), std::fabs(shown.Bottom - editor.Bottom)});
  if (!shown.Empty() && worst <= PixelTolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shown at x " << shown.Left << " to " << shown.Right << ", y " << shown.Top
                                       << " to " << shown.Bottom << "; the editor shows x " << editor.Left << " to "
                                       << editor.Right << ", y " << editor.Top << " to " << editor.Bottom;
}

struct ShotCase {
  const char* Name;
  const char* Model;
  // Frames by which the exporter's clock runs ahead of the editor's first frame: the
  // glTF exporter writes frame f at f / fps, the FBX exporter at (f - first) / fps.
  int FrameShift;
};

class EditorShot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(EditorShot, ObjectsStandWhereTheEditorShowsThemAtTheSameTimes) {
  const ShotCase& c = GetParam();
  const nlohmann::json shot = ReadShot();
  ASSERT_TRUE(shot.is_object()) << Fixtures << "/shot.json";
  ImportedShow show;
  std::string warnings;
  ASSERT_TRUE(show.Open(Fixtures + "/" + c.Model, "Camera", &warnings));
  // The editor made the shot for its 4:3 picture; the production shows 2:1.
  EXPECT_NE(warnings.find("camera \"Camera\" was made for a 4:3 picture and is shown in a 2:1 one: "
                          "it keeps its horizontal angle\n"),
            std::string::npos)
      << warnings;
  ASSERT_EQ(show.Width(), shot["picture"][0].get<int>());
  ASSERT_EQ(show.Height(), shot["picture"][1].get<int>());

  const double fps = shot["fps"].get<double>();
  const int first = shot["first_frame"].get<int>();
  for (const nlohmann::json& measured : shot["frames"]) {
    const int frame = measured["frame"].get<int>();
    const auto time = static_cast<int32_t>(std::lround((frame - first + c.FrameShift) * 1000.0 / fps));
    const std::vector<uint8_t>& window = show.Frame(time);
    SCOPED_TRACE("editor frame " + std::to_string(frame) + ", " + std::to_string(time) + " ms");
    const Extent cube = Covered(window, show.Width(), show.Height(), Hue{0});
    const Extent sphere = Covered(window, show.Width(), show.Height(), Hue{2});
    EXPECT_TRUE(SameExtent(cube, ExtentOf(measured["objects"]["Cube"]))) << "the red cube";
    EXPECT_TRUE(SameExtent(sphere, ExtentOf(measured["objects"]["Sphere"]))) << "the blue sphere";
  }
}

INSTANTIATE_TEST_SUITE_P(ImportTest, EditorShot,
                         ::testing::Values(ShotCase{"glTF binary", "shot.glb", 1}, ShotCase{"FBX", "shot.fbx", 0}),
                         rendertest::NameOfCase());

// vx8-info's loop length is the one the layers play: the animation's last tick is
// shown, and the tick after it is the first again.
TEST_P(EditorShot, TheReportedLoopIsTheOneTheLayerPlays) {
  const ShotCase& c = GetParam();
  const nlohmann::json shot = ReadShot();
  ScratchFolder folder;
  const std::string scenePath = folder.File("shot.vx8");
  ASSERT_EQ(RunImport("'" + Fixtures + "/" + c.Model + "' --out '" + scenePath + "'").Status, 0);
  const ToolRun info = RunInfo("'" + scenePath + "'");
  ASSERT_EQ(info.Status, 0) << info.Out << info.Err;
  std::smatch loop;
  ASSERT_TRUE(std::regex_search(info.Out, loop, std::regex("the animation loops every ([0-9]+) ms at speed 1")))
      << info.Out;
  const int32_t reported = std::stoi(loop[1]);

  // The editor's animation runs from its first to its last frame; the glTF exporter
  // starts it one frame late, so its scene lasts one frame longer.
  const double fps = shot["fps"].get<double>();
  const int frames = shot["last_frame"].get<int>() - shot["first_frame"].get<int>() + c.FrameShift;
  EXPECT_EQ(reported, std::lround(frames * 1000.0 / fps) + 1);

  SceneIO io;
  io.Log = nullptr;
  std::unique_ptr<Scene> scene;
  ASSERT_TRUE(io.Load(scene, scenePath.c_str())) << io.LastError;
  const Layer layer(0, 100000, "SHOT", "Camera", 1.0f, 0, 1, false, 0, false, 0, false);
  EXPECT_EQ(layer.AnimationTime(reported - 1, scene->Keyframer), reported - 1);
  EXPECT_EQ(layer.AnimationTime(reported, scene->Keyframer), 0);
  EXPECT_EQ(layer.AnimationTime(reported + 1500, scene->Keyframer), 1500);
}

}  // namespace
}  // namespace importtest
