// The MP3 stage: EncodeMp3 runs libmp3lame over a finished signal and writes
// the file through a temporary, and WriteSoundtrack renders and encodes in one
// call. Owns one encoder per call.
#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "content/Music.h"
#include "content/OutputFile.h"

namespace {

// Owns one LAME encoder.
struct LameDeleter {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

std::string Describe(const char* path, const std::string& cause) { return std::string(path) + ": " + cause; }

}  // namespace

bool EncodeMp3(const StereoSignal& signal, const char* mp3Path, std::string& error) {
  if (signal.Left.size() != signal.Right.size()) {
    error = Describe(mp3Path, "left and right channels differ in length");
    return false;
  }
  std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
  if (!lame) {
    error = Describe(mp3Path, "the MP3 encoder could not be created");
    return false;
  }
  lame_set_in_samplerate(lame.get(), SoundtrackSampleRate);
  lame_set_out_samplerate(lame.get(), SoundtrackSampleRate);
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_brate(lame.get(), SoundtrackBitRate);
  lame_set_quality(lame.get(), 3);
  // No ID3 tag: nothing that could carry a date or differ between runs. The
  // info frame stays: it tells decoders the encoder delay and padding, so the
  // decoded audio starts exactly at 0 ms, which the picture's clock relies on.
  lame_set_write_id3tag_automatic(lame.get(), 0);
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) {
    error = Describe(mp3Path, "the MP3 encoder rejected its settings");
    return false;
  }

  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(SoundtrackBitRate * 1000.0 / 8.0 * signal.Frames() / SoundtrackSampleRate * 1.05));
  constexpr int Chunk = 8192;
  std::vector<unsigned char> buffer(Chunk * 5 / 4 + 7200);
  for (std::size_t first = 0; first < signal.Frames(); first += Chunk) {
    const int count = static_cast<int>(std::min<std::size_t>(Chunk, signal.Frames() - first));
    const int produced = lame_encode_buffer_ieee_float(lame.get(), signal.Left.data() + first,
                                                       signal.Right.data() + first, count, buffer.data(),
                                                       static_cast<int>(buffer.size()));
    if (produced < 0) {
      error = Describe(mp3Path, "MP3 encoding failed (code " + std::to_string(produced) + ")");
      return false;
    }
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + produced);
  }
  const int flushed = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (flushed < 0) {
    error = Describe(mp3Path, "MP3 encoding failed while flushing (code " + std::to_string(flushed) + ")");
    return false;
  }
  bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + flushed);

  // LAME left an empty first frame for the info tag; fill it in now.
  unsigned char tag[4096];
  const std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
  if (tagSize > sizeof tag || tagSize > bytes.size()) {
    error = Describe(mp3Path, "the MP3 info frame does not fit");
    return false;
  }
  std::copy(tag, tag + tagSize, bytes.begin());

  return WriteFileThroughTemporary(mp3Path, bytes.data(), bytes.size(), error);
}

bool WriteSoundtrack(const char* mp3Path, std::string& error, Song song) {
  // Probe the destination folder before spending the synthesis time.
  const std::string probe = std::string(mp3Path) + ".partial";
  FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) {
    error = Describe(mp3Path, std::string("cannot open for writing: ") + std::strerror(errno));
    return false;
  }
  std::fclose(file);
  std::remove(probe.c_str());
  return EncodeMp3(RenderSoundtrack(song), mp3Path, error);
}
