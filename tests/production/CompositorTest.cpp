// The compositor: which layers a frame shows, how they stack, how their fades and
// transparent backgrounds blend, where the picture sits in the window, and the polygon
// count, read back from the window of the headless driver. Scenes are plain colours.
#include <gtest/gtest.h>

#include "production/Script.h"
#include "ProductionFixtures.h"

namespace {

using fixtures::Black;
using fixtures::Blue;
using fixtures::Green;
using fixtures::Red;
using fixtures::Rgb;

// One timeline entry of a test: which scene file and how the layer shows it.
struct LayerSpec {
  int scene;  // index into the test's scenes
  int32_t start, end;
  int32_t order;
  bool transparent = false;
  int32_t frameOffset = 0;
  int32_t fadeIn = 0;   // 0: off
  int32_t fadeOut = 0;  // 0: off
};

class CompositorTest : public testing::Test {
 protected:
  static constexpr int Width = 128;
  static constexpr int Height = 96;  // render targets 128 x 64, rows 16 to 80

  void SetUp() override { ASSERT_TRUE(Window.Open(Width, Height)); }

  // Builds the Script from scene models and layer rows, as the production's build does.
  void Build(const std::vector<std::unique_ptr<Scene>>& scenes, const std::vector<LayerSpec>& layers) {
    testing::internal::CaptureStdout();
    script = std::make_unique<Script>();
    script->SetWindow(Window.Window.get());
    script->SetAspectRatio(2.0f);
    for (size_t i = 0; i < scenes.size(); ++i) {
      const std::string path = Folder.File("s" + std::to_string(i) + ".vx8");
      fixtures::Write(*scenes[i], path);
      script->AddScene(path.c_str(), ("S" + std::to_string(i)).c_str());
    }
    const bool loaded = script->LoadScenes();
    for (const LayerSpec& l : layers) {
      const std::string alias = "S" + std::to_string(l.scene);
      script->AddLayer(std::make_unique<Layer>(l.start, l.end, alias.c_str(), "Camera01", 1.0f, l.frameOffset,
                                               l.order, l.fadeIn > 0, l.fadeIn, l.fadeOut > 0, l.fadeOut,
                                               l.transparent));
    }
    const bool initialised = script->Init();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << output;
    ASSERT_TRUE(initialised) << output;
    ASSERT_EQ(script->AllLayers().size(), layers.size()) << output;
  }

  // Renders one frame, keeping what it printed.
  int RenderAt(int32_t time) {
    testing::internal::CaptureStdout();
    const int polyCount = script->Render(time);
    Printed = testing::internal::GetCapturedStdout();
    return polyCount;
  }

  Rgb Centre() const { return Window.Pixel(Width / 2, Height / 2); }
  Rgb LeftSide() const { return Window.Pixel(Width / 8, Height / 2); }
  Rgb RightSide() const { return Window.Pixel(Width * 7 / 8, Height / 2); }

