// Tests of the music's spectrum picture: generated sines peak at their bin at the level their
// amplitude gives, silence is silence, the window's edges at the music's start and end read as
// silence, and the waveform row is the last 512 samples. Also the whole-music decoding it reads.
#include "sound/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ToneMp3.h"

namespace {

using sound::MusicSamples;
using sound::Spectrum;

constexpr double Pi = 3.14159265358979323846;
constexpr double BinHz = 44100.0 / Spectrum::WindowSize;

MusicSamples Sine(double seconds, double frequency, double amplitude) {
  MusicSamples samples;
  samples.Mono.resize(static_cast<size_t>(seconds * MusicSamples::Rate));
  for (size_t i = 0; i < samples.Mono.size(); ++i) {
    samples.Mono[i] = static_cast<float>(amplitude * std::sin(2 * Pi * frequency * i / MusicSamples::Rate));
  }
  return samples;
}

using Picture = std::vector<uint8_t>;

Picture Compute(const MusicSamples& samples, double ms) {
  Spectrum spectrum;
  Picture picture(Spectrum::Width * Spectrum::Rows, 77);
  spectrum.Compute(samples, ms, picture.data());
  return picture;
}

int PeakBin(const Picture& picture) {
  return static_cast<int>(std::max_element(picture.begin(), picture.begin() + Spectrum::Width) - picture.begin());
}

// The byte a level in dB below full scale maps to: -100..-30 dB onto 0..255.
int LevelByte(double db) { return static_cast<int>(std::lround(std::clamp((db + 100) / 70, 0.0, 1.0) * 255)); }

struct SineCase {
  const char* Name;
  int Bin;           // the sine sits at this bin's centre
  double Amplitude;  // 1 = full scale
};

class SpectrumOfSine : public testing::TestWithParam<SineCase> {};

TEST_P(SpectrumOfSine, PeaksAtItsBinAtItsLevel) {
  const SineCase c = GetParam();
  const Picture picture = Compute(Sine(1.0, c.Bin * BinHz, c.Amplitude), 500);
  EXPECT_EQ(PeakBin(picture), c.Bin);
  EXPECT_NEAR(picture[c.Bin], LevelByte(20 * std::log10(c.Amplitude)), 2);
  // A Hann window's leakage falls below the floor within a few bins, and stays there.
  for (int bin = 0; bin < Spectrum::Width; ++bin) {
    if (std::abs(bin - c.Bin) > 8) {
      EXPECT_EQ(picture[bin], 0) << "bin " << bin;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sines, SpectrumOfSine,
                         testing::Values(SineCase{"Minus31dBLow", 12, 0.028},    // 258 Hz, just below the top
                                         SineCase{"Minus40dBMiddle", 93, 0.01},  // 2 kHz
                                         SineCase{"Minus60dBHigh", 465, 0.001},  // 10 kHz
                                         SineCase{"Minus90dB", 200, 0.0000316}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Spectrum, SineBetweenBinsPeaksAtTheNearestBin) {
  const Picture picture = Compute(Sine(1.0, 1000.0, 0.1), 700);
  EXPECT_EQ(PeakBin(picture), static_cast<int>(std::lround(1000.0 / BinHz)));
}

TEST(Spectrum, WaveformRowIsTheLast512Samples) {
  const MusicSamples samples = Sine(1.0, 440.0, 0.8);
  const double ms = 250;
  const Picture picture = Compute(samples, ms);
  const size_t end = static_cast<size_t>(ms * 44.1);
  for (int i = 0; i < Spectrum::Width; ++i) {
    const double expected = (0.5 + 0.5 * samples.Mono[end - Spectrum::Width + i]) * 255;
    EXPECT_NEAR(picture[Spectrum::Width + i], expected, 0.51) << "sample " << i;
  }
}

struct SilenceCase {
  const char* Name;
  bool Music;
  double Ms;
};

class SpectrumSilence : public testing::TestWithParam<SilenceCase> {};

TEST_P(SpectrumSilence, IsZeroSpectrumAndMidWaveform) {
  const SilenceCase c = GetParam();
  const MusicSamples samples = c.Music ? Sine(1.0, 440.0, 1.0) : MusicSamples{};
  const Picture picture = Compute(samples, c.Ms);
  for (int i = 0; i < Spectrum::Width; ++i) {
    ASSERT_EQ(picture[i], 0) << "bin " << i;
    ASSERT_EQ(picture[Spectrum::Width + i], 128) << "waveform " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpectrumSilence,
                         testing::Values(SilenceCase{"NoMusic", false, 1000}, SilenceCase{"NoMusicAtZero", false, 0},
                                         SilenceCase{"AtTheStart", true, 0},
                                         SilenceCase{"BeforeTheStart", true, -200},
                                         SilenceCase{"PastTheEnd", true, 1100}),
                         [](const auto& info) { return std::string(info.param.Name); });

// At 1024 samples in, half the window is music and half the silence before it: the sine
// (-40 dB) still peaks at its bin, 6 dB lower, since half a Hann window holds half its weight.
TEST(Spectrum, PartWindowAtTheStartIsSilencePaddedAndWeaker) {
  const int bin = 40;
  const MusicSamples samples = Sine(1.0, bin * BinHz, 0.01);
  const double halfWindowMs = 1000.0 * (Spectrum::WindowSize / 2) / MusicSamples::Rate;
  const Picture part = Compute(samples, halfWindowMs);
  const Picture full = Compute(samples, 2 * halfWindowMs);
  EXPECT_EQ(PeakBin(part), bin);
  EXPECT_NEAR(part[bin], LevelByte(-40 + 20 * std::log10(0.5)), 2);
  EXPECT_NEAR(full[bin], LevelByte(-40), 2);
  // 256 samples in: the first half of the waveform row is silence, the second the sine.
  const Picture early = Compute(samples, 1000.0 * 256 / MusicSamples::Rate);
  for (int i = 0; i < Spectrum::Width / 2; ++i) ASSERT_EQ(early[Spectrum::Width + i], 128) << "waveform " << i;
  const size_t last = 255;
  EXPECT_NEAR(early[2 * Spectrum::Width - 1], (0.5 + 0.5 * samples.Mono[last]) * 255, 0.51);
}

TEST(Spectrum, SameTimeSamePicture) {
  const MusicSamples samples = Sine(1.0, 700.0, 0.3);
  EXPECT_EQ(Compute(samples, 333.3), Compute(samples, 333.3));
  EXPECT_NE(Compute(samples, 333.3), Compute(samples, 340.0));
}

TEST(MusicSamples, DecodesTheWholeMusicAsItsMonoMix) {
  const std::string path = soundtest::TempPath("tone.mp3");
  // Stereo: 1000 Hz left, 1500 Hz right at half scale; the mix holds both at a quarter.
  ASSERT_TRUE(soundtest::WriteToneMp3(path, 1.0, 44100, 2, 1000.0));
  MusicSamples samples;
  std::string error;
  ASSERT_EQ(sound::DecodeMusicSamples(path, &samples, &error), sound::Result::Ok) << error;
  EXPECT_NEAR(static_cast<double>(samples.Mono.size()), 44100.0, 441.0);
  // At -12 dB both tones are above the top of the scale; far from them, nothing shows.
  const Picture picture = Compute(samples, 600);
  const int left = static_cast<int>(std::lround(1000.0 / BinHz));
  const int right = static_cast<int>(std::lround(1500.0 / BinHz));
  EXPECT_EQ(picture[left], 255);
  EXPECT_EQ(picture[right], 255);
  for (int bin : {5, 20, 150, 300, 500}) EXPECT_LT(picture[bin], 90) << "bin " << bin;
}

TEST(MusicSamples, MissingAndBadFilesAreRefused) {
  MusicSamples samples;
  samples.Mono.assign(10, 0.5f);
  std::string error;
  EXPECT_EQ(sound::DecodeMusicSamples(soundtest::TempPath("none.mp3"), &samples, &error),
            sound::Result::FileNotFound);
  EXPECT_TRUE(samples.Mono.empty());
  const std::string noise = soundtest::TempPath("noise.mp3");
  ASSERT_TRUE(soundtest::WriteRandomFile(noise, 4096));
  EXPECT_EQ(sound::DecodeMusicSamples(noise, &samples, &error), sound::Result::BadFormat);
  EXPECT_FALSE(error.empty());
}

}  // namespace
