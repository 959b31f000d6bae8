// The example production's song: the MP3 decodes to a piece of about a minute
// that is the same byte for byte on every run; its kicks and snares, as
// KickTimes and SnareTimes list them, sit on the grid around the break and the
// drop at 30 s, and the audio has a kick's onset at each listed kick. Renders
// the song twice, so it runs in optimised builds only, like the soundtrack's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DecodeMp3.h"
#include "tests/support/TempFolder.h"
#include "content/Music.h"

namespace {

constexpr double BeatSeconds = 60.0 / ExampleSongBeatsPerMinute;
constexpr double StepSeconds = BeatSeconds / 4.0;
constexpr double BarSeconds = BeatSeconds * 4.0;
constexpr double DropStart = 30.0;                     // bar 16
constexpr double BreakStart = DropStart - BarSeconds;  // bar 15, 28.125 s
constexpr double FinalHit = 60.0;                      // bar 32

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Contains(const std::vector<double>& times, double t) {
  return std::any_of(times.begin(), times.end(), [t](double x) { return std::fabs(x - t) < 1e-9; });
}

std::size_t CountIn(const std::vector<double>& times, double from, double to) {
  return static_cast<std::size_t>(
      std::count_if(times.begin(), times.end(), [=](double t) { return t >= from - 1e-9 && t < to - 1e-9; }));
}

// Each song's breaks: the bars before a drop, where drums and bass stop.
struct BreakCase {
  Song Piece;
  int Bar;
};

TEST(SongDrums, KicksAndSnaresSitOnTheSixteenthGridInOrderWithinTheSong) {
  for (Song song : {Song::Nocturne, Song::Example}) {
    SCOPED_TRACE(song == Song::Nocturne ? "nocturne" : "example");
    for (const std::vector<double>& times : {KickTimes(song), SnareTimes(song)}) {
      ASSERT_FALSE(times.empty());
      EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
      EXPECT_GE(times.front(), 0.0);
      EXPECT_LT(times.back(), SongLength(song) - 2.0);  // heard before the fade
      for (double t : times) {
        const double steps = t / StepSeconds;
        EXPECT_NEAR(steps, std::round(steps), 1e-9) << t << " s is off the sixteenth grid";
      }
    }
  }
}

TEST(SongDrums, KicksStopForEachBreakAndComeBackOnTheNextDownbeat) {
  const BreakCase breaks[] = {
      {Song::Example, 15},  {Song::Nocturne, 31}, {Song::Nocturne, 47},
      {Song::Nocturne, 63}, {Song::Nocturne, 79}, {Song::Nocturne, 95},
  };
  for (const BreakCase& c : breaks) {
    SCOPED_TRACE((c.Piece == Song::Nocturne ? "nocturne bar " : "example bar ") + std::to_string(c.Bar));
    const std::vector<double> kicks = KickTimes(c.Piece);
    const double start = c.Bar * BarSeconds;
    EXPECT_EQ(CountIn(kicks, start, start + BarSeconds), 0u);
    EXPECT_TRUE(Contains(kicks, start - BeatSeconds));  // the last beat before the break
    EXPECT_TRUE(Contains(kicks, start + BarSeconds));   // the drop's downbeat
  }
}

TEST(ExampleSongDrums, FollowTheLayout) {
  const std::vector<double> kicks = KickTimes(Song::Example);
  const std::vector<double> snares = SnareTimes(Song::Example);
  // No drums in the intro; four on the floor from bar 4, through the drop.
  EXPECT_EQ(CountIn(kicks, 0.0, 4 * BarSeconds), 0u);
  EXPECT_EQ(CountIn(snares, 0.0, 8 * BarSeconds), 0u);
  for (int beat = 4 * 4; beat < 30 * 4; ++beat) {
    if (beat >= 15 * 4 && beat < 16 * 4) continue;  // the break
    EXPECT_TRUE(Contains(kicks, beat * BeatSeconds)) << "no kick on beat " << beat;
  }
  EXPECT_EQ(CountIn(kicks, 4 * BarSeconds, BreakStart), 11u * 4);
  EXPECT_EQ(CountIn(kicks, DropStart, 30 * BarSeconds), 14u * 4);
  // The backbeat from bar 8 and through the drop; a roll in the break.
  for (int bar : {8, 14, 16, 22, 29}) {
    SCOPED_TRACE("bar " + std::to_string(bar));
    EXPECT_TRUE(Contains(snares, bar * BarSeconds + BeatSeconds));
    EXPECT_TRUE(Contains(snares, bar * BarSeconds + 3 * BeatSeconds));
  }
  EXPECT_GE(CountIn(snares, BreakStart, DropStart), 8u);
  // The outro in half time, then the final hit's kick is the last.
  EXPECT_LT(CountIn(kicks, 30 * BarSeconds, FinalHit), 8u);
  EXPECT_DOUBLE_EQ(kicks.back(), FinalHit);
  EXPECT_EQ(CountIn(kicks, FinalHit, SongLength(Song::Example)), 1u);
}

class ExampleSong : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = new support::TempFolder("example-song");
    std::string error;
    ASSERT_TRUE(WriteSoundtrack(Folder->File("first.mp3").c_str(), error, Song::Example)) << error;
    ASSERT_TRUE(WriteSoundtrack(Folder->File("second.mp3").c_str(), error, Song::Example)) << error;
    ASSERT_TRUE(DecodeMp3File(Folder->File("first.mp3"), Decoded, error)) << error;
    Bars = MeasureLevels(Decoded.Signal, BarSeconds);
    LowBand = LowPassedMono(Decoded.Signal);
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }

  // Both channels summed through two one-pole low-passes at 200 Hz: the
  // kick's body, without the hats, the snare's noise and most of the pad.
  static std::vector<float> LowPassedMono(const StereoSignal& signal) {
    std::vector<float> low(signal.Frames());
    const float a = 1.0f - std::exp(-2.0f * static_cast<float>(M_PI) * 200.0f / 44100.0f);
    float first = 0.0f, second = 0.0f;
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
      first += a * (0.5f * (signal.Left[i] + signal.Right[i]) - first);
      second += a * (first - second);
      low[i] = second;
    }
    return low;
  }

  // Mean square of the low band over [from, to) seconds.
  static double LowEnergy(double from, double to) {
    const std::size_t first = static_cast<std::size_t>(std::llround(from * 44100.0));
    const std::size_t end = std::min(LowBand.size(), static_cast<std::size_t>(std::llround(to * 44100.0)));
    double sum = 0.0;
    for (std::size_t i = first; i < end; ++i) sum += static_cast<double>(LowBand[i]) * LowBand[i];
    return end > first ? sum / static_cast<double>(end - first) : 0.0;
  }

  // A kick's onset at `t`: the low band's energy over the next 40 ms is more
  // than twice that of the 30 ms before, and at least a quarter of `loudest`.
  static bool KickOnsetAt(double t, double loudest) {
    const double after = LowEnergy(t, t + 0.04);
    return after > 2.0 * LowEnergy(t - 0.03, t) && after > 0.25 * loudest;
  }

  static double LoudestKick(const std::vector<double>& kicks) {
    double loudest = 0.0;
    for (double t : kicks) loudest = std::max(loudest, LowEnergy(t, t + 0.04));
    return loudest;
  }

  // Mean RMS in dB over bars [first, last].
  static double Loudness(int first, int last) {
    double sum = 0.0;
    for (int bar = first; bar <= last; ++bar) sum += Bars.at(bar).RmsDecibels;
    return sum / (last - first + 1);
  }

  static support::TempFolder* Folder;
  static DecodedMp3 Decoded;
  static std::vector<LevelWindow> Bars;  // one window per 1.875 s bar
  static std::vector<float> LowBand;
};

