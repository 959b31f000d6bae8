// Tests of the session's frame loop on the demo's clock and of the title line: the end of
// the production, pattern and time fields, the frame-rate figure, the 100 ms title throttle
// and quit handling. The session runs over the scripted platform, with scripted music
// positions and a clock that moves by a fixed step per frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DriverFakes.h"
#include "driver/Session.h"
#include "driver/Title.h"
#include "platform/GLWindow.h"
#include "timeline/ProductionTable.h"
#include "support/FakeMusic.h"
#include "support/FakePlatform.h"

namespace {

using Lines = std::vector<std::string>;

// How a run of the loop ended.
struct LoopResult {
  enum class End { QuitBeforeFirstFrame, Quit, ReachedEnd };
  End How = End::QuitBeforeFirstFrame;
  uint32_t Frames = 0;        // frames rendered and swapped
  uint32_t LastPosition = 0;  // timeline time of the last frame rendered
};

// A session over the scripted platform with the built-in production's description and a
// scripted Script, its opening calls cleared from the log, so the log holds the loop's
// calls only: frames, titles and swaps.
struct LoopRig {
  FakePlatform platform;
  FakeMusic music{platform.Calls};
  std::ostringstream console;
  Session session{platform, console};
  FakeProduction* production = nullptr;  // owned by the session

  LoopRig(std::vector<uint32_t> positions, int quitDuringFrame, uint32_t frameMs = 30, int polycount = 1234) {
    EXPECT_TRUE(session.OpenWindow(BuiltInProduction(), Session::Show::Window));
    session.Build([&](const ProductionDescription&, GLWindow&, const std::function<void()>&) {
      auto scripted = std::make_unique<FakeProduction>(platform, frameMs, polycount);
      production = scripted.get();
      return std::unique_ptr<Script>(std::move(scripted));
    });
    platform.Calls.clear();
    music.Positions = std::move(positions);
    production->QuitDuringFrame = quitDuringFrame;
  }

  LoopResult Run() {
    session.UseClock(music, Session::Clock::RunsOut);
    session.Run();
    LoopResult result;
    result.Frames = session.FramesShown();
    result.LastPosition = static_cast<uint32_t>(session.LastFrameTime());
    if (session.ReachedTheEnd()) result.How = LoopResult::End::ReachedEnd;
    else if (result.Frames > 0) result.How = LoopResult::End::Quit;
    return result;
  }
  Lines Titles() const {
    Lines titles;
    for (const std::string& line : platform.CallsStartingWith("SetTitle window1 ")) titles.push_back(line.substr(17));
    return titles;
  }
};

constexpr int NoQuit = 0;

struct EndCase {
  const char* Name;
  std::vector<uint32_t> RawPositions;  // as the music reports them
  int QuitDuringFrame;
  LoopResult::End End;
  std::vector<int> RenderedTimes;
};

TEST(SessionLoop, EndsAfterTheFrameThatReachesTheEnd) {
  const EndCase cases[] = {
      {"one short of the end keeps going", {221199, 221199, 221199}, 3, LoopResult::End::Quit, {221249, 221249, 221249}},
      {"the end is rendered, then the loop stops", {221199, 221200, 221201}, NoQuit, LoopResult::End::ReachedEnd,
       {221249, 221250}},
      {"first frame already at the end", {221200}, NoQuit, LoopResult::End::ReachedEnd, {221250}},
      {"past the end", {0, 400000}, NoQuit, LoopResult::End::ReachedEnd, {50, 400050}},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.Name);
    LoopRig rig(c.RawPositions, c.QuitDuringFrame);
    const LoopResult result = rig.Run();
    EXPECT_EQ(result.How, c.End);
    EXPECT_EQ(rig.production->Times, c.RenderedTimes);
    EXPECT_EQ(result.Frames, c.RenderedTimes.size());
    EXPECT_EQ(result.LastPosition, static_cast<uint32_t>(c.RenderedTimes.back()));
    // The last frame is shown; the music is read once per frame, never ahead.
    EXPECT_EQ(rig.platform.CountCalls("Swap window1"), c.RenderedTimes.size());
    EXPECT_EQ(rig.music.PositionReads, static_cast<int>(c.RenderedTimes.size()));
  }
}

