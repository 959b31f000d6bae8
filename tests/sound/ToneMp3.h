// Test fixtures for the sound layer: MP3 files made at test time with libmp3lame, so no
// test depends on music from elsewhere. Used by the tests in tests/sound/.
#pragma once

#include <string>

namespace soundtest {

// Writes `seconds` of a sine tone as an MP3 at `rate` Hz. Stereo files carry `frequency` on
// the left and 1.5 x `frequency` on the right, so a swapped or duplicated channel shows; mono
// files carry `frequency`. The LAME tag gives decoders the exact length. False on failure.
bool WriteToneMp3(const std::string& path, double seconds, int rate, int channels, double frequency);

// Writes `bytes` pseudo-random bytes (fixed seed): a file that is not MP3.
bool WriteRandomFile(const std::string& path, size_t bytes);

// A fresh path in a temporary folder of the running test's own, which is removed with
// everything in it when the test ends.
std::string TempPath(const std::string& name);

}  // namespace soundtest
