// Layer: the animation time and fade opacity the compositor derives per frame, as two
// tables of layers (some with the production's own values) and results worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "timeline/Layer.h"
#include "timeline/ProductionTable.h"

namespace {

Keyframer& Timing(Keyframer& timing, int32_t fps, int32_t ticksPerFrame, int32_t endFrame) {
  timing.FPS = fps;
  timing.TicksPerFrame = ticksPerFrame;
  timing.EndFrame = endFrame;
  return timing;
}

TEST(Layer, ConstructorKeepsEveryArgumentInItsField) {
  const Layer layer(100, 200, "ALIAS", "Camera07", 0.5f, 12, -3, true, 40, false, 0, true);
  EXPECT_EQ(layer.Start, 100);
  EXPECT_EQ(layer.End, 200);
  EXPECT_STREQ(layer.SceneAlias, "ALIAS");
  EXPECT_STREQ(layer.CameraName, "Camera07");
  EXPECT_EQ(layer.Speed, 0.5f);
  EXPECT_EQ(layer.FrameOffset, 12);
  EXPECT_EQ(layer.Order, -3);
  EXPECT_TRUE(layer.FadeIn);
  EXPECT_EQ(layer.FadeInLength, 40);
  EXPECT_FALSE(layer.FadeOut);
  EXPECT_TRUE(layer.TransparentBackground);
  EXPECT_EQ(layer.Scene, nullptr);
}

TEST(Layer, OverlongNamesAreCutToTheField) {
  std::string alias(600, 'A');
  const Layer layer(0, 1, alias.c_str(), alias.c_str(), 1.0f, 0, 0, false, 0, false, 0, false);
  EXPECT_EQ(std::strlen(layer.SceneAlias), static_cast<size_t>(NameLength - 1));
  EXPECT_EQ(std::strlen(layer.CameraName), static_cast<size_t>(NameLength - 1));
}

// The fades of a layer: the rows name the layer's times and fades and the opacity at one
// timeline time, worked out by hand.
struct FadeCase {
  const char* Name;
  int32_t Start, End;
  bool FadeIn;
  int32_t FadeInLength;
  bool FadeOut;
  int32_t FadeOutLength;
  int32_t Time;
  float Alpha;
};

TEST(Layer, FadesGiveTheOpacity) {
  const FadeCase cases[] = {
      // The intro's row: 0 to 9375 ms, fade-in 3750, fade-out 1875 (from local 7500).
      {"intro: first millisecond", 0, 9375, true, 3750, true, 1875, 0, 0.0f},
      {"intro: halfway in", 0, 9375, true, 3750, true, 1875, 1875, 0.5f},
      {"intro: faded in", 0, 9375, true, 3750, true, 1875, 3750, 1.0f},
      {"intro: fade-out not begun", 0, 9375, true, 3750, true, 1875, 7500, 1.0f},
      {"intro: halfway out", 0, 9375, true, 3750, true, 1875, 8437, 0.5002667f},  // 1 - 937 / 1875
      {"intro: last millisecond, never quite 0", 0, 9375, true, 3750, true, 1875, 9374, 0.0005333f},
      {"intro: before its start", 0, 9375, true, 3750, true, 1875, -100, 0.0f},
      {"intro: the earliest time", 0, 9375, true, 3750, true, 1875, INT32_MIN, 0.0f},
      {"intro: after its end", 0, 9375, true, 3750, true, 1875, 20000, 0.0f},
      // 100 ms with fades of 80: the fade-out begins at local 20 and wins where both apply.
      {"both fades: fade-in alone at local 10", 1000, 1100, true, 80, true, 80, 1010, 0.125f},
      {"both fades: fade-out wins at local 70", 1000, 1100, true, 80, true, 80, 1070, 0.375f},
      // A fade that is off, or of length 0, never applies.
      {"no fade-in: opaque at its start", 120000, 128437, false, 0, true, 937, 120000, 1.0f},
      {"fade-in flag off: its length is ignored", 0, 1000, false, 500, false, 500, 100, 1.0f},
      {"fades of length 0: before the start", 0, 100, true, 0, true, 0, -50, 1.0f},
      {"fades of length 0: at the start", 0, 100, true, 0, true, 0, 0, 1.0f},
      {"fades of length 0: last millisecond", 0, 100, true, 0, true, 0, 99, 1.0f},
      {"fades of length 0: after the end", 0, 100, true, 0, true, 0, 150, 1.0f},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Layer layer(c.Start, c.End, "A", "C", 1.0f, 0, 0, c.FadeIn, c.FadeInLength, c.FadeOut, c.FadeOutLength,
                      false);
    EXPECT_NEAR(layer.LayerAlpha(c.Time), c.Alpha, 1e-6f);
  }
}

TEST(Layer, ActiveFromStartUpToButNotIncludingEnd) {
  const Layer layer(0, 9375, "INTROSCENE", "Camera01", 1.0f, 0, 2, true, 3750, true, 1875, false);
  EXPECT_FALSE(layer.IsActive(-1));
  EXPECT_TRUE(layer.IsActive(0));
  EXPECT_TRUE(layer.IsActive(9374));
  EXPECT_FALSE(layer.IsActive(9375));
}

// The animation time of a layer: the rows name the scene's timing, the layer's speed,
// frame offset and start, a timeline time and the tick worked out by hand. FPS 30 and 160
// ticks per frame give the float rate 5.3333335 ticks per millisecond.
struct AnimationCase {
  const char* Name;
  int32_t Fps, TicksPerFrame, EndFrame;
  float Speed;
  int32_t FrameOffset, Start, Time;
  int32_t Ticks;
};

TEST(Layer, AnimationTimeFollowsSpeedOffsetAndLoop) {
  const AnimationCase cases[] = {
      {"one second at full speed", 30, 160, 1000000, 1.0f, 0, 500, 1500, 5333},
      {"plus 33 frames of 160 ticks", 30, 160, 1000000, 1.0f, 33, 500, 1500, 10613},
      {"half speed", 30, 160, 1000000, 0.5f, 0, 500, 1500, 2666},
      {"at the start", 30, 160, 1000000, 1.0f, 0, 500, 500, 0},
      {"5.33 ticks truncated toward zero", 30, 160, 1000000, 1.0f, 0, 500, 501, 5},
      {"main scene row 34 one second in", 30, 160, 1000000, 1.0f, 0, 175312, 176312, 5333},
      {"machine yard row 35 at half speed, one second in", 30, 160, 1000000, 0.5f, 0, 180000, 181000, 2666},
      // One tick per millisecond, looping every EndFrame + 1 = 101 ticks.
      {"loop: start", 1000, 1000, 100, 1.0f, 0, 0, 0, 0},
      {"loop: EndFrame itself", 1000, 1000, 100, 1.0f, 0, 0, 100, 100},
      {"loop: one past EndFrame", 1000, 1000, 100, 1.0f, 0, 0, 101, 0},
      {"loop: the third time round", 1000, 1000, 100, 1.0f, 0, 0, 250, 48},
      // Timings that cannot loop stand at 0.
      {"no frame rate", 0, 160, 100, 1.0f, 5, 0, 50000, 0},
      {"EndFrame -1: a loop of 0 ticks", 30, 160, -1, 1.0f, 5, 0, 50000, 0},
      {"negative EndFrame", 30, 160, -7, 1.0f, 5, 0, 50000, 0},
      // Products beyond 32 bits: 50000 x 2^31 (the float rate) plus 5 x (2^31 - 1) ticks,
      // modulo 2^31.
      {"ticks beyond 32 bits", 1, INT32_MAX, INT32_MAX, 1.0f, 5, 0, 50000, 2147483643},
      // 160 x 20000001 = 3200000160 ticks of offset, modulo 1000.
      {"frame offset beyond 32 bits", 30, 160, 999, 1.0f, 20000001, 0, 0, 160},
  };
  Keyframer timing;
  for (const AnimationCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Timing(timing, c.Fps, c.TicksPerFrame, c.EndFrame);
    const Layer layer(c.Start, c.Start + 100000, "A", "C", c.Speed, c.FrameOffset, 0, false, 0, false, 0, false);
    EXPECT_EQ(layer.AnimationTime(c.Time, timing), c.Ticks);
  }
}

}  // namespace