TEST(SessionLoop, EscapeOrClosingTheWindowEndsTheLoopAfterTheFrameShown) {
  for (Event::Kind quit : {Event::Kind::KeyDown, Event::Kind::CloseRequest}) {
    SCOPED_TRACE(quit == Event::Kind::KeyDown ? "Escape" : "window closed");
    LoopRig rig({0, 1000, 2000, 3000, 4000}, 4);
    rig.production->Quit = Event{quit, quit == Event::Kind::KeyDown ? KeyEscape : KeyNone, false};
    const LoopResult result = rig.Run();
    EXPECT_EQ(result.How, LoopResult::End::Quit);
    EXPECT_EQ(rig.production->Times, (std::vector<int>{50, 1050, 2050, 3050}));
    EXPECT_EQ(rig.platform.CountCalls("Swap window1"), 4u);
    EXPECT_EQ(result.LastPosition, 3050u);
  }
}

TEST(SessionLoop, QuitPendingBeforeFirstFrameSkipsTheLoop) {
  LoopRig rig({1000}, NoQuit);
  rig.platform.QueueKey(KeyEscape);
  const LoopResult result = rig.Run();
  EXPECT_EQ(result.How, LoopResult::End::QuitBeforeFirstFrame);
  EXPECT_EQ(result.Frames, 0u);
  EXPECT_EQ(rig.platform.Calls, Lines{});  // nothing rendered, titled or swapped
  EXPECT_EQ(rig.music.PositionReads, 0);
}

TEST(SessionLoop, OneFrameRendersThenTitlesThenSwaps) {
  // Slow frame (150 ms) so the title is due in the first iteration.
  LoopRig rig({0}, 1, 150);
  rig.Run();
  EXPECT_EQ(rig.platform.Calls,
            (Lines{"production.Render 50",
                   // Nothing measured before this title: elapsed was read before the frame was rendered.
                   "SetTitle window1 NOCTURNE :: 0.00 FPS, PATTERN 0, TIME 00:00, POLYCOUNT 1234", "Swap window1"}));
}

TEST(SessionLoop, TitleIsThrottledTo100MsAndShowsTheAverageRateSincePlaybackBegan) {
  // 30 ms per frame: the title falls due in frames 3, 7 and 11 (120 ms after the previous one).
  LoopRig rig({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000}, 12, 30, 77);
  rig.Run();
  EXPECT_EQ(rig.Titles(), (Lines{
                              // 3 frames completed in the 90 ms before frame 3 began
                              "NOCTURNE :: 33.33 FPS, PATTERN 0, TIME 00:03, POLYCOUNT 77",
                              // 7 frames in 210 ms
                              "NOCTURNE :: 33.33 FPS, PATTERN 0, TIME 00:07, POLYCOUNT 77",
                              "NOCTURNE :: 33.33 FPS, PATTERN 1, TIME 00:11, POLYCOUNT 77",
                          }));
}

TEST(SessionLoop, TitleThrottleSurvivesTheClockWrappingAround) {
  LoopRig rig({0}, 8, 30, 0);
  rig.platform.SetClock(0xFFFFFFC0u);  // wraps 64 ms into the run
  rig.Run();
  // Same rhythm as without the wrap: titles at frames 3 and 7 only.
  EXPECT_EQ(rig.Titles(), (Lines{"NOCTURNE :: 33.33 FPS, PATTERN 0, TIME 00:00, POLYCOUNT 0",
                                 "NOCTURNE :: 33.33 FPS, PATTERN 0, TIME 00:00, POLYCOUNT 0"}));
}

