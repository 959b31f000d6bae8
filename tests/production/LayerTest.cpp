// Layer: the animation time and fade opacity the compositor derives per frame, on the
// production's own rows and on small timings whose arithmetic is known exactly.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "timeline/Layer.h"
#include "timeline/ProductionTable.h"

namespace {

Layer LayerFromRow(const TimelineRow& row) {
  return Layer(row.Start, row.End, row.SceneAlias, row.CameraName, row.Speed, row.FrameOffset, row.Order, row.FadeIn,
               row.FadeInLength, row.FadeOut, row.FadeOutLength, row.TransparentBackground);
}

Keyframer& Timing(Keyframer& timing, int32_t fps, int32_t ticksPerFrame, int32_t endFrame) {
  timing.FPS = fps;
  timing.TicksPerFrame = ticksPerFrame;
  timing.EndFrame = endFrame;
  return timing;
}

TEST(Layer, ConstructorKeepsEveryArgumentInItsField) {
  const Layer layer(100, 200, "ALIAS", "Camera07", 0.5f, 12, -3, true, 40, false, 0, true);
  EXPECT_EQ(layer.GetStart(), 100);
  EXPECT_EQ(layer.GetEnd(), 200);
  EXPECT_STREQ(layer.GetSceneAlias(), "ALIAS");
  EXPECT_STREQ(layer.GetCameraName(), "Camera07");
  EXPECT_EQ(layer.GetSpeed(), 0.5f);
  EXPECT_EQ(layer.GetFrameOffset(), 12);
  EXPECT_EQ(layer.GetOrder(), -3);
  EXPECT_TRUE(layer.GetFadeIn());
  EXPECT_EQ(layer.GetFadeInLength(), 40);
  EXPECT_FALSE(layer.GetFadeOut());
  EXPECT_TRUE(layer.GetTransparentBackground());
  EXPECT_EQ(layer.GetScene(), nullptr);
}

TEST(Layer, OverlongNamesAreCutToTheField) {
  std::string alias(600, 'A');
  const Layer layer(0, 1, alias.c_str(), alias.c_str(), 1.0f, 0, 0, false, 0, false, 0, false);
  EXPECT_EQ(std::strlen(layer.GetSceneAlias()), static_cast<size_t>(NameLength - 1));
  EXPECT_EQ(std::strlen(layer.GetCameraName()), static_cast<size_t>(NameLength - 1));
}

// Row 2 of the timeline: 0 to 9375 ms, fade-in 3750, fade-out 1875.
TEST(Layer, IntroRowFadesInAndOut) {
  const Layer layer = LayerFromRow(Timeline[1]);
  struct Case {
    int32_t time;
    float alpha;
  };
  const Case cases[] = {
      {0, 0.0f},
      {1875, 0.5f},
      {3750, 1.0f},
      {7500, 1.0f},                             // the fade-out begins after local time 7500
      {8437, 1.0f - 937.0f / 1875.0f},          // about 0.5003
      {9374, 1.0f - 1874.0f / 1875.0f},         // never quite 0 at the last millisecond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_FLOAT_EQ(layer.LayerAlpha(c.time), c.alpha);
  }
  EXPECT_NEAR(layer.LayerAlpha(8437), 0.5003f, 0.0001f);
  EXPECT_NEAR(layer.LayerAlpha(9374), 1.0f / 1875.0f, 1e-6f);
}

// Row 23: fade-in off, so the layer is fully opaque at once.
TEST(Layer, RowWithoutFadeInIsOpaqueAtItsStart) {
  const Layer layer = LayerFromRow(Timeline[22]);
  ASSERT_FALSE(layer.GetFadeIn());
  EXPECT_EQ(layer.LayerAlpha(layer.GetStart()), 1.0f);
}

TEST(Layer, FadeOutWinsOverFadeInWhereBothApply) {
  // 100 ms long with fades of 80; the fade-out begins at local 20. At local 70 the fade-in
  // would say 0.875, the fade-out says 0.375 and wins.
  const Layer layer(1000, 1100, "A", "C", 1.0f, 0, 0, true, 80, true, 80, false);
  EXPECT_FLOAT_EQ(layer.LayerAlpha(1070), 1.0f - 50.0f / 80.0f);
  EXPECT_FLOAT_EQ(layer.LayerAlpha(1010), 10.0f / 80.0f);  // fade-out not yet begun (local 10 <= 20)
}

TEST(Layer, FadeOfLengthZeroNeverApplies) {
  const Layer layer(0, 100, "A", "C", 1.0f, 0, 0, true, 0, true, 0, false);
  for (int32_t time : {-50, 0, 50, 99, 150}) {
    SCOPED_TRACE(time);
    EXPECT_EQ(layer.LayerAlpha(time), 1.0f);
  }
}

TEST(Layer, AlphaStaysWithinZeroAndOneOutsideTheLayer) {
  const Layer layer = LayerFromRow(Timeline[1]);
  EXPECT_EQ(layer.LayerAlpha(-100), 0.0f);
  EXPECT_EQ(layer.LayerAlpha(INT32_MIN), 0.0f);
  EXPECT_EQ(layer.LayerAlpha(20000), 0.0f);
}

TEST(Layer, ActiveFromStartUpToButNotIncludingEnd) {
  const Layer layer = LayerFromRow(Timeline[1]);
  EXPECT_FALSE(layer.IsActive(-1));
  EXPECT_TRUE(layer.IsActive(0));
  EXPECT_TRUE(layer.IsActive(9374));
  EXPECT_FALSE(layer.IsActive(9375));
}

// FPS 30 and 160 ticks per frame give the float rate 5.3333335.
TEST(Layer, AnimationTimeRoundsAndTruncatesLikeTheTimedProduction) {
  struct Case {
    float speed;
    int32_t frameOffset;
    int32_t localTime;
    int32_t expected;
  };
  const Case cases[] = {
      {1.0f, 0, 1000, 5333},
      {1.0f, 33, 1000, 10613},  // + 33 frames of 160 ticks
      {0.5f, 0, 1000, 2666},
      {1.0f, 0, 0, 0},
      {1.0f, 0, 1, 5},   // 5.33 truncated toward zero
  };
  Keyframer timing;
  Timing(timing, 30, 160, 1000000);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " offset " << c.frameOffset << " local " << c.localTime);
    const Layer layer(500, 100000, "A", "C", c.speed, c.frameOffset, 0, false, 0, false, 0, false);
    EXPECT_EQ(layer.AnimationTime(500 + c.localTime, timing), c.expected);
  }
}

