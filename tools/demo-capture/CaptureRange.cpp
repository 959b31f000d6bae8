// CaptureRange: frame schedule, music offset and command-line parsing of a capture.
#include "tools/demo-capture/CaptureRange.h"

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <utility>

int64_t CaptureRange::FrameCount() const {
  const int64_t span = static_cast<int64_t>(To) - From;
  if (span <= 0 || Fps <= 0) return 0;
  // ceil(span x Fps / 1000) in integers: a partial frame interval at the end still gets a frame.
  return (span * Fps + 999) / 1000;
}

int32_t CaptureRange::FrameTime(int64_t index) const {
  return static_cast<int32_t>(From + index * 1000 / Fps);
}

double CaptureRange::DurationSeconds() const { return static_cast<double>(FrameCount()) / Fps; }

// The demo shows timeline time T while the music plays at T - 50 ms (the lead). That
// lead is not part of the timeline: the cuts and fades sit on the music's own grid (the
// 7500 ms patterns start at music positions 0, 7500, ...), and the lead only lets a frame
// drawn now reach the screen, through the buffer swaps and the display, at about the
// moment its music is heard. A video file has no such path: its player shows each frame
// at its own time stamp, in step with the audio. So the capture puts music position T
// beside the picture of timeline time T, which is what the demo's viewer sees and hears
// once the display has caught up: a cut at a given millisecond of the timeline is heard at
// the same moment of the video.
double CaptureRange::MusicStartSeconds() const { return From / 1000.0; }

namespace {

// Strict decimal integer in [low, high].
bool ParseInteger(const char* text, long long low, long long high, long long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && value >= low && value <= high;
}

}  // namespace

bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      options.Help = true;
      return true;
    }
    if (argument != "--out" && argument != "--fps" && argument != "--from" && argument != "--to" &&
        argument != "--production") {
      error = "unknown argument \"" + argument + "\"";
      return false;
    }
    if (i + 1 >= argc) {
      error = argument + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    long long number = 0;
    if (argument == "--out") {
      if (value[0] == '\0') {
        error = "--out needs a file name";
        return false;
      }
      options.OutPath = value;
    } else if (argument == "--production") {
      options.ProductionFile = value;
    } else if (argument == "--fps") {
      if (!ParseInteger(value, 1, CaptureRange::MaxFps, number)) {
        error = "--fps \"" + std::string(value) + "\" is not a frame rate from 1 to " +
                std::to_string(CaptureRange::MaxFps);
        return false;
      }
      options.Range.Fps = static_cast<int>(number);
    } else if (!ParseInteger(value, 0, INT32_MAX, number)) {
      error = argument + " \"" + std::string(value) + "\" is not a timeline time in ms";
      return false;
    } else if (argument == "--from") {
      options.Range.From = static_cast<int32_t>(number);
    } else {
      options.Range.To = static_cast<int32_t>(number);
      options.ToGiven = true;
    }
  }
  if (options.OutPath.empty()) {
    error = "no output file given (--out FILE.mp4)";
    return false;
  }
  return true;
}

bool FitCaptureRange(CaptureOptions& options, int32_t end, std::string& error) {
  if (!options.ToGiven) options.Range.To = end;
  for (const auto& [name, time] : {std::pair<const char*, int32_t>{"--from", options.Range.From},
                                   std::pair<const char*, int32_t>{"--to", options.Range.To}}) {
    if (time > end) {
      error = std::string(name) + " \"" + std::to_string(time) + "\" is not a timeline time from 0 to " +
              std::to_string(end) + " ms (the production's end)";
      return false;
    }
  }
  if (options.Range.To <= options.Range.From) {
    error = "--to (" + std::to_string(options.Range.To) + " ms) must lie after --from (" +
            std::to_string(options.Range.From) + " ms)";
    return false;
  }
  return true;
}
