// Checks of the soundtrack's MP3 stage that run in every build (also under the
// sanitizers): encoding keeps the timing sample-exact and bad destinations fail
// cleanly without touching what is there. The full soundtrack is checked in
// SoundtrackTest.cpp.
#include <gtest/gtest.h>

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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One second of a different tone on each side, with a fade-in so the signal
// has a clear start to line up against.
StereoSignal TestTone() {
  StereoSignal s;
  for (int i = 0; i < SoundtrackSampleRate; ++i) {
    const double t = static_cast<double>(i) / SoundtrackSampleRate;
    const double fade = std::min(1.0, t / 0.1);
    s.Left.push_back(static_cast<float>(0.5 * fade * std::sin(2.0 * M_PI * 440.0 * t)));
    s.Right.push_back(static_cast<float>(0.5 * fade * std::sin(2.0 * M_PI * 660.0 * t)));
  }
  return s;
}

TEST(MusicEncoder, DecodesToTheSameSamplesWithoutDelay) {
  const support::TempFolder folder("music-encoder");
  const std::string path = folder.File("tone.mp3");
  const StereoSignal tone = TestTone();
  std::string error;
  ASSERT_TRUE(EncodeMp3(tone, path.c_str(), error)) << error;

  DecodedMp3 decoded;
  ASSERT_TRUE(DecodeMp3File(path, decoded, error)) << error;
  EXPECT_EQ(decoded.Rate, SoundtrackSampleRate);
  EXPECT_EQ(decoded.Channels, 2);
  // The info frame lets the decoder drop the encoder's delay and padding: the
  // picture's clock depends on sample 0 of the file being sample 0 of the music.
  ASSERT_EQ(decoded.Signal.Frames(), tone.Frames());
  double error2 = 0.0, signal2 = 0.0;
  for (size_t i = 0; i < tone.Frames(); ++i) {
    const double dl = decoded.Signal.Left[i] - tone.Left[i], dr = decoded.Signal.Right[i] - tone.Right[i];
    error2 += dl * dl + dr * dr;
    signal2 += tone.Left[i] * tone.Left[i] + tone.Right[i] * tone.Right[i];
  }
  // A shift of even a few samples would leave an error near the signal's level.
  EXPECT_LT(10.0 * std::log10(error2 / signal2), -25.0);
}

TEST(MusicEncoder, FailuresNameTheFileAndKeepTheOldOne) {
  std::string error;
  const char* missing = "/nonexistent-music-dir/nocturne.mp3";
  EXPECT_FALSE(WriteSoundtrack(missing, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;

  const support::TempFolder folder("music-encoder");
  const std::string path = folder.File("old.mp3");
  { std::ofstream(path, std::ios::binary) << "previous content"; }
  StereoSignal uneven = TestTone();
  uneven.Right.pop_back();
  error.clear();
  EXPECT_FALSE(EncodeMp3(uneven, path.c_str(), error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path), "previous content");
}

}  // namespace
