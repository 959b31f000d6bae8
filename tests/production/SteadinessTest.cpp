// Steadiness of the frame path: after the first frame, rendering the production and reading
// the frame back (the path of the demo and of demo-frame) allocates nothing and prints
// nothing. This program counts allocations with the counting operator new of tests/support.
#include <gtest/gtest.h>

#include <fstream>

#include "driver/Session.h"
#include "production/ProductionBuild.h"
#include "production/Script.h"
#include "timeline/ProductionFile.h"
#include "ProductionFixtures.h"
#include "tests/support/CountingAllocator.h"

namespace {

constexpr int32_t EndMs = 221250;

// `count` times evenly through the production and a little past its end, the first one
// before its start.
std::vector<int32_t> EvenTimes(int count) {
  std::vector<int32_t> times;
  for (int i = 0; i < count; ++i) {
    times.push_back(i == 0 ? -1 : static_cast<int32_t>(static_cast<int64_t>(EndMs + 1000) * i / count));
  }
  return times;
}

// Renders every time twice and returns the allocations of the second pass. The GL driver
// (llvmpipe) compiles and caches a program for each new combination of state, with C++
// allocations of its own; the first pass lets it meet every combination these frames use.
template <typename RenderOne>
long AllocationsOfSecondPass(const std::vector<int32_t>& times, RenderOne render, long& polygons,
                             std::string& printed) {
  for (int32_t time : times) render(time);
  testing::internal::CaptureStdout();
  const long before = counting::Allocations();
  polygons = 0;
  for (int32_t time : times) polygons += render(time);
  const long during = counting::Allocations() - before;
  printed = testing::internal::GetCapturedStdout();
  return during;
}

class Steadiness : public testing::Test {
 protected:
  void SetUp() override {
    // Scenes with an animated mesh, so every frame poses them and applies tracks.
    fixtures::WriteProductionData(Folder, fixtures::StandIn::MovingQuad);
  }
  fixtures::TempFolder Folder;
};

TEST_F(Steadiness, CompositorFramesAllocateAndPrintNothing) {
  fixtures::WorkingFolder inside(Folder.Path);
  fixtures::TestWindow window;
  ASSERT_TRUE(window.Open(256, 192));  // small, so that hundreds of frames stay quick
  testing::internal::CaptureStdout();
  std::unique_ptr<Script> production = BuildScript(BuiltInProduction(), *window.Window, [] {});
  const std::string startUp = testing::internal::GetCapturedStdout();
  Script* script = production.get();
  ASSERT_EQ(script->AllLayers().size(), static_cast<size_t>(ProductionLayerCount)) << startUp;

  long polygons = 0;
  std::string printed;
  const long allocations =
      AllocationsOfSecondPass(EvenTimes(300), [&](int32_t time) { return script->Render(time); }, polygons, printed);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(printed, "");
  EXPECT_GT(polygons, 0);  // the frames did draw scenes
}

TEST_F(Steadiness, FrameToolPathAllocatesAndPrintsNothing) {
  fixtures::WorkingFolder inside(Folder.Path);
  testing::internal::CaptureStdout();
  Session renderer;
  const bool opened = renderer.Open();
  const std::string startUp = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened) << startUp;
  ASSERT_NE(renderer.Playing(), nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(renderer.Width()) * renderer.Height() * 4);

  long polygons = 0;
  std::string printed;
  const long allocations = AllocationsOfSecondPass(
      EvenTimes(16), [&](int32_t time) { return renderer.RenderFrame(time, pixels.data()); }, polygons, printed);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(printed, "");
  EXPECT_GT(polygons, 0);
}

// Tracks evaluated, a shader reading them, an effect's number and an opacity following them:
// still nothing allocated or printed per frame.
TEST_F(Steadiness, FramesWithTracksAllocateAndPrintNothing) {
  fixtures::WorkingFolder inside(Folder.Path);
  std::ofstream("tracks.frag") << "void mainImage(out vec4 c, in vec2 p) { c = vec4(flash, cam_shake, iBeat, 1.0); }\n";
  std::ofstream("show.json") << R"({"name": "tracks", "end": 4000, "scenes": [],
      "tempo": {"bpm": 128, "rows_per_beat": 4},
      "tracks": {"flash": [{"row": 0, "value": 0, "interpolation": "ramp"}, {"row": 16, "value": 1}],
                 "cam:shake": [{"time": 0, "value": 0.5, "interpolation": "smooth"}, {"time": 3000, "value": 0}]},
      "layers": [{"start": 0, "end": 4000, "shader": "tracks.frag", "opacity": "flash",
                  "effects": [{"effect": "vignette", "strength": "cam:shake"}]}],
      "post": [{"effect": "grade", "exposure": "flash"}]})";
  ProductionDescription description;
  std::string error;
  ASSERT_TRUE(ReadProductionFile("show.json", description, error)) << error;
  fixtures::TestWindow window;
  ASSERT_TRUE(window.Open(256, 192));
  testing::internal::CaptureStdout();
  std::unique_ptr<Script> production = BuildScript(description, *window.Window, [] {});
  const std::string startUp = testing::internal::GetCapturedStdout();
  ASSERT_EQ(production->LooksError(), "") << startUp;

  std::vector<int32_t> times;
  for (int32_t time = 0; time < 4000; time += 100) times.push_back(time);
  long polygons = 0;
  std::string printed;
  const long allocations =
      AllocationsOfSecondPass(times, [&](int32_t time) { return production->Render(time); }, polygons, printed);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(production->TrackValues().size(), 2u);
}

}  // namespace
