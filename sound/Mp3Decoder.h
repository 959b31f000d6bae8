// Mp3Decoder: streams an MP3 held in memory through libmpg123 as 44100 Hz stereo
// 16-bit frames, looping on request. Owns the compressed bytes and the mpg123 handle.
// Called by StreamMusic's audio callback, and by tools that need the music's PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

#include "sound/Result.h"

struct mpg123_handle_struct;

namespace sound {

class Mp3Decoder {
 public:
  // Every stream comes out in this one format, whatever its own rate and channel count,
  // so the audio device is opened once and never reconfigured.
  static constexpr int FrameRate = 44100;
  static constexpr int Channels = 2;

  Mp3Decoder() = default;
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Reads the whole file and opens it: FileNotFound or BadFormat with the cause in `error`.
  Result OpenFile(const std::string& path, std::string* error);
  // Opens an MP3 already in memory; BadFormat with the cause in `error` when no frame decodes.
  Result Open(std::vector<unsigned char> bytes, std::string* error);

  // Decodes up to `frames` interleaved stereo frames into `out`. With `loop` the stream
  // wraps to its start at the end. Returns the frames written: fewer than asked only at
  // the end of a stream played once, or after a decode error (then Failed() is true).
  size_t Read(int16_t* out, size_t frames, bool loop);
  // Moves the read point to `frame` (clamped to the stream's end); false on failure.
  bool Seek(int64_t frame);
  int64_t LengthFrames() const { return Length; }  // whole stream, in output frames
  bool Failed() const { return DecodeFailed; }

 private:
  // mpg123's reader callbacks over Bytes (POSIX read and lseek behaviour).
  static ssize_t ReadBytes(void* self, void* buffer, size_t count);
  static off_t SeekBytes(void* self, off_t offset, int whence);
  void CloseHandle();

  std::vector<unsigned char> Bytes;  // the compressed file; mpg123 reads it through ReadBytes
  size_t ReadOffset = 0;
  mpg123_handle_struct* Handle = nullptr;
  int64_t Length = 0;
  bool DecodeFailed = false;
};

}  // namespace sound
