// The production's soundtrack as a player sees it: the MP3 written by the
// synthesizer decodes to the full length at 44.1 kHz stereo under -1 dBFS, is
// the same byte for byte on every run, and its loudness follows the picture's
// sections. Heavy (two full generations), so it runs in optimised builds only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "DecodeMp3.h"
#include "tests/support/TempFolder.h"
#include "content/Music.h"

namespace {

constexpr double BarSeconds = 1.875;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Soundtrack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder = new support::TempFolder("soundtrack");
    std::string error;
    ASSERT_TRUE(WriteSoundtrack(Folder->File("first.mp3").c_str(), error)) << error;
    ASSERT_TRUE(WriteSoundtrack(Folder->File("second.mp3").c_str(), error)) << error;
    ASSERT_TRUE(DecodeMp3File(Folder->File("first.mp3"), Decoded, error)) << error;
    Bars = MeasureLevels(Decoded.Signal, BarSeconds);
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }

  // Mean RMS in dB over bars [first, last].
  static double Loudness(int first, int last) {
    double sum = 0.0;
    for (int bar = first; bar <= last; ++bar) sum += Bars.at(bar).RmsDecibels;
    return sum / (last - first + 1);
  }

  static support::TempFolder* Folder;  // the two generations, for the whole suite
  static DecodedMp3 Decoded;
  static std::vector<LevelWindow> Bars;  // one window per 1.875 s bar
};

support::TempFolder* Soundtrack::Folder = nullptr;
DecodedMp3 Soundtrack::Decoded;
std::vector<LevelWindow> Soundtrack::Bars;

TEST_F(Soundtrack, DecodesToTheWholePieceAt44100StereoBelowMinusOneDb) {
  EXPECT_EQ(Decoded.Rate, 44100);
  EXPECT_EQ(Decoded.Channels, 2);
  const double seconds = static_cast<double>(Decoded.Signal.Frames()) / 44100.0;
  EXPECT_GE(seconds, 225.0);
  EXPECT_NEAR(seconds, SoundtrackLength, 0.001);
  EXPECT_LE(PeakDecibels(Decoded.Signal), -1.0);
  EXPECT_GT(PeakDecibels(Decoded.Signal), -3.0);  // normalised, not merely quiet
}

TEST_F(Soundtrack, TwoGenerationsAreIdenticalBytes) {
  const std::string first = ReadFile(Folder->File("first.mp3"));
  const std::string second = ReadFile(Folder->File("second.mp3"));
  EXPECT_GT(first.size(), 4u * 1000 * 1000);  // 192 kbit/s over 226 s
  EXPECT_TRUE(first == second);
}

TEST_F(Soundtrack, LoudnessFollowsTheSections) {
  const double main = Loudness(16, 30);
  SCOPED_TRACE("main part " + std::to_string(main) + " dB");
  // A quiet intro that swells, then the credits build up to the main part.
  EXPECT_LT(Loudness(0, 3), main - 10.0);
  EXPECT_LT(Loudness(0, 3), Loudness(4, 7));
  EXPECT_LT(Loudness(4, 7), Loudness(8, 15));
  // The bar before each cut to black drops the drums and the bass.
  for (int breakBar : {31, 47, 63, 79, 95}) {
    SCOPED_TRACE("break bar " + std::to_string(breakBar));
    EXPECT_LT(Bars.at(breakBar).RmsDecibels, Bars.at(breakBar - 1).RmsDecibels - 3.0);
    EXPECT_LT(Bars.at(breakBar).RmsDecibels, Bars.at(breakBar + 1).RmsDecibels - 3.0);
  }
  // Every later part stays in the main part's range: no section drops out.
  for (int first : {32, 48, 64, 80, 96, 112}) {
    SCOPED_TRACE("section from bar " + std::to_string(first));
    EXPECT_NEAR(Loudness(first, first + 5), main, 4.0);
  }
  // After the last hit at 221.25 s the sound decays to silence.
  EXPECT_LT(Bars.at(119).RmsDecibels, main - 12.0);
  EXPECT_LT(Bars.at(120).RmsDecibels, main - 30.0);
}

}  // namespace
