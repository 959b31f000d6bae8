// Tests of the frame loop and the title line: the end of the production, pattern and time
// fields, the frame-rate figure, the 100 ms title throttle and quit handling, driven with
// scripted music positions and a clock that moves by a fixed step per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DriverFakes.h"
#include "driver/FrameLoop.h"

namespace {

struct LoopRig {
  CallLog log;
  FakeClock clock{log};
  FakeMusic music{log};
  FakeWindow window;
  FakeProduction production;

  LoopRig(std::vector<uint32_t> positions, int pumpsBeforeQuit, uint32_t frameMs = 30, int polycount = 1234)
      : window(log, true, pumpsBeforeQuit), production(log, clock, frameMs, polycount) {
    music.positions = std::move(positions);
  }
  LoopResult Run() { return RunFrameLoop(window, clock, music, production); }
  int Count(const std::string& call) const { return static_cast<int>(std::count(log.begin(), log.end(), call)); }
};

constexpr int NoQuit = 1 << 30;

struct EndCase {
  const char* name;
  std::vector<uint32_t> rawPositions;  // as the sound library reports them
  int pumpsBeforeQuit;
  LoopResult::End end;
  std::vector<int> renderedTimes;
};

TEST(FrameLoop, EndsAfterTheFrameThatReachesTheEnd) {
  const EndCase cases[] = {
      {"one short of the end keeps going", {221199, 221199, 221199}, 3, LoopResult::End::Quit, {221249, 221249, 221249}},
      {"the end is rendered, then the loop stops", {221199, 221200, 221201}, NoQuit, LoopResult::End::ReachedEnd,
       {221249, 221250}},
      {"first frame already at the end", {221200}, NoQuit, LoopResult::End::ReachedEnd, {221250}},
      {"past the end", {0, 400000}, NoQuit, LoopResult::End::ReachedEnd, {50, 400050}},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRig rig(c.rawPositions, c.pumpsBeforeQuit);
    const LoopResult result = rig.Run();
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(rig.production.times, c.renderedTimes);
    EXPECT_EQ(result.frames, c.renderedTimes.size());
    EXPECT_EQ(rig.Count("window.Swap"), static_cast<int>(c.renderedTimes.size()));  // the last frame is shown
    EXPECT_EQ(rig.music.updates, static_cast<int>(c.renderedTimes.size()));
  }
}

TEST(FrameLoop, QuitPendingBeforeFirstFrameSkipsTheLoop) {
  LoopRig rig({1000}, 0);
  const LoopResult result = rig.Run();
  EXPECT_EQ(result.end, LoopResult::End::QuitBeforeFirstFrame);
  EXPECT_EQ(result.frames, 0u);
  EXPECT_EQ(rig.log, CallLog{"window.Pump"});
  EXPECT_TRUE(rig.window.titles.empty());
  EXPECT_EQ(rig.music.updates, 0);
}

TEST(FrameLoop, OneFrameRendersThenTitlesSwapsServicesSoundAndPumps) {
  // Slow frame (150 ms) so the title is due in the first iteration.
  LoopRig rig({0}, 1, 150);
  rig.Run();
  EXPECT_EQ(rig.log, (CallLog{"window.Pump", "production.Render 50", "window.SetTitle", "window.Swap", "music.Update",
                              "window.Pump"}));
  ASSERT_EQ(rig.window.titles.size(), 1u);
  EXPECT_EQ(rig.music.updates, 1);
  // Nothing measured before this title: elapsed was read before the frame was rendered.
  EXPECT_EQ(rig.window.titles[0], "NOCTURNE :: 0.00 FPS, PATTERN 0, TIME 00:00, POLYCOUNT 1234");
}

TEST(FrameLoop, TitleIsThrottledTo100MsAndShowsTheAverageRateSincePlaybackBegan) {
  // 30 ms per frame: the title falls due in frames 3, 7 and 11 (120 ms after the previous one).
  LoopRig rig({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000}, 12, 30, 77);
  rig.Run();
  EXPECT_EQ(rig.window.titles, (std::vector<std::string>{
                                   // 3 frames completed in the 90 ms before frame 3 began
                                   "NOCTURNE :: 33.33 FPS, PATTERN 0, TIME 00:03, POLYCOUNT 77",
                                   // 7 frames in 210 ms
                                   "NOCTURNE :: 33.33 FPS, PATTERN 0, TIME 00:07, POLYCOUNT 77",
                                   "NOCTURNE :: 33.33 FPS, PATTERN 1, TIME 00:11, POLYCOUNT 77",
                               }));
}

TEST(FrameLoop, TitleThrottleSurvivesTheClockWrappingAround) {
  CallLog log;
  FakeClock clock(log, 0xFFFFFFC0u);  // wraps 64 ms into the run
  FakeMusic music(log);
  music.positions = {0};
  FakeWindow window(log, true, 8);
  FakeProduction production(log, clock, 30, 0);
  RunFrameLoop(window, clock, music, production);
  // Same rhythm as without the wrap: titles at frames 3 and 7 only.
  ASSERT_EQ(window.titles.size(), 2u);
  EXPECT_EQ(window.titles[0], "NOCTURNE :: 33.33 FPS, PATTERN 0, TIME 00:00, POLYCOUNT 0");
}

TEST(FrameLoop, RawPositionsBecomeTimelineTimeWithTheLead) {
  struct Case {
    uint32_t raw;
    const char* patternAndTime;
  } const cases[] = {
      {7449, "PATTERN 0, TIME 00:07"},   // 7499
      {7450, "PATTERN 1, TIME 00:07"},   // 7500
      {59949, "PATTERN 7, TIME 00:59"},  // 59999
      {59950, "PATTERN 8, TIME 01:00"},  // 60000
      {221200, "PATTERN 29, TIME 03:41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    LoopRig rig({c.raw}, 1, 150);
    rig.Run();
    ASSERT_EQ(rig.window.titles.size(), 1u);
    EXPECT_NE(rig.window.titles[0].find(c.patternAndTime), std::string::npos) << rig.window.titles[0];
  }
}

TEST(TitleLine, FormatsEveryField) {
  struct Case {
    TitleStats stats;
    const char* text;
  } const cases[] = {
      {{5, 200, 0, 1234}, "NOCTURNE :: 25.00 FPS, PATTERN 0, TIME 00:00, POLYCOUNT 1234"},
      {{0, 0, 7449, 0}, "NOCTURNE :: 0.00 FPS, PATTERN 0, TIME 00:07, POLYCOUNT 0"},
      {{7, 0, 7500, 0}, "NOCTURNE :: 0.00 FPS, PATTERN 1, TIME 00:07, POLYCOUNT 0"},
      {{1, 3, 59999, 5}, "NOCTURNE :: 333.33 FPS, PATTERN 7, TIME 00:59, POLYCOUNT 5"},
      {{1000, 1000, 60000, 5}, "NOCTURNE :: 1000.00 FPS, PATTERN 8, TIME 01:00, POLYCOUNT 5"},
      {{6000, 221000, 221250, 98765}, "NOCTURNE :: 27.15 FPS, PATTERN 29, TIME 03:41, POLYCOUNT 98765"},
  };
  for (const Case& c : cases) {
    char text[256];
    FormatTitle(c.stats, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(TitleLine, TruncatesToTheBufferAndStaysTerminated) {
  char text[12];
  FormatTitle({1, 1, 1, 1}, text, sizeof text);
  EXPECT_STREQ(text, "NOCTURNE ::");
}

TEST(TitleLine, PatternIsWholePatternsOf7500MsForEveryTimelineTime) {
  // The float reciprocal must never round a boundary down (or up) across the whole run and well past it.
  for (uint32_t position = 0; position <= 2 * ProductionEndMs; ++position) {
    if (PatternOf(position) != static_cast<int>(position / 7500)) {
      FAIL() << "position " << position << " gives pattern " << PatternOf(position);
    }
  }
}

TEST(TitleLine, AverageFpsWithoutElapsedTimeIsZero) {
  EXPECT_EQ(AverageFps(0, 0), 0.0);
  EXPECT_EQ(AverageFps(12, 0), 0.0);
  EXPECT_DOUBLE_EQ(AverageFps(3, 90), 3000.0 / 90.0);
}

}  // namespace