TEST(Layer, HalfSpeedAdvancesHalfAsManyTicks) {
  Keyframer timing;
  Timing(timing, 30, 160, 1000000);
  const Layer full = LayerFromRow(Timeline[33]);  // row 34: MAINSCENE at full speed
  const Layer half = LayerFromRow(Timeline[34]);  // row 35: RUSSEN at half speed
  ASSERT_EQ(half.GetSpeed(), 0.5f);
  const int32_t fullStep = full.AnimationTime(full.GetStart() + 1000, timing) - full.AnimationTime(full.GetStart(), timing);
  const int32_t halfStep = half.AnimationTime(half.GetStart() + 1000, timing) - half.AnimationTime(half.GetStart(), timing);
  EXPECT_EQ(fullStep, 5333);
  EXPECT_EQ(halfStep, 2666);
}

TEST(Layer, AnimationTimeLoopsEveryEndFramePlusOneTicks) {
  // One tick per millisecond: 1000 ticks / 1000 fps.
  Keyframer timing;
  Timing(timing, 1000, 1000, 100);
  const Layer layer(0, 1000, "A", "C", 1.0f, 0, 0, false, 0, false, 0, false);
  EXPECT_EQ(layer.AnimationTime(0, timing), 0);
  EXPECT_EQ(layer.AnimationTime(100, timing), 100);
  EXPECT_EQ(layer.AnimationTime(101, timing), 0);
  EXPECT_EQ(layer.AnimationTime(250, timing), 48);
}

TEST(Layer, TimingThatCannotLoopGivesTimeZero) {
  const Layer layer(0, 100000, "A", "C", 1.0f, 5, 0, false, 0, false, 0, false);
  struct Case {
    int32_t fps, ticksPerFrame, endFrame;
  };
  const Case cases[] = {
      {0, 160, 100},                  // no frame rate
      {30, 160, -1},                  // modulus EndFrame + 1 would be 0
      {30, 160, -7},                  // negative modulus
      {1, INT32_MAX, INT32_MAX},      // ticks beyond 32 bits: no overflow, still within the loop
  };
  Keyframer timing;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " " << c.ticksPerFrame << " " << c.endFrame);
    Timing(timing, c.fps, c.ticksPerFrame, c.endFrame);
    const int32_t t = layer.AnimationTime(50000, timing);
    if (c.endFrame >= 0 && c.fps != 0) {
      EXPECT_GE(t, 0);
      EXPECT_LE(t, c.endFrame);
    } else {
      EXPECT_EQ(t, 0);
    }
  }
}

TEST(Layer, LargeFrameOffsetDoesNotOverflow) {
  // 160 x 20000000 ticks exceeds 32 bits; the loop still brings the time into range.
  Keyframer timing;
  Timing(timing, 30, 160, 999);
  const Layer layer(0, 1000, "A", "C", 1.0f, 20000000, 0, false, 0, false, 0, false);
  EXPECT_EQ(layer.AnimationTime(0, timing), static_cast<int32_t>((160LL * 20000000) % 1000));
}

}  // namespace