TEST(SessionLoop, RawPositionsBecomeTimelineTimeWithTheLead) {
  struct Case {
    uint32_t Raw;
    const char* PatternAndTime;
  } const cases[] = {
      {7449, "PATTERN 0, TIME 00:07"},   // 7499
      {7450, "PATTERN 1, TIME 00:07"},   // 7500
      {59949, "PATTERN 7, TIME 00:59"},  // 59999
      {59950, "PATTERN 8, TIME 01:00"},  // 60000
      {221200, "PATTERN 29, TIME 03:41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Raw);
    LoopRig rig({c.Raw}, 1, 150);
    rig.Run();
    ASSERT_EQ(rig.Titles().size(), 1u);
    EXPECT_NE(rig.Titles()[0].find(c.PatternAndTime), std::string::npos) << rig.Titles()[0];
    EXPECT_EQ(rig.production->Times, std::vector<int>{static_cast<int>(c.Raw + 50)});
  }
}

TEST(TitleLine, SecondsFormFormatsEveryField) {
  struct Case {
    TitleStats Stats;
    const char* Text;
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
    FormatTitle(c.Stats, "NOCTURNE", TitleTime::Seconds, false, text, sizeof text);
    EXPECT_STREQ(text, c.Text);
  }
}

TEST(TitleLine, MillisecondsFormNamesTheProductionAndShowsThePause) {
  struct Case {
    TitleStats Stats;
    const char* Name;
    bool Paused;
    const char* Text;
  } const cases[] = {
      {{5, 200, 0, 1234}, "NOCTURNE", false, "NOCTURNE :: 25.00 FPS, PATTERN 0, TIME 00:00.000, POLYCOUNT 1234"},
      {{0, 0, 62345, 7}, "My Show", false, "My Show :: 0.00 FPS, PATTERN 8, TIME 01:02.345, POLYCOUNT 7"},
      {{0, 0, 62345, 7}, "My Show", true, "My Show :: 0.00 FPS, PATTERN 8, TIME 01:02.345, POLYCOUNT 7 [PAUSED]"},
      {{6000, 221000, 221250, 98765}, "NOCTURNE", true,
       "NOCTURNE :: 27.15 FPS, PATTERN 29, TIME 03:41.250, POLYCOUNT 98765 [PAUSED]"},
      {{1, 1, 7499, 0}, "", false, " :: 1000.00 FPS, PATTERN 0, TIME 00:07.499, POLYCOUNT 0"},
      // With a tempo, the grid's row is shown beside the time.
      {{0, 0, 7500, 3, 64}, "Grid", false, "Grid :: 0.00 FPS, PATTERN 1, TIME 00:07.500, ROW 64, POLYCOUNT 3"},
      {{0, 0, 0, 3, 0}, "Grid", true, "Grid :: 0.00 FPS, PATTERN 0, TIME 00:00.000, ROW 0, POLYCOUNT 3 [PAUSED]"},
  };
  for (const Case& c : cases) {
    char text[256];
    FormatTitle(c.Stats, c.Name, TitleTime::Milliseconds, c.Paused, text, sizeof text);
    EXPECT_STREQ(text, c.Text);
  }
}

TEST(TitleLine, TruncatesToTheBufferAndStaysTerminated) {
  char text[12];
  FormatTitle({1, 1, 1, 1}, "NOCTURNE", TitleTime::Seconds, false, text, sizeof text);
  EXPECT_STREQ(text, "NOCTURNE ::");
  FormatTitle({1, 1, 1, 1}, "NOCTURNE", TitleTime::Milliseconds, true, text, sizeof text);
  EXPECT_STREQ(text, "NOCTURNE ::");
}

TEST(TitleLine, PatternIsWholePatternsOf7500MsForEveryTimelineTime) {
  // The float reciprocal must never round a boundary down (or up) across the whole run and well past it.
  for (uint32_t position = 0; position <= 2u * ProductionEndMs; ++position) {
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
