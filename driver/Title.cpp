// The title line (see Title.h).
#include "driver/Title.h"

#include <cstdio>

int PatternOf(uint32_t position) {
  // The float nearest 1/7500 (bits 0x390BCF65, printed 0.000133333), a hair above it, so
  // that every whole position truncates to position / 7500 and pattern boundaries land
  // exactly on multiples of 7500. Spelled in hex: the decimal literal 0.000133333f is a
  // different float, just below 1/7500, which would show 7500 as pattern 0.
  constexpr float PatternScale = 0x1.179ecap-13f;
  return static_cast<int>(static_cast<float>(position) * PatternScale);
}

double AverageFps(uint32_t frames, uint32_t elapsedMs) {
  if (elapsedMs == 0) return 0.0;
  return frames * 1000.0 / elapsedMs;
}

void FormatTitle(const TitleStats& stats, const char* name, TitleTime time, bool paused, char* text, size_t size) {
  const uint32_t seconds = stats.Position / 1000;
  char clock[32];
  if (time == TitleTime::Seconds) {
    std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
  } else {
    std::snprintf(clock, sizeof clock, "%02d:%02d.%03d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60),
                  static_cast<int>(stats.Position % 1000));
  }
  char row[32] = "";
  if (stats.Row >= 0) std::snprintf(row, sizeof row, ", ROW %lld", static_cast<long long>(stats.Row));
  const bool marked = time == TitleTime::Milliseconds && paused;
  std::snprintf(text, size, "%s :: %3.2f FPS, PATTERN %d, TIME %s%s, POLYCOUNT %d%s", name,
                AverageFps(stats.Frames, stats.ElapsedMs), PatternOf(stats.Position), clock, row, stats.PolyCount,
                marked ? " [PAUSED]" : "");
}
