// Test helper: whole-file MP3 decoding through libmpg123 (float output, gapless
// trimming on, so the encoder delay is removed as a player removes it).
#include "DecodeMp3.h"

#include <mpg123.h>

#include <memory>
#include <vector>

namespace {
// Closes the stream before freeing the handle, so each early return below releases both through
// the unique_ptr.
struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
}  // namespace

bool DecodeMp3File(const std::string& path, DecodedMp3& out, std::string& error) {
  int status = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &status));
  if (!handle) {
    error = "mpg123_new failed";
    return false;
  }
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  // Clearing every format and then allowing only float 32 at 44100 Hz leaves that the one output
  // encoding, so each sample read below is a float.
  mpg123_format_none(handle.get());
  mpg123_format(handle.get(), 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) {
    error = path + ": " + mpg123_strerror(handle.get());
    return false;
  }
  int encoding = 0;
  if (mpg123_getformat(handle.get(), &out.Rate, &out.Channels, &encoding) != MPG123_OK) {
    error = path + ": " + mpg123_strerror(handle.get());
    return false;
  }
  // One read fills at most 16384 floats (64 KiB), for example 8192 stereo frames.
  std::vector<float> block(16384);
  for (;;) {
    size_t bytes = 0;
    status = mpg123_read(handle.get(), reinterpret_cast<unsigned char*>(block.data()), block.size() * sizeof(float),
                         &bytes);
    const size_t samples = bytes / sizeof(float);
    // Samples come interleaved; stereo steps in pairs of left and right, while mono steps by one
    // and copies each sample to both sides.
    for (size_t i = 0; i < samples; i += static_cast<size_t>(out.Channels)) {
      out.Signal.Left.push_back(block[i]);
      out.Signal.Right.push_back(out.Channels == 2 ? block[i + 1] : block[i]);
    }
    // The last read's samples are stored above before DONE returns.
    if (status == MPG123_DONE) return true;
    if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
      error = path + ": " + mpg123_strerror(handle.get());
      return false;
    }
  }
}
