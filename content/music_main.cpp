// make-music: writes a soundtrack as an MP3, the built-in production's or,
// with --example, the example production's.
//   make-music [--levels] [--example] OUTPUT.mp3
// Prints one progress line; --levels adds a loudness table (RMS and peak every
// 7.5 s pattern) to check the sections by ear's proxy. Uses Music.h.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/Music.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: make-music [--levels] [--example] OUTPUT.mp3\n");
  return 2;
}

// The name the table gives each 7.5 s pattern, after the picture's sections.
const char* SectionName(Song song, double start) {
  if (song == Song::Example) {
    if (start < 7.5) return "intro";
    if (start < 30.0) return "groove";  // the break is the last bar before 30 s
    if (start < 60.0) return "drop";     // the outro from 56.25 s
    return "decay";
  }
  if (start < 15.0) return "intro";
  if (start < 30.0) return "credits";
  if (start >= 221.25) return "decay";
  if (start >= 210.0) return "finale";
  if (start >= 180.0) return "half-time";
  return "main";
}

}  // namespace

int main(int argc, char** argv) {
  bool levels = false;
  Song song = Song::Nocturne;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--levels") == 0) {
      levels = true;
    } else if (std::strcmp(argv[i], "--example") == 0) {
      song = Song::Example;
    } else if (argv[i][0] == '-' || output) {
      return Usage();
    } else {
      output = argv[i];
    }
  }
  if (!output) return Usage();

  const auto begin = std::chrono::steady_clock::now();
  const StereoSignal signal = RenderSoundtrack(song);
  const auto rendered = std::chrono::steady_clock::now();
  std::string error;
  if (!EncodeMp3(signal, output, error)) {
    std::fprintf(stderr, "make-music: %s\n", error.c_str());
    return 1;
  }
  const auto encoded = std::chrono::steady_clock::now();
  auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };

  if (levels) {
    std::printf("  start    end  section     rms dBFS  peak dBFS\n");
    for (const LevelWindow& w : MeasureLevels(signal, 7.5)) {
      const double end = std::min(w.Start + 7.5, SongLength(song));
      std::printf("%7.2f %6.2f  %-10s  %8.1f  %9.1f\n", w.Start, end, SectionName(song, w.Start), w.RmsDecibels,
                  w.PeakDecibels);
    }
  }
  std::FILE* file = std::fopen(output, "rb");
  long bytes = -1;
  if (file) {
    std::fseek(file, 0, SEEK_END);
    bytes = std::ftell(file);
    std::fclose(file);
  }
  std::printf("make-music: wrote %s (%.2f s, %d Hz stereo, %d kbit/s, %ld bytes, peak %.2f dBFS) "
              "in %.1f s (synthesis %.1f s, encoding %.1f s)\n",
              output, static_cast<double>(signal.Frames()) / SoundtrackSampleRate, SoundtrackSampleRate,
              SoundtrackBitRate, bytes, PeakDecibels(signal), seconds(begin, encoded), seconds(begin, rendered),
              seconds(rendered, encoded));
  return 0;
}
