// Test fixtures for the sound layer: MP3 files made at test time with libmp3lame from PCM the
// tests make, so no test depends on music from elsewhere, and each test's own temporary folder.
// Used by the tests in tests/sound/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

// Uncompressed sound as the tests make it, one vector per channel (right unused when mono).
struct Pcm {
  int rate = 44100;
  int channels = 2;
  std::vector<int16_t> left;
  std::vector<int16_t> right;
};

// `seconds` of a sine tone at `rate` Hz. Stereo carries `frequency` on the left and
// 1.5 x `frequency` on the right, so a swapped or duplicated channel shows; mono carries `frequency`.
Pcm TonePcm(double seconds, int rate, int channels, double frequency);
// `seconds` of white noise at 44100 Hz stereo from a fixed seed. No stretch of it looks like
// another, so a piece of decoded output tells where in the music it comes from.
Pcm NoisePcm(double seconds, uint32_t seed);

// Encodes `pcm` as an MP3 at 128 kbit/s; the LAME tag gives decoders the exact length, so the
// decoded frame k is the PCM's frame k. False on failure.
bool WriteMp3(const std::string& path, const Pcm& pcm);
bool WriteToneMp3(const std::string& path, double seconds, int rate, int channels, double frequency);

// Writes `bytes` pseudo-random bytes (fixed seed): a file that is not MP3.
bool WriteRandomFile(const std::string& path, size_t bytes);

// A fresh path in the running test's own temporary folder, which is made on first use and
// removed with everything in it when the test ends.
std::string TempPath(const std::string& name);

}  // namespace soundtest
