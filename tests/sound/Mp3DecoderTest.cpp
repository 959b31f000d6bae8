// Tests of Mp3Decoder on MP3s made at test time: every input format comes out as the same
// 44100 Hz stereo tone, loops and seeks land where they should, and what is not MP3 is refused.
#include "sound/Mp3Decoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "ToneMp3.h"

namespace {

using sound::Mp3Decoder;
using sound::Result;
using soundtest::TempPath;
using soundtest::WriteRandomFile;
using soundtest::WriteToneMp3;

// Every input format is expected at this output rate.
constexpr int Rate = Mp3Decoder::FrameRate;
constexpr double Tone = 440;

// Reads the whole stream (played once) into interleaved stereo frames.
std::vector<int16_t> DecodeAll(Mp3Decoder& decoder) {
  std::vector<int16_t> all;
  std::vector<int16_t> chunk(1024 * 2);
  size_t got = 0;
  while ((got = decoder.Read(chunk.data(), 1024, false)) > 0) all.insert(all.end(), chunk.begin(), chunk.begin() + got * 2);
  return all;
}

// Upward zero crossings of one channel: about the tone's frequency times its length.
int Crossings(const std::vector<int16_t>& stereo, int channel) {
  int crossings = 0;
  // A stride of 2 stays on one channel. Starting at 2 + channel compares each sample with the
  // previous one of the same channel and counts each rise from negative to non-negative.
  for (size_t i = 2 + channel; i < stereo.size(); i += 2) {
    if (stereo[i - 2] < 0 && stereo[i] >= 0) ++crossings;
  }
  return crossings;
}

struct Format {
  int rate;
  int channels;
};

// Lets gtest print a format readably in failure messages.
void PrintTo(const Format& f, std::ostream* out) { *out << f.rate << " Hz, " << f.channels << " channels"; }

class Mp3DecoderFormats : public testing::TestWithParam<Format> {};

TEST_P(Mp3DecoderFormats, DecodesToTheSameToneAt44100HzStereo) {
  const Format format = GetParam();
  const std::string path = TempPath("tone.mp3");
  ASSERT_TRUE(WriteToneMp3(path, 1.0, format.rate, format.channels, Tone));

  Mp3Decoder decoder;
  std::string error;
  ASSERT_EQ(decoder.OpenFile(path, &error), Result::Ok) << error;
  // The tolerance is 441 frames either way. A 22050 Hz or 48000 Hz input must still report about
  // 44100 frames per second.
  EXPECT_NEAR(decoder.LengthFrames(), Rate, Rate / 100) << "one second at the output rate";

  const std::vector<int16_t> pcm = DecodeAll(decoder);
  EXPECT_FALSE(decoder.Failed());
  EXPECT_EQ(static_cast<int64_t>(pcm.size() / 2), decoder.LengthFrames());
  EXPECT_NEAR(Crossings(pcm, 0), Tone, Tone * 0.03) << "left channel";
  // The expectations hold that a stereo tone carries 1.5 x 440 = 660 Hz on the right channel, and
  // that mono input reaches both output channels unchanged. At 3%, the left count must be 440 ±
  // 13.2.
  const double rightTone = format.channels == 2 ? 1.5 * Tone : Tone;
  EXPECT_NEAR(Crossings(pcm, 1), rightTone, rightTone * 0.03) << "right channel";
}

INSTANTIATE_TEST_SUITE_P(Rates, Mp3DecoderFormats,
                         testing::Values(Format{44100, 2}, Format{44100, 1}, Format{48000, 2}, Format{22050, 1}),
                         [](const testing::TestParamInfo<Format>& info) {
                           // Builds test names such as 44100Stereo and 22050Mono.
                           return std::to_string(info.param.rate) + (info.param.channels == 2 ? "Stereo" : "Mono");
                         });

class Mp3DecoderTone : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = TempPath("short.mp3");
    // A quarter-second stereo tone at the output rate, opened before each test; Length is taken
    // from the decoder itself.
    ASSERT_TRUE(WriteToneMp3(path, 0.25, Rate, 2, Tone));
    std::string error;
    ASSERT_EQ(Decoder.OpenFile(path, &error), Result::Ok) << error;
    Length = Decoder.LengthFrames();
    ASSERT_GT(Length, 0);
  }
  Mp3Decoder Decoder;
  int64_t Length = 0;
};

