// CaptureRange: which stretch of the timeline a capture covers, at what frame rate, and the
// frame and music times that follow from it; parsed from demo-capture's command line.
// Used by demo-capture, bench-capture and the capture tests. Pure arithmetic, no GL.
#pragma once

#include <cstdint>
#include <string>

#include "timeline/ProductionTable.h"

struct CaptureRange {
  static constexpr int DefaultFps = 60;
  static constexpr int MaxFps = 240;

  int32_t From = 0;                                         // timeline ms of the first frame
  int32_t To = ProductionEndMs;                             // timeline ms where the video ends
  int Fps = DefaultFps;

  // Frames needed to cover [From, To): the last frame starts before To.
  int64_t FrameCount() const;
  // Timeline time of frame `index`: From + index x 1000 / Fps, rounded down to the
  // millisecond, computed from the index alone so that no error accumulates.
  int32_t FrameTime(int64_t index) const;
  // Length of the video in seconds (FrameCount / Fps): the audio track is cut to it too.
  double DurationSeconds() const;
  // Where in the music the audio track starts, in seconds. See CaptureRange.cpp for why
  // this is the timeline time itself and not the music position the demo plays beside it.
  double MusicStartSeconds() const;
};

struct CaptureOptions {
  std::string OutPath;
  std::string ProductionFile;  // empty: the built-in production
  CaptureRange Range;
  bool ToGiven = false;        // without --to the capture runs to the production's end
  bool Help = false;
};

// Parses "--out FILE [--fps N] [--from MS] [--to MS] [--production FILE]" (also "--help").
// On a fault returns false with a one-line reason in `error` (no "demo-capture:" prefix).
bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error);

// Fits the range to a production ending at `end` ms: --to defaults to it, and both times
// must lie within it, --to after --from. False with a one-line reason otherwise.
bool FitCaptureRange(CaptureOptions& options, int32_t end, std::string& error);

constexpr const char* CaptureUsage =
    "usage: demo-capture --out FILE.mp4 [--fps N] [--from MS] [--to MS] [--production FILE]\n"
    "  renders the production offscreen and encodes it with its music through ffmpeg;\n"
    "  run it from the folder that holds data/. Defaults: --fps 60 --from 0 --to the\n"
    "  production's end (221250 for the built-in production).\n";
