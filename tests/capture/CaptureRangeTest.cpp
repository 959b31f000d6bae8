// The capture's frame schedule and command line: how many frames a range needs, which
// timeline time each shows (exact at any length, never past the end), where the music
// starts, and which command lines are refused with what reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/demo-capture/CaptureRange.h"

namespace {

struct ScheduleRow {
  int32_t From, To;
  int Fps;
  int64_t Frames;
  int64_t Index;         // a frame to look at
  int32_t Time;          // its timeline time
  double Duration;       // seconds of video
};

TEST(CaptureRange, FrameCountAndTimes) {
  const ScheduleRow rows[] = {
      // Whole production at 60 fps: 221.25 s is exactly 13275 frames; the last starts 17 ms before the end.
      {0, 221250, 60, 13275, 13274, 221233, 221.25},
      {0, 221250, 60, 13275, 6000, 100000, 221.25},  // computed from the index: no drift by frame 6000
      {29000, 31000, 30, 60, 29, 29966, 2.0},        // 29 x 1000 / 30 = 966.67, rounded down
      {29000, 31000, 30, 60, 30, 30000, 2.0},
      {0, 1010, 30, 31, 30, 1000, 31.0 / 30},        // a partial interval at the end still gets a frame
      {100, 101, 60, 1, 0, 100, 1.0 / 60},
      {0, 1000, 7, 7, 6, 857, 1.0},
  };
  for (const ScheduleRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.From) + ".." + std::to_string(row.To) + " at " + std::to_string(row.Fps));
    CaptureRange range;
    range.From = row.From;
    range.To = row.To;
    range.Fps = row.Fps;
    EXPECT_EQ(range.FrameCount(), row.Frames);
    EXPECT_EQ(range.FrameTime(row.Index), row.Time);
    EXPECT_EQ(range.FrameTime(0), row.From);
    EXPECT_LT(range.FrameTime(range.FrameCount() - 1), row.To);
    EXPECT_DOUBLE_EQ(range.DurationSeconds(), row.Duration);
    // Music position T plays beside the picture of timeline time T.
    EXPECT_DOUBLE_EQ(range.MusicStartSeconds(), row.From / 1000.0);
  }
}

TEST(CaptureRange, FrameTimesRiseEvenly) {
  CaptureRange range;  // defaults: the whole production at 60 fps
  ASSERT_EQ(range.From, 0);
  ASSERT_EQ(range.To, 221250);
  ASSERT_EQ(range.Fps, 60);
  for (int64_t k = 1; k < range.FrameCount(); ++k) {
    const int32_t step = range.FrameTime(k) - range.FrameTime(k - 1);
    ASSERT_TRUE(step == 16 || step == 17) << "frame " << k;
  }
}

struct OptionsRow {
  std::vector<const char*> Arguments;
  const char* ErrorPart;  // null: accepted
  int32_t From, To;
  int Fps;
};

TEST(CaptureOptions, AcceptedAndRefused) {
  const OptionsRow rows[] = {
      {{"--out", "a.mp4"}, nullptr, 0, 221250, 60},
      {{"--out", "a.mp4", "--fps", "30", "--from", "29000", "--to", "31000"}, nullptr, 29000, 31000, 30},
      {{"--to", "5", "--out", "a.mp4"}, nullptr, 0, 5, 60},
      {{}, "no output file", 0, 0, 0},
      {{"--out"}, "--out needs a value", 0, 0, 0},
      {{"--out", ""}, "--out needs a file name", 0, 0, 0},
      {{"--out", "a.mp4", "--fps", "0"}, "frame rate from 1 to 240", 0, 0, 0},
      {{"--out", "a.mp4", "--fps", "241"}, "frame rate from 1 to 240", 0, 0, 0},
      {{"--out", "a.mp4", "--fps", "30x"}, "frame rate", 0, 0, 0},
      {{"--out", "a.mp4", "--production", "show.json", "--from", "100"}, nullptr, 100, 221250, 60},
      {{"--out", "a.mp4", "--from", "-1"}, "not a timeline time", 0, 0, 0},
      {{"--out", "a.mp4", "--from", "221251"}, "the production's end", 0, 0, 0},
      {{"--out", "a.mp4", "--to", "221251"}, "the production's end", 0, 0, 0},
      {{"--out", "a.mp4", "--from", "5000", "--to", "5000"}, "must lie after --from", 0, 0, 0},
      {{"--out", "a.mp4", "--speed", "2"}, "unknown argument \"--speed\"", 0, 0, 0},
  };
  for (const OptionsRow& row : rows) {
    std::vector<const char*> argv{"demo-capture"};
    argv.insert(argv.end(), row.Arguments.begin(), row.Arguments.end());
    std::string trace;
    for (const char* argument : argv) trace += std::string(argument) + " ";
    SCOPED_TRACE(trace);
    CaptureOptions options;
    std::string error;
    // Fitted to the built-in production's end, as demo-capture does once it knows the production.
    const bool accepted = ParseCaptureOptions(static_cast<int>(argv.size()), argv.data(), options, error) &&
                          FitCaptureRange(options, 221250, error);
    if (row.ErrorPart == nullptr) {
      ASSERT_TRUE(accepted) << error;
      EXPECT_EQ(options.OutPath, "a.mp4");
      EXPECT_EQ(options.Range.From, row.From);
      EXPECT_EQ(options.Range.To, row.To);
      EXPECT_EQ(options.Range.Fps, row.Fps);
    } else {
      EXPECT_FALSE(accepted);
      EXPECT_NE(error.find(row.ErrorPart), std::string::npos) << error;
    }
  }
}

}  // namespace