  fixtures::TempFolder Folder;
  fixtures::TestWindow Window;
  std::unique_ptr<Script> script;
  std::string Printed;
};

template <typename... T>
std::vector<std::unique_ptr<Scene>> SceneList(T&&... scenes) {
  std::vector<std::unique_ptr<Scene>> list;
  (list.push_back(std::forward<T>(scenes)), ...);
  return list;
}

TEST_F(CompositorTest, NoActiveLayerGivesABlackFrameAndNoPolygons) {
  Build(SceneList(fixtures::PlainScene(Red, 5)), {{0, 0, 1000, 1}});
  for (int32_t time : {-1, 1000, 5000, INT32_MIN}) {
    SCOPED_TRACE(time);
    EXPECT_EQ(RenderAt(time), 0);
    EXPECT_TRUE(script->ShownLayers().empty());
    EXPECT_TRUE(fixtures::Near(Centre(), Black)) << Centre();
  }
  EXPECT_EQ(RenderAt(0), 5);  // the first millisecond is drawn
  EXPECT_TRUE(fixtures::Near(Centre(), Red)) << Centre();
  EXPECT_EQ(RenderAt(999), 5);
}

TEST_F(CompositorTest, EqualOrderDrawsTheLaterAddedLayerOnTop) {
  // The later-added layer starts earlier: adding order decides, not start time.
  Build(SceneList(fixtures::PlainScene(Red), fixtures::PlainScene(Green), fixtures::PlainScene(Blue)),
        {{0, 0, 1000, 7}, {1, -500, 1000, 7}, {2, 0, 1000, 3}});
  RenderAt(100);
  ASSERT_EQ(script->ShownLayers().size(), 3u);
  EXPECT_EQ(script->ShownLayers()[0], script->AllLayers()[2].get());  // Order 3 at the back
  EXPECT_EQ(script->ShownLayers()[1], script->AllLayers()[0].get());
  EXPECT_EQ(script->ShownLayers()[2], script->AllLayers()[1].get());
  EXPECT_TRUE(fixtures::Near(Centre(), Green)) << Centre();
}

TEST_F(CompositorTest, FiveLayersOnFourTargetsLeaveOutTheTopmost) {
  // Face counts 1, 2, 4, 8, 16 tell which scenes were drawn; Orders are scrambled.
  Build(SceneList(fixtures::PlainScene(Red, 1), fixtures::PlainScene(Red, 2), fixtures::PlainScene(Red, 4),
                  fixtures::PlainScene(Red, 8), fixtures::PlainScene(Green, 16)),
        {{0, 0, 1000, 2}, {1, 0, 1000, 0}, {2, 0, 1000, 1}, {3, 0, 1000, 3}, {4, 0, 1000, 4}});
  const int polyCount = RenderAt(10);
  EXPECT_EQ(polyCount, 1 + 2 + 4 + 8);
  EXPECT_EQ(Printed, "Script -> Warning !!! Skipping Layer due to Lack of RenderTargets !!!\n");
  EXPECT_TRUE(fixtures::Near(Centre(), Red)) << Centre();  // the green topmost layer is missing
  // Said again in every frame that lacks targets.
  RenderAt(11);
  EXPECT_EQ(Printed, "Script -> Warning !!! Skipping Layer due to Lack of RenderTargets !!!\n");
}

TEST_F(CompositorTest, TransparentBackgroundShowsTheLayerBeneath) {
  // The top scene: a green half over a red background; beneath it an opaque blue layer.
  struct Case {
    bool transparent;
    Rgb besideTheQuad;
  };
  for (const Case& c : {Case{true, Blue}, Case{false, Red}}) {
    SCOPED_TRACE(c.transparent);
    Build(SceneList(fixtures::PlainScene(Blue), fixtures::HalfQuadScene(Red, Green)),
          {{0, 0, 1000, 1}, {1, 0, 1000, 2, c.transparent}});
    RenderAt(0);
    const Rgb left = LeftSide();
    const Rgb right = RightSide();
    // One half shows the quad; the other shows what the background lets through.
    const bool quadLeft = fixtures::Near(left, Green);
    EXPECT_TRUE(quadLeft || fixtures::Near(right, Green)) << left << right;
    EXPECT_TRUE(fixtures::Near(quadLeft ? right : left, c.besideTheQuad)) << left << right;
  }
}

TEST_F(CompositorTest, FadeScalesTheLayerOverWhatLiesBeneath) {
  // White fading in over 100 ms and out over 200 ms on an opaque black window.
  const Rgb white{255, 255, 255};
  Build(SceneList(fixtures::PlainScene(white)), {{0, 1000, 2000, 1, false, 0, 100, 200}});
  struct Case {
    int32_t time;
    float alpha;
  };
  for (const Case& c : {Case{1000, 0.0f}, Case{1025, 0.25f}, Case{1050, 0.5f}, Case{1100, 1.0f}, Case{1800, 1.0f},
                        Case{1900, 0.5f}, Case{1999, 1.0f / 200.0f}}) {
    SCOPED_TRACE(c.time);
    RenderAt(c.time);
    const int expected = static_cast<int>(c.alpha * 255.0f + 0.5f);
    EXPECT_TRUE(fixtures::Near(Centre(), {expected, expected, expected}, 2)) << Centre();
  }
}

// A layer with an opaque background covers what lies beneath by its fade alone, also
// through its translucent surfaces: a half-transparent white veil over its black
// background shows as grey 128, and no lower layer shows through it.
TEST_F(CompositorTest, OpaqueLayerCoversByItsFadeAloneThroughTranslucentSurfaces) {
  struct Case {
    const char* name;
    bool redBeneath;
    int32_t time;  // the veiled layer fades in over 1000 to 1100
    Rgb centre;
  };
  const Case cases[] = {
      {"veil alone", false, 1100, {128, 128, 128}},
      {"veil over a red layer", true, 1100, {128, 128, 128}},
      {"cross-fade halfway over a red layer", true, 1050, {192, 64, 64}},  // half 128 grey, half red
      {"cross-fade at its start", true, 1000, Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LayerSpec> layers = {{1, 1000, 2000, 2, false, 0, 100}};
    if (c.redBeneath) layers.insert(layers.begin(), LayerSpec{0, 0, 2000, 1});
    Build(SceneList(fixtures::PlainScene(Red), fixtures::VeilScene(Black)), layers);
    RenderAt(c.time);
    EXPECT_TRUE(fixtures::Near(Centre(), c.centre, 2)) << Centre();
  }
}

TEST_F(CompositorTest, SameSceneOnTwoLayersIsPosedOncePerLayer) {
  // Layer 0 shows the quad at tick 0, layer 1 (transparent, on top) 2000 ticks later, when
  // the quad has moved to the other half: together both halves show the quad.
  Build(SceneList(fixtures::HalfQuadScene(Blue, Red)),
        {{0, 0, 1000, 1, false, 0}, {0, 0, 1000, 2, true, fixtures::QuadMovedTicks / 1000}});
  EXPECT_EQ(RenderAt(0), 2 * 2);  // counted once per layer
  EXPECT_TRUE(fixtures::Near(LeftSide(), Red)) << LeftSide();
  EXPECT_TRUE(fixtures::Near(RightSide(), Red)) << RightSide();
  EXPECT_EQ(script->SceneEntries()[0]->Scene->Keyframer.CurrentFrame, fixtures::QuadMovedTicks);  // last posed

  // Either layer alone leaves one half blue.
  for (int only : {0, 1}) {
    SCOPED_TRACE(only);
    Build(SceneList(fixtures::HalfQuadScene(Blue, Red)),
          {{0, 0, 1000, 1, false, only == 0 ? 0 : fixtures::QuadMovedTicks / 1000}});
    RenderAt(0);
    EXPECT_NE(fixtures::Near(LeftSide(), Red), fixtures::Near(RightSide(), Red)) << LeftSide() << RightSide();
  }
}

// The start-up warm-up draws into the render targets and the window, but leaves the
// window black, prints nothing, and every later frame has the pixels and polygon count it
// has without it: layers that move, fade, cross and lie over transparent backgrounds.
TEST_F(CompositorTest, WarmUpLeavesTheWindowBlackAndEveryFrameAsItWas) {
  const auto scenes = [] {
    return SceneList(fixtures::HalfQuadScene(Blue, Red), fixtures::PlainScene(Green, 3),
                     fixtures::VeilScene(Black));
  };
  const std::vector<LayerSpec> layers = {{0, 0, 3000, 1},
                                         {1, 500, 1500, 2, false, 0, 200, 200},
                                         {0, 1000, 3000, 3, true, fixtures::QuadMovedTicks / 1000},
                                         {2, 2500, 3000, 4, true}};
  const int32_t times[] = {0, 100, 600, 1000, 1400, 2100, 2600, 2999};
  // The picture as a grid of samples, with the polygon count, for every time.
  const auto frames = [&] {
    std::vector<std::vector<int>> seen;
    for (int32_t time : times) {
      std::vector<int> frame = {RenderAt(time)};
      for (int y = 0; y < Height; y += 4) {
        for (int x = 0; x < Width; x += 4) {
          const Rgb p = Window.Pixel(x, y);
          frame.push_back(p.r << 16 | p.g << 8 | p.b);
        }
      }
      seen.push_back(frame);
    }
    return seen;
  };
  Build(scenes(), layers);
  const auto cold = frames();

  Build(scenes(), layers);
  testing::internal::CaptureStdout();
  script->WarmUp();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  for (int y = 0; y < Height; y += 8) {
    for (int x = 0; x < Width; x += 8) ASSERT_TRUE(fixtures::Near(Window.Pixel(x, y), Black)) << x << "," << y;
  }
  const auto warm = frames();
  ASSERT_EQ(warm.size(), cold.size());
  for (size_t i = 0; i < cold.size(); ++i) EXPECT_EQ(warm[i], cold[i]) << "at " << times[i] << " ms";
}

// In the production's 1024 x 768 window the 1024 x 512 picture covers rows 128 to 639.
TEST(CompositorPlacement, PictureSitsInTheCentreBandWithBlackAboveAndBelow) {
  fixtures::TempFolder folder;
  fixtures::TestWindow window;
  ASSERT_TRUE(window.Open(1024, 768));
  const std::string path = folder.File("red.vx8");
  fixtures::Write(*fixtures::PlainScene(Red), path);
  {
    testing::internal::CaptureStdout();
    Script script;
    script.SetWindow(window.Window.get());
    script.SetAspectRatio(2.0f);
    script.AddScene(path.c_str(), "RED");
    ASSERT_TRUE(script.LoadScenes());
    ASSERT_TRUE(script.AddLayer(std::make_unique<Layer>(0, 10, "RED", "Camera01", 1.0f, 0, 0, false, 0, false, 0, false)));
    ASSERT_TRUE(script.Init());
    script.Render(5);
    testing::internal::GetCapturedStdout();

    struct Case {
      int x, y;
      Rgb expected;
    };
    const Case cases[] = {
        {512, 0, Black}, {512, 127, Black}, {512, 128, Red}, {0, 128, Red}, {1023, 128, Red},
        {512, 639, Red}, {0, 639, Red},     {1023, 639, Red}, {512, 640, Black}, {512, 767, Black},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
      EXPECT_TRUE(fixtures::Near(window.Pixel(c.x, c.y), c.expected)) << window.Pixel(c.x, c.y);
    }
  }
}

}  // namespace
