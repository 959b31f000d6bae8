// MP3 fixtures for the sound tests, encoded with libmp3lame at test time, and the per-test
// temporary folders they are written into.
#include "ToneMp3.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>
#include <lame/lame.h>

#include "tests/support/TempFolder.h"

namespace soundtest {

namespace {

// True only when every byte was written and fclose also succeeded, since buffered data can still
// fail to reach the file when it is closed.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The running test's folder; empty until TempPath first needs it.
std::string& TestFolder() {
  // Shared by TempPath, which fills it on first use, and by RemoveTestFolder, which empties it at
  // each test's end, so each test's first TempPath call makes a new folder.
  static std::string folder;
  return folder;
}

// Removes the test's folder when the test ends, whether it passed or not.
class RemoveTestFolder : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    if (TestFolder().empty()) return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing inside gtest's listener; the
    // folder is forgotten either way.
    std::filesystem::remove_all(TestFolder(), ignored);
    TestFolder().clear();
  }
};

// Runs during static initialisation, before any test starts, so the listener sees the end of every
// test in the program.
const bool Registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new RemoveTestFolder);  // owned by gtest
  return true;
}();

}  // namespace

Pcm TonePcm(double seconds, int rate, int channels, double frequency) {
  // Truncated: 1.0 s at 44100 Hz gives 44100 frames.
  const int frames = static_cast<int>(seconds * rate);
  // Half of full scale: a peak of 16383.5, truncated on each cast to int16_t.
  constexpr double Amplitude = 0.5 * 32767;
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  pcm.left.resize(frames);
  pcm.right.resize(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    pcm.left[i] = static_cast<int16_t>(Amplitude * std::sin(2 * M_PI * frequency * t));
    // The right channel sits at 1.5 times the frequency, e.g. 1000 Hz left and 1500 Hz right; mono
    // copies the left sample.
    pcm.right[i] =
        channels == 2 ? static_cast<int16_t>(Amplitude * std::sin(2 * M_PI * 1.5 * frequency * t)) : pcm.left[i];
  }
  return pcm;
}

// The fixed seed gives the same noise on every run; rate and channels keep Pcm's defaults, and
// left and right take alternate draws from one generator, so the two channels differ.
Pcm NoisePcm(double seconds, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(-8000, 8000);
  Pcm pcm;
  const size_t frames = static_cast<size_t>(seconds * pcm.rate);
  pcm.left.resize(frames);
  pcm.right.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    pcm.left[i] = static_cast<int16_t>(sample(random));
    pcm.right[i] = static_cast<int16_t>(sample(random));
  }
  return pcm;
}

bool WriteMp3(const std::string& path, const Pcm& pcm) {
  const int frames = static_cast<int>(pcm.left.size());
  lame_t lame = lame_init();
  if (!lame) return false;
  lame_set_in_samplerate(lame, pcm.rate);
  lame_set_out_samplerate(lame, pcm.rate);
  lame_set_num_channels(lame, pcm.channels);
  lame_set_mode(lame, pcm.channels == 1 ? MONO : STEREO);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 7);  // fast; the tests need recognisable sound, not the best encoding
  lame_set_bWriteVbrTag(lame, 1);
  // Room for 1.25 bytes per frame plus 7200, LAME's worst case for encoding, and 8192 more for the
  // flush; 44100 frames give 55125 + 7200 + 8192 = 70517 bytes.
  std::vector<unsigned char> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200 + 8192);
  bool ok = lame_init_params(lame) >= 0;
  size_t size = 0;
  if (ok) {
    // lame_encode_buffer takes non-const pointers but only reads them.
    auto* left = const_cast<short*>(pcm.left.data());
    // A mono file passes the left samples for both pointers.
    auto* right = const_cast<short*>(pcm.channels == 2 ? pcm.right.data() : pcm.left.data());
    // The result is the count of bytes written, or a negative error code.
    const int encoded = lame_encode_buffer(lame, left, right, frames, mp3.data(), static_cast<int>(mp3.size()));
    ok = encoded >= 0;
    size = ok ? static_cast<size_t>(encoded) : 0;
  }
  if (ok) {
    // The flush emits the frames LAME still holds, written after the bytes already encoded and
    // limited to the space left.
    const int flushed = lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size() - size));
    ok = flushed >= 0;
    size += ok ? static_cast<size_t>(flushed) : 0;
  }
  if (ok) {
    // The first frame was written as a placeholder for the tag that carries the exact length.
    unsigned char tag[2880];
    // bWriteVbrTag reserved the first frame, and the tag's bytes replace it; tagSize <= size keeps
    // the copy within the bytes actually produced.
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    ok = tagSize > 0 && tagSize <= size;
    if (ok) std::copy(tag, tag + tagSize, mp3.begin());
  }
  // Closed on every path, success or failure, before the buffer is trimmed.
  lame_close(lame);
  // Trimmed to the bytes LAME produced; when ok is false nothing is written.
  mp3.resize(size);
  return ok && WriteBytes(path, mp3);
}

bool WriteToneMp3(const std::string& path, double seconds, int rate, int channels, double frequency) {
  return WriteMp3(path, TonePcm(seconds, rate, channels, frequency));
}

bool WriteRandomFile(const std::string& path, size_t bytes) {
  // The fixed seed gives identical bytes on every run; each byte keeps the low 8 bits of a 32-bit
  // draw.
  std::mt19937 random(12345);
  std::vector<unsigned char> data(bytes);
  for (auto& b : data) b = static_cast<unsigned char>(random());
  return WriteBytes(path, data);
}

std::string TempPath(const std::string& name) {
  // Never reset, so names stay distinct across tests and within a folder, e.g. "0_tone.mp3" and
  // then "1_noise.mp3".
  static int counter = 0;
  std::string& folder = TestFolder();
  if (folder.empty()) {
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's writable buffer.
    std::string pattern = testing::TempDir() + "nocturne-sound-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
      // ADD_FAILURE has already failed the test; the path returned lies under a folder that was
      // never made.
      return testing::TempDir() + "nocturne-sound-unmade/" + name;
    }
    folder = pattern;
  }
  // A path such as TempDir + "nocturne-sound-ab12Cd/3_noise.mp3".
  return folder + "/" + std::to_string(counter++) + "_" + name;
}

}  // namespace soundtest
