// MP3 fixtures for the sound tests, encoded with libmp3lame at test time.
#include "ToneMp3.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <lame/lame.h>

#include "tests/support/TempFolder.h"

namespace soundtest {

namespace {

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The running test's own temporary folder: made when the test first asks for a path,
// removed with everything in it when the test ends (after its TearDown has closed the
// files). Registered with GoogleTest, which owns it, on first use.
class TestFolder : public testing::EmptyTestEventListener {
 public:
  static std::string Current() {
    static TestFolder* folder = [] {
      auto* made = new TestFolder;
      testing::UnitTest::GetInstance()->listeners().Append(made);
      return made;
    }();
    if (!folder->Folder) folder->Folder = std::make_unique<support::TempFolder>("nocturne-sound");
    return folder->Folder->Path.string();
  }

  void OnTestEnd(const testing::TestInfo&) override { Folder.reset(); }
  void OnTestProgramEnd(const testing::UnitTest&) override { Folder.reset(); }

 private:
  std::unique_ptr<support::TempFolder> Folder;
};

}  // namespace

bool WriteToneMp3(const std::string& path, double seconds, int rate, int channels, double frequency) {
  const int frames = static_cast<int>(seconds * rate);
  constexpr double Amplitude = 0.5 * 32767;
  std::vector<short> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    left[i] = static_cast<short>(Amplitude * std::sin(2 * M_PI * frequency * t));
    right[i] = channels == 2 ? static_cast<short>(Amplitude * std::sin(2 * M_PI * 1.5 * frequency * t)) : left[i];
  }

  lame_t lame = lame_init();
  if (!lame) return false;
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : STEREO);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 7);  // fast; the tests need a clean tone, not the best encoding
  lame_set_bWriteVbrTag(lame, 1);
  std::vector<unsigned char> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200 + 8192);
  bool ok = lame_init_params(lame) >= 0;
  size_t size = 0;
  if (ok) {
    const int encoded = lame_encode_buffer(lame, left.data(), right.data(), frames, mp3.data(),
                                           static_cast<int>(mp3.size()));
    ok = encoded >= 0;
    size = ok ? static_cast<size_t>(encoded) : 0;
  }
  if (ok) {
    const int flushed = lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size() - size));
    ok = flushed >= 0;
    size += ok ? static_cast<size_t>(flushed) : 0;
  }
  if (ok) {
    // The first frame was written as a placeholder for the tag that carries the exact length.
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    ok = tagSize > 0 && tagSize <= size;
    if (ok) std::copy(tag, tag + tagSize, mp3.begin());
  }
  lame_close(lame);
  mp3.resize(size);
  return ok && WriteBytes(path, mp3);
}

bool WriteRandomFile(const std::string& path, size_t bytes) {
  std::mt19937 random(12345);
  std::vector<unsigned char> data(bytes);
  for (auto& b : data) b = static_cast<unsigned char>(random());
  return WriteBytes(path, data);
}

std::string TempPath(const std::string& name) {
  static int counter = 0;
  return TestFolder::Current() + "/" + std::to_string(counter++) + "_" + name;
}

}  // namespace soundtest
