// Script: the scene registry, layer admission and the render-target pool, with the console
// lines of every step, over scene files written into a temporary folder and a hidden window
// on the headless driver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "production/Script.h"
#include "platform/RenderTarget.h"
#include "ProductionFixtures.h"

namespace {

using fixtures::Lines;

std::unique_ptr<Layer> LayerOn(const char* alias) {
  return std::make_unique<Layer>(0, 1000, alias, "Camera01", 1.0f, 0, 0, false, 0, false, 0, false);
}

class ScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    // 100 rows high: the render targets' height comes from the width and the ratio alone.
    ASSERT_TRUE(Window.Open(256, 100));
    script.SetWindow(Window.Window.get());
    script.SetAspectRatio(2.0f);
  }

  // Writes plain scene files named 0.vx8 ... and returns their paths.
  std::vector<std::string> WriteScenes(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      paths.push_back(Folder.File(std::to_string(i) + ".vx8"));
      fixtures::Write(*fixtures::PlainScene(fixtures::Red, i + 1), paths.back());
    }
    return paths;
  }

  fixtures::TempFolder Folder;
  fixtures::TestWindow Window;  // outlives the Script: declared first, destroyed last
  Script script;
};

TEST_F(ScriptTest, BuildStepsWriteTheirLinesInOrder) {
  const auto paths = WriteScenes(2);
  testing::internal::CaptureStdout();
  script.AddScene(paths[0].c_str(), "ONE");
  script.AddScene(paths[1].c_str(), "ONE");  // a second entry under the same alias
  const bool loaded = script.LoadScenes();
  const bool keptExact = script.AddLayer(LayerOn("ONE"));
  const bool keptOtherCase = script.AddLayer(LayerOn("one"));
  const bool initialised = script.Init();
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(loaded);
  EXPECT_TRUE(keptExact);
  EXPECT_FALSE(keptOtherCase);
  EXPECT_TRUE(initialised);

  // The Script's own lines (the loader's report lines in between are its own business).
  std::vector<std::string> scriptLines;
  for (const std::string& line : Lines(output)) {
    if (line.rfind("Script -> ", 0) == 0 || line.rfind("  Loading: ", 0) == 0) scriptLines.push_back(line);
  }
  const std::string quoted0 = "\"" + paths[0] + "\"";
  const std::string quoted1 = "\"" + paths[1] + "\"";
  const std::vector<std::string> expected = {
      "Script -> Adding Scene " + quoted0 + " referenced as \"ONE\"",
      "Script -> Adding Scene " + quoted1 + " referenced as \"ONE\"",
      "Script -> Loading Scenes...",
      "  Loading: " + quoted0 + " alias is \"ONE\"",
      "  Loading: " + quoted1 + " alias is \"ONE\"",
      "Script -> Warning invalid Scene Alias: \"one\" - discarding",
      "Script -> Init ... Creating RenderTargets...",
      "Script -> Adding RenderTarget 256x128 ... ok!",
      "Script -> Adding RenderTarget 256x128 ... ok!",
      "Script -> Adding RenderTarget 256x128 ... ok!",
      "Script -> Adding RenderTarget 256x128 ... ok!",
      "Script -> Init ... done!",
  };
  EXPECT_EQ(scriptLines, expected) << output;
  EXPECT_EQ(script.TargetCount(), 4);
}

TEST_F(ScriptTest, TwoEntriesUnderOneAliasBothLoadAndTheFirstIsFound) {
  const auto paths = WriteScenes(2);
  testing::internal::CaptureStdout();
  script.AddScene(paths[0].c_str(), "SAME");
  script.AddScene(paths[1].c_str(), "SAME");
  ASSERT_TRUE(script.LoadScenes());
  ASSERT_TRUE(script.AddLayer(LayerOn("SAME")));
  testing::internal::GetCapturedStdout();

  const auto& entries = script.SceneEntries();
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_NE(entries[0]->Scene, nullptr);
  ASSERT_NE(entries[1]->Scene, nullptr);
  EXPECT_EQ(entries[0]->Scene->PolyCount(), 1);  // the files differ in their face count
  EXPECT_EQ(entries[1]->Scene->PolyCount(), 2);
  EXPECT_EQ(script.FindScene("SAME"), entries[0]->Scene.get());
  EXPECT_EQ(script.AllLayers().at(0)->Scene, entries[0]->Scene.get());
  EXPECT_EQ(script.FindScene("Same"), nullptr);
  EXPECT_EQ(script.FindScene("SAM"), nullptr);
}

TEST_F(ScriptTest, LoadingStopsAtTheFirstFileThatFails) {
  auto paths = WriteScenes(7);
  std::filesystem::remove(paths[2]);  // the third of seven is missing
  const char* aliases[7] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7"};
  testing::internal::CaptureStdout();
  for (int i = 0; i < 7; ++i) script.AddScene(paths[size_t(i)].c_str(), aliases[i]);
  const bool loaded = script.LoadScenes();
  std::vector<bool> kept;
  for (const char* alias : aliases) kept.push_back(script.AddLayer(LayerOn(alias)));
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_FALSE(loaded);
  const auto& entries = script.SceneEntries();
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(aliases[i]);
    EXPECT_EQ(entries[size_t(i)]->Scene != nullptr, i < 2);
    EXPECT_EQ(kept[size_t(i)], i < 2);
    const std::string warning = std::string("Script -> Warning invalid Scene Alias: \"") + aliases[i] + "\" - discarding";
    EXPECT_EQ(output.find(warning) != std::string::npos, i >= 2);
  }
  EXPECT_EQ(script.AllLayers().size(), 2u);
  // Nothing after the failing file is even announced.
  EXPECT_NE(output.find("  Loading: \"" + paths[2] + "\""), std::string::npos);
  EXPECT_EQ(output.find("  Loading: \"" + paths[3] + "\""), std::string::npos);
}

TEST_F(ScriptTest, UnusableAspectRatioMakesNoRenderTargets) {
  for (float ratio : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 1e-30f}) {
    SCOPED_TRACE(ratio);
    script.SetAspectRatio(ratio);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(script.Init());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(script.TargetCount(), 0);
    EXPECT_EQ(output.find("Script -> Init ... done!"), std::string::npos);
  }
}

// The real platform, except that the window system refuses the second shared context.
class SecondContextRefused : public SdlPlatform {
 public:
  GLContextHandle CreateSharedContext(WindowHandle window) override {
    if (++Calls == 2) return nullptr;
    return SdlPlatform::CreateSharedContext(window);
  }
  int Calls = 0;
};

TEST(ScriptRenderTargets, SecondRenderTargetFailingStopsInit) {
  SecondContextRefused platform;
  GLWindow window(platform);
  ASSERT_TRUE(window.Create("production test", 1024, 768, 0, false));
  ASSERT_TRUE(window.MakeCurrent());
  {
    Script script;
    script.SetWindow(&window);
    script.SetAspectRatio(2.0f);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(script.Init());
    const std::string output = testing::internal::GetCapturedStdout();
    const std::vector<std::string> expected = {
        "Script -> Init ... Creating RenderTargets...",
        "Script -> Adding RenderTarget 1024x512 ... ok!",
        // What the render target reports lands between " ... " and the result.
        "Script -> Adding RenderTarget 1024x512 ... createcontext failed",
        "failed!",
    };
    EXPECT_EQ(Lines(output), expected);
    EXPECT_EQ(script.TargetCount(), 1);
  }
  window.Close();
}

}  // namespace
