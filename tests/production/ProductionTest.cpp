// The whole production: the build from the scene registry and the forty timeline rows, the
// layers active at the worked times with their stacking, and the production without any
// scene file. Scenes are plain-colour stand-ins written under a temporary data/ folder.
#include <gtest/gtest.h>

#include "production/ProductionBuild.h"
#include "timeline/ProductionFile.h"
#include "production/Script.h"
#include "ProductionFixtures.h"

namespace {

using fixtures::Lines;

class ProductionTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Window.Open(1024, 768)); }

  // Builds the production in `folder` as the session does, counting the blank frames.
  void Build() {
    fixtures::WorkingFolder inside(Folder.Path);
    testing::internal::CaptureStdout();
    Built = BuildScript(BuiltInProduction(), *Window.Window, [this] { ++BlankFrames; });
    Output = testing::internal::GetCapturedStdout();
    ASSERT_NE(Built, nullptr);
    TheScript = Built.get();
  }

  // Timeline row numbers (1-based, as in the table) of the layers Render stacked.
  std::vector<int> ActiveRows() const {
    std::vector<int> rows;
    const auto& layers = TheScript->AllLayers();
    for (const Layer* active : TheScript->ShownLayers()) {
      for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].get() == active) rows.push_back(static_cast<int>(i) + 1);
      }
    }
    return rows;
  }

  // True when every pixel of the back buffer is black.
  bool FrameIsBlack() const {
    std::vector<uint8_t> pixels(1024 * 768 * 4);
    fixtures::SelectBackBuffer();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 0; i < pixels.size(); i += 4) {
      if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0) return false;
    }
    return true;
  }

  fixtures::TempFolder Folder;
  fixtures::TestWindow Window;
  std::unique_ptr<Script> Built;
  Script* TheScript = nullptr;
  std::string Output;
  int BlankFrames = 0;
};

