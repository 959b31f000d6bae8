// Tests of PlayClock, the play-position arithmetic, on made-up times: the device clock's
// start, its carrying forward between callbacks, its caps, holding still, and the wall clock of
// silent play.
#include "sound/PlayClock.h"

#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

using sound::PlayClock;

constexpr int Rate = 44100;
constexpr int64_t Ms = 1000000;  // nanoseconds

// One step of a scripted run: either the callback hands `handFrames` over at `atNs`, or the
// frame loop asks at `atNs` and must get `expectPlayed`.
struct Step {
  const char* what;
  int64_t atNs;
  int64_t handFrames;    // < 0: this step is a question
  int64_t expectPlayed;
};

TEST(PlayClock, DeviceClockStartsAtZeroFollowsCallbacksAndNeverPassesWhatWasHanded) {
  const std::vector<Step> steps = {
      {"nothing handed yet: position stays at the start", 0, -1, 0},
      {"still nothing handed, time passes", 30 * Ms, -1, 0},
      {"first callback hands a buffer", 30 * Ms, 1024, 0},
      {"right at the callback nothing of it is played", 30 * Ms, -1, 0},
      {"10 ms later: 441 frames played", 40 * Ms, -1, 441},
      {"20 ms later: 882", 50 * Ms, -1, 882},
      {"a late callback: held at what was handed", 80 * Ms, -1, 1024},
      {"second callback: the first buffer is played", 81 * Ms, 1024, 1024},
      {"and the clock moves on from there", 86 * Ms, -1, 1024 + 220},
      {"an early callback moves the anchor forward", 90 * Ms, 1024, 2048},
      {"asking with an older reading of the clock never steps back", 85 * Ms, -1, 2048},
      {"end of a stream played once: nothing more handed", 200 * Ms, 0, 3072},
      {"the position stays at the end", 900 * Ms, -1, 3072},
  };
  PlayClock clock(Rate);
  clock.RestartOnDevice(0, 0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.handFrames >= 0) {
      clock.HandOver(step.handFrames, step.atNs);
    }
    EXPECT_EQ(clock.Played(step.atNs), step.expectPlayed);
  }
}

TEST(PlayClock, RestartSetsThePositionInEitherMode) {
  PlayClock clock(Rate);
  clock.RestartOnDevice(0, 0);
  clock.HandOver(1024, 0);
  clock.HandOver(1024, 23 * Ms);
  EXPECT_EQ(clock.Played(40 * Ms), 1024 + 749);

  // A restart may go backwards (a seek); the position is then exactly where it was put.
  clock.RestartOnDevice(100, 50 * Ms);
  EXPECT_EQ(clock.Played(50 * Ms), 100);
  EXPECT_EQ(clock.Played(90 * Ms), 100) << "nothing handed since the restart";
  EXPECT_FALSE(clock.OnWallClock());

  clock.RestartOnWallClock(Rate, 100 * Ms);
  EXPECT_TRUE(clock.OnWallClock());
  EXPECT_EQ(clock.Played(100 * Ms), Rate);
  EXPECT_EQ(clock.Played(600 * Ms), Rate + Rate / 2);
}

TEST(PlayClock, WallClockRunsInRealTimeWithoutCapsAndIgnoresCallbacks) {
  PlayClock clock(Rate);
  clock.RestartOnWallClock(0, 5 * Ms);
  EXPECT_EQ(clock.Played(5 * Ms), 0);
  clock.HandOver(1024, 6 * Ms);  // a callback has no say over a silent stream's clock
  EXPECT_EQ(clock.Played(1005 * Ms), Rate);
  // Ten hours: no overflow in the arithmetic.
  const int64_t tenHoursNs = int64_t{10} * 3600 * 1000 * Ms;
  EXPECT_EQ(clock.Played(5 * Ms + tenHoursNs), int64_t{10} * 3600 * Rate);
}

// Paused or not started: the clock stands, whatever the time and the callbacks, and a
// restart goes on from where it stood.
TEST(PlayClock, HoldStandsStillAndARestartGoesOnFromThere) {
  PlayClock clock(Rate);
  EXPECT_TRUE(clock.Holding()) << "a new clock stands at the start";
  EXPECT_EQ(clock.Played(500 * Ms), 0);

  clock.RestartOnDevice(0, 0);
  clock.HandOver(1024, 0);
  EXPECT_EQ(clock.Played(10 * Ms), 441);
  clock.Hold(441);
  EXPECT_TRUE(clock.Holding());
  EXPECT_EQ(clock.Played(500 * Ms), 441);
  clock.HandOver(1024, 600 * Ms);  // a callback during a pause hands nothing that counts
  EXPECT_EQ(clock.Played(900 * Ms), 441);

  clock.RestartOnDevice(441, 1000 * Ms);
  EXPECT_FALSE(clock.Holding());
  EXPECT_EQ(clock.Played(1020 * Ms), 441) << "nothing handed since the resume";
  clock.HandOver(1024, 1020 * Ms);
  EXPECT_EQ(clock.Played(1030 * Ms), 441 + 441);

  clock.Hold(100);  // a seek while paused may go back
  EXPECT_EQ(clock.Played(1100 * Ms), 100);
  clock.RestartOnWallClock(100, 1100 * Ms);
  EXPECT_EQ(clock.Played(1200 * Ms), 100 + 4410);
}

// A frame loop polling at 200 Hz against callbacks every 1024 frames that arrive up to
// 3 ms late or early: the times it sees are distinct, evenly spaced, never backwards.
TEST(PlayClock, PollingAt200HzSeesDistinctEvenlySpacedTimesDespiteCallbackJitter) {
  PlayClock clock(Rate);
  clock.RestartOnDevice(0, 0);
  const int64_t bufferNs = int64_t{1024} * 1000000000 / Rate;
  uint32_t seed = 7;
  auto jitterNs = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int64_t>((seed >> 8) % 6000) * 1000 - 3 * Ms;
  };
  int64_t nextCallbackNs = 1 * Ms;
  int64_t previousMs = -1;
  std::set<int64_t> distinct;
  int evenSteps = 0;
  constexpr int Polls = 200;
  for (int poll = 0; poll < Polls; ++poll) {
    const int64_t nowNs = 3 * Ms + poll * 5 * Ms;
    while (nextCallbackNs <= nowNs) {
      clock.HandOver(1024, nextCallbackNs);
      nextCallbackNs += bufferNs + jitterNs();
    }
    const int64_t playedMs = clock.Played(nowNs) * 1000 / Rate;
    ASSERT_GE(playedMs, previousMs) << "poll " << poll;
    if (previousMs >= 0 && playedMs - previousMs >= 3 && playedMs - previousMs <= 7) ++evenSteps;
    previousMs = playedMs;
    distinct.insert(playedMs);
  }
  EXPECT_GT(distinct.size(), Polls * 8 / 10);
  EXPECT_GT(evenSteps, Polls * 7 / 10);
  EXPECT_NEAR(previousMs, 3 + (Polls - 1) * 5, 30) << "the clock keeps up with the device";
}

}  // namespace