TEST_F(Mp3DecoderTone, LoopingWrapsToTheStartWithoutAGapAndPlayedOnceStopsAtTheEnd) {
  const std::vector<int16_t> once = DecodeAll(Decoder);
  ASSERT_EQ(static_cast<int64_t>(once.size() / 2), Length);
  // A second read after the end must still return 0.
  EXPECT_EQ(Decoder.Read(std::vector<int16_t>(64).data(), 32, false), 0u) << "the end stays the end";

  ASSERT_TRUE(Decoder.Seek(0));
  // Two and a half passes. A looping Read must fill the whole request.
  const size_t frames = static_cast<size_t>(Length) * 5 / 2;
  std::vector<int16_t> looped(frames * 2);
  ASSERT_EQ(Decoder.Read(looped.data(), frames, true), frames) << "a looping stream never runs dry";
  // Each pass decodes the stream anew from its start: the same samples again.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The sample index where the pass starts. The loop bound stops before the half pass at the
    // end, so only the first two passes are compared.
    const size_t start = static_cast<size_t>(pass * Length) * 2;
    int maxDifference = 0;
    for (size_t i = 0; i < once.size() && start + i < looped.size(); ++i) {
      maxDifference = std::max(maxDifference, std::abs(looped[start + i] - once[i]));
    }
    // A difference of up to 2 per sample is allowed between passes.
    EXPECT_LE(maxDifference, 2);
  }
}

TEST_F(Mp3DecoderTone, SeekLandsOnTheFrameAndClampsAtTheEnds) {
  const struct {
    int64_t seekTo;
    int64_t expectLeft;
  } cases[] = {
      {0, Length}, {Length / 2, Length - Length / 2}, {Length, 0}, {Length + 5000, 0}, {-100, Length},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seekTo);
    ASSERT_TRUE(Decoder.Seek(c.seekTo));
    EXPECT_EQ(static_cast<int64_t>(DecodeAll(Decoder).size() / 2), c.expectLeft);
  }
}

// Damaged files still open, and everything that survives the damage decodes.
TEST(Mp3Decoder, DamagedFilesDecodeWhatSurvives) {
  const std::string tone = TempPath("tone.mp3");
  ASSERT_TRUE(WriteToneMp3(tone, 2.0, Rate, 2, Tone));
  std::FILE* file = std::fopen(tone.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Reads at most 1 MiB; resize trims the buffer to the bytes actually read.
  std::vector<unsigned char> good(1 << 20);
  good.resize(std::fread(good.data(), 1, good.size(), file));
  std::fclose(file);
  const size_t middle = good.size() / 2;

  std::vector<unsigned char> cutShort(good.begin(), good.begin() + middle);
  std::vector<unsigned char> junkInside = good;
  uint32_t seed = 99;
  for (size_t i = middle; i < middle + good.size() / 4; ++i) {  // half a second of noise
    // The fixed seed gives the same noise on every run; the top byte of each step is used.
    seed = seed * 1664525u + 1013904223u;
    junkInside[i] = static_cast<unsigned char>(seed >> 24);
  }
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    double minSeconds;
    double maxSeconds;
  } cases[] = {
      {"cut in half", cutShort, 0.9, 1.1},
      {"noise over a quarter of it, in the middle", junkInside, 1.3, 1.85},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mp3Decoder decoder;
    std::string error;
    ASSERT_EQ(decoder.Open(c.bytes, &error), Result::Ok) << error;
    const double seconds = static_cast<double>(DecodeAll(decoder).size() / 2) / Rate;
    // Damage is not a failure: Failed stays false while the surviving audio decodes.
    EXPECT_FALSE(decoder.Failed());
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
  }
}

// Files that must be refused with a reason, never decoded as noise or crash the decoder.
TEST(Mp3Decoder, RefusesWhatIsNotMp3WithAReason) {
  const std::string tone = TempPath("tone.mp3");
  ASSERT_TRUE(WriteToneMp3(tone, 0.5, Rate, 2, Tone));
  std::FILE* file = std::fopen(tone.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<unsigned char> toneBytes(1 << 20);
  toneBytes.resize(std::fread(toneBytes.data(), 1, toneBytes.size(), file));
  std::fclose(file);

  std::vector<unsigned char> text(4000, 'x');
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", text},
      {"only the tag frame, no audio", std::vector<unsigned char>(toneBytes.begin(), toneBytes.begin() + 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mp3Decoder decoder;
    std::string error;
    EXPECT_EQ(decoder.Open(c.bytes, &error), Result::BadFormat);
    EXPECT_FALSE(error.empty());
    int16_t out[64];
    // Reads with looping on, and must still return 0 for a refused stream rather than looping over
    // nothing.
    EXPECT_EQ(decoder.Read(out, 32, true), 0u) << "a refused stream decodes nothing, even looping";
  }

  // Random bytes of a small and a large size must both be refused.
  for (size_t size : {size_t{3000}, size_t{200000}}) {
    SCOPED_TRACE(size);
    const std::string path = TempPath("random.mp3");
    ASSERT_TRUE(WriteRandomFile(path, size));
    Mp3Decoder decoder;
    std::string error;
    EXPECT_EQ(decoder.OpenFile(path, &error), Result::BadFormat);
    EXPECT_FALSE(error.empty());
  }

  Mp3Decoder decoder;
  std::string error;
  EXPECT_EQ(decoder.OpenFile(TempPath("missing.mp3"), &error), Result::FileNotFound);
  // The error text for a missing file must be exactly this.
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
