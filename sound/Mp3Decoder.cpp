// Mp3Decoder: libmpg123 over an MP3 held in memory. Holding the compressed file in memory
// (a few MB for minutes of music) keeps file reads out of the audio thread while the
// decoding itself still streams, a buffer at a time.
#include "sound/Mp3Decoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <mpg123.h>

namespace sound {

namespace {

constexpr size_t FrameBytes = Mp3Decoder::Channels * sizeof(int16_t);
// mpg123_read may hand back no audio a few times in a row (a format change, a skipped
// broken frame); this many in a row without progress means the stream is stuck.
constexpr int MaxReadsWithoutAudio = 64;

}  // namespace

Mp3Decoder::~Mp3Decoder() { CloseHandle(); }

void Mp3Decoder::CloseHandle() {
  if (Handle) {
    mpg123_close(Handle);
    mpg123_delete(Handle);
    Handle = nullptr;
  }
}

Result Mp3Decoder::OpenFile(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = std::strerror(errno);
    return Result::FileNotFound;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[64 * 1024];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool readFailed = std::ferror(file) != 0;
  const int readErrno = errno;
  std::fclose(file);
  if (readFailed) {
    *error = std::string("read failed: ") + std::strerror(readErrno);
    return Result::FileNotFound;
  }
  return Open(std::move(bytes), error);
}

Result Mp3Decoder::Open(std::vector<unsigned char> bytes, std::string* error) {
  CloseHandle();
  Bytes = std::move(bytes);
  ReadOffset = 0;
  Length = 0;
  DecodeFailed = false;
  if (Bytes.empty()) {
    *error = "the file is empty";
    return Result::BadFormat;
  }

  int code = MPG123_OK;
  Handle = mpg123_new(nullptr, &code);
  if (!Handle) {
    *error = mpg123_plain_strerror(code);
    return Result::BadFormat;
  }
  // We report problems ourselves, naming the file; mpg123 would print to stderr.
  mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Allowing only 44100 Hz stereo makes mpg123 duplicate mono and resample other rates.
  mpg123_format_none(Handle);
  mpg123_format(Handle, FrameRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_replace_reader_handle(Handle, &Mp3Decoder::ReadBytes, &Mp3Decoder::SeekBytes, nullptr) != MPG123_OK ||
      mpg123_open_handle(Handle, this) != MPG123_OK ||
      mpg123_getformat(Handle, &rate, &channels, &encoding) != MPG123_OK) {
    *error = mpg123_strerror(Handle);
    CloseHandle();
    return Result::BadFormat;
  }
  // The start was found within mpg123's usual search limit, so this is MPEG audio, not
  // noise that happens to look like a header. From here on a damaged stretch is searched
  // past however long it is, so the music after it still plays (the damaged stretch drops
  // out rather than silencing the rest of the track).
  mpg123_param(Handle, MPG123_RESYNC_LIMIT, -1, 0);
  // Walking every frame header gives the exact length and a seek index; it is quick
  // because the file is in memory.
  if (mpg123_scan(Handle) != MPG123_OK) {
    *error = mpg123_strerror(Handle);
    CloseHandle();
    return Result::BadFormat;
  }
  const off_t length = mpg123_length(Handle);
  if (length <= 0) {
    *error = "no audio frames";
    CloseHandle();
    return Result::BadFormat;
  }
  Length = length;

  // A header that parses is not yet audio: decode a first buffer before accepting it.
  int16_t probe[1152 * Channels];
  const size_t probed = Read(probe, 1152, false);
  if (probed == 0 || DecodeFailed || !Seek(0)) {
    *error = DecodeFailed ? mpg123_strerror(Handle) : "no audio frames";
    CloseHandle();
    Length = 0;
    DecodeFailed = false;
    return Result::BadFormat;
  }
  return Result::Ok;
}

size_t Mp3Decoder::Read(int16_t* out, size_t frames, bool loop) {
  if (!Handle || DecodeFailed) return 0;
  size_t written = 0;
  int readsWithoutAudio = 0;
  while (written < frames) {
    size_t doneBytes = 0;
    const int code = mpg123_read(Handle, reinterpret_cast<unsigned char*>(out + written * Channels),
                                 (frames - written) * FrameBytes, &doneBytes);
    const size_t got = doneBytes / FrameBytes;
    written += got;
    readsWithoutAudio = got > 0 ? 0 : readsWithoutAudio + 1;
    if (readsWithoutAudio > MaxReadsWithoutAudio) {
      DecodeFailed = true;
      break;
    }
    if (code == MPG123_OK || code == MPG123_NEW_FORMAT) continue;
    if (code == MPG123_DONE) {
      if (!loop) break;
      if (mpg123_seek(Handle, 0, SEEK_SET) < 0) {
        DecodeFailed = true;
        break;
      }
      continue;
    }
    DecodeFailed = true;
    break;
  }
  return written;
}

bool Mp3Decoder::Seek(int64_t frame) {
  if (!Handle) return false;
  if (frame < 0) frame = 0;
  if (frame > Length) frame = Length;
  if (mpg123_seek(Handle, static_cast<off_t>(frame), SEEK_SET) < 0) return false;
  DecodeFailed = false;
  return true;
}

ssize_t Mp3Decoder::ReadBytes(void* self, void* buffer, size_t count) {
  auto* decoder = static_cast<Mp3Decoder*>(self);
  const size_t left = decoder->Bytes.size() - decoder->ReadOffset;
  if (count > left) count = left;
  std::memcpy(buffer, decoder->Bytes.data() + decoder->ReadOffset, count);
  decoder->ReadOffset += count;
  return static_cast<ssize_t>(count);
}

off_t Mp3Decoder::SeekBytes(void* self, off_t offset, int whence) {
  auto* decoder = static_cast<Mp3Decoder*>(self);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(decoder->ReadOffset);
  else if (whence == SEEK_END) base = static_cast<off_t>(decoder->Bytes.size());
  else if (whence != SEEK_SET) return -1;
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(decoder->Bytes.size())) {
    errno = EINVAL;
    return -1;
  }
  decoder->ReadOffset = static_cast<size_t>(target);
  return target;
}

}  // namespace sound