TEST_F(ProductionTest, BuildRegistersLoadsAddsAndMakesRenderTargetsInOrder) {
  fixtures::WriteProductionData(Folder);
  Build();

  std::vector<std::string> expected;
  for (const SceneRow& row : SceneRegistry) {
    expected.push_back(std::string("Script -> Adding Scene \"") + row.File + "\" referenced as \"" + row.Alias + "\"");
  }
  expected.push_back("Script -> Loading Scenes...");
  for (const SceneRow& row : SceneRegistry) {
    expected.push_back(std::string("  Loading: \"") + row.File + "\" alias is \"" + row.Alias + "\"");
  }
  expected.push_back("Script -> Init ... Creating RenderTargets...");
  for (int i = 0; i < 4; ++i) expected.push_back("Script -> Adding RenderTarget 1024x512 ... ok!");
  expected.push_back("Script -> Init ... done!");
  std::vector<std::string> scriptLines;
  for (const std::string& line : Lines(Output)) {
    if (line.rfind("Script -> ", 0) == 0 || line.rfind("  Loading: ", 0) == 0) scriptLines.push_back(line);
  }
  EXPECT_EQ(scriptLines, expected) << Output;
  EXPECT_EQ(BlankFrames, 4);  // around loading and around the render targets

  // Every row kept, each on the scene of its alias; INTROSCENE2 loaded though unused.
  const auto& layers = TheScript->AllLayers();
  ASSERT_EQ(layers.size(), 40u);
  for (size_t i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(layers[i]->Scene, TheScript->FindScene(layers[i]->SceneAlias)) << "row " << i + 1;
  }

  // Rows of the production's timeline written out here by hand, independently of the
  // table the build reads: every field of the layer, fades included.
  struct Row {
    int number;  // 1-based, as in the timeline
    int32_t start, end;
    const char* alias;
    const char* camera;
    float speed;
    int32_t frameOffset, order;
    bool fadeIn;
    int32_t fadeInLength;
    bool fadeOut;
    int32_t fadeOutLength;
    bool transparent;
  };
  const Row rows[] = {
      {1, 15000, 221250, "OVERLAYMASK", "Camera01", 1.0f, 0, 4, true, 1875, true, 3750, true},
      {2, 0, 9375, "INTROSCENE", "Camera01", 1.0f, 0, 2, true, 3750, true, 1875, false},
      {4, 15000, 30000, "CREDITS", "Camera01", 0.5f, 0, 2, true, 937, true, 937, false},
      {10, 48750, 53437, "MAINSCENE", "Camera18", 1.0f, 33, 3, true, 937, true, 937, false},
      {23, 120000, 128437, "MAINSCENE", "Camera13", 1.0f, 100, 2, false, 0, true, 937, false},
      {27, 150000, 154687, "MAINSCENE", "Camera24", 1.0f, 0, 3, true, 937, true, 1875, false},
      {38, 202500, 210937, "RUSSEN", "Camera03", 0.5f, 60, 2, true, 937, true, 937, false},
      {39, 210000, 221250, "EXPLOSION", "Camera01", 1.0f, 0, 3, true, 937, true, 3750, false},
      {40, 210000, 221250, "INTROSCENE", "Camera02", 1.0f, 0, 4, true, 937, true, 3750, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    const Layer& layer = *layers[size_t(row.number - 1)];
    EXPECT_EQ(layer.Start, row.start);
    EXPECT_EQ(layer.End, row.end);
    EXPECT_STREQ(layer.SceneAlias, row.alias);
    EXPECT_STREQ(layer.CameraName, row.camera);
    EXPECT_EQ(layer.Speed, row.speed);
    EXPECT_EQ(layer.FrameOffset, row.frameOffset);
    EXPECT_EQ(layer.Order, row.order);
    EXPECT_EQ(layer.FadeIn, row.fadeIn);
    EXPECT_EQ(layer.FadeInLength, row.fadeInLength);
    EXPECT_EQ(layer.FadeOut, row.fadeOut);
    EXPECT_EQ(layer.FadeOutLength, row.fadeOutLength);
    EXPECT_EQ(layer.TransparentBackground, row.transparent);
  }
  EXPECT_NE(TheScript->FindScene("INTROSCENE2"), nullptr);
  EXPECT_EQ(TheScript->TargetCount(), 4);
}

TEST_F(ProductionTest, WorkedTimesShowTheirLayersInStackingOrder) {
  fixtures::WriteProductionData(Folder);
  Build();
  struct Case {
    int32_t time;
    std::vector<int> rows;  // back to front
  };
  const Case cases[] = {
      {-1, {}},
      {0, {2}},
      {7500, {2, 3}},
      {15000, {4, 3, 1}},
      {30000, {5, 1}},  // row 4 ends where row 5 begins
      {180000, {35, 1}},
      {187500, {36, 35, 1}},  // RUSSEN twice, by two layers
      {210000, {38, 39, 1, 40}},
      {210936, {38, 39, 1, 40}},
      {210937, {39, 1, 40}},
      {221249, {39, 1, 40}},
      {221250, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    testing::internal::CaptureStdout();
    const int polyCount = TheScript->Render(c.time);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ActiveRows(), c.rows);
    EXPECT_EQ(printed, "");  // four render targets always suffice
    int expectedCount = 0;
    for (int row : c.rows) {
      for (int s = 0; s < ProductionSceneCount; ++s) {
        if (std::string(SceneRegistry[s].Alias) == Timeline[row - 1].SceneAlias) expectedCount += fixtures::ProductionFaces(s);
      }
    }
    EXPECT_EQ(polyCount, expectedCount);
    if (c.rows.empty()) {
      EXPECT_TRUE(FrameIsBlack());
    }
  }
}

TEST_F(ProductionTest, WithoutSceneFilesEveryLayerIsRefusedAndEveryFrameIsBlack) {
  Build();  // the folder has no data/
  for (const Layer& row : Timeline) {
    const std::string warning =
        std::string("Script -> Warning invalid Scene Alias: \"") + row.SceneAlias + "\" - discarding\n";
    EXPECT_NE(Output.find(warning), std::string::npos) << row.SceneAlias;
  }
  size_t warnings = 0;
  for (const std::string& line : Lines(Output)) warnings += line.rfind("Script -> Warning invalid", 0) == 0;
  EXPECT_EQ(warnings, static_cast<size_t>(ProductionLayerCount));
  EXPECT_TRUE(TheScript->AllLayers().empty());
  EXPECT_EQ(TheScript->TargetCount(), 4);  // the render targets are made all the same

  for (int32_t time : {0, 15000, 100000, 210000, 221250}) {
    SCOPED_TRACE(time);
    EXPECT_EQ(TheScript->Render(time), 0);
    EXPECT_TRUE(FrameIsBlack());
  }
}

}  // namespace