support::TempFolder* ExampleSong::Folder = nullptr;
DecodedMp3 ExampleSong::Decoded;
std::vector<LevelWindow> ExampleSong::Bars;
std::vector<float> ExampleSong::LowBand;

TEST_F(ExampleSong, DecodesToAboutAMinuteAt44100StereoBelowMinusOneDb) {
  EXPECT_EQ(Decoded.Rate, 44100);
  EXPECT_EQ(Decoded.Channels, 2);
  const double seconds = static_cast<double>(Decoded.Signal.Frames()) / 44100.0;
  EXPECT_NEAR(seconds, SongLength(Song::Example), 0.001);
  EXPECT_GE(seconds, 45.0);
  EXPECT_LE(seconds, 75.0);
  EXPECT_LE(PeakDecibels(Decoded.Signal), -1.0);
  EXPECT_GT(PeakDecibels(Decoded.Signal), -3.0);
}

TEST_F(ExampleSong, TwoGenerationsAreIdenticalBytes) {
  const std::string first = ReadFile(Folder->File("first.mp3"));
  const std::string second = ReadFile(Folder->File("second.mp3"));
  EXPECT_GT(first.size(), 1000u * 1000);  // 192 kbit/s over 64 s
  EXPECT_TRUE(first == second);
}

TEST_F(ExampleSong, EveryListedKickIsAnOnsetInTheLowBand) {
  const std::vector<double> kicks = KickTimes(Song::Example);
  const double loudest = LoudestKick(kicks);
  for (double t : kicks) EXPECT_TRUE(KickOnsetAt(t, loudest)) << "no kick heard at " << t << " s";
  // The same test does not pass a sixteenth late, nor on the break's beats:
  // it hears kicks, not the grid.
  int late = 0;
  for (double t : kicks) late += KickOnsetAt(t + StepSeconds, loudest) ? 1 : 0;
  EXPECT_LT(late, static_cast<int>(kicks.size()) / 10);
  for (int beat = 0; beat < 4; ++beat) EXPECT_FALSE(KickOnsetAt(BreakStart + beat * BeatSeconds, loudest)) << beat;
}

TEST_F(ExampleSong, LoudnessFollowsTheLayout) {
  const double drop = Loudness(16, 19);  // 30 to 37.5 s
  SCOPED_TRACE("drop " + std::to_string(drop) + " dB");
  // A quiet intro of pad and arpeggio, then the beat comes in.
  EXPECT_LT(Loudness(0, 3), Loudness(4, 7) - 6.0);
  // The break drops the drums and bass; the drop comes back louder.
  EXPECT_LT(Bars.at(15).RmsDecibels, Bars.at(14).RmsDecibels - 3.0);
  EXPECT_LT(Bars.at(15).RmsDecibels, drop - 3.0);
  EXPECT_NEAR(Loudness(20, 29), drop, 2.0);  // the drop holds to the outro
  // After the final hit at 60 s the sound decays.
  EXPECT_LT(Bars.at(33).RmsDecibels, drop - 12.0);
}

}  // namespace
