// The frame loop and the title statistics (see FrameLoop.h). Nothing here allocates,
// opens files or prints: the loop only reads the clocks, renders, swaps and pumps.
#include "driver/FrameLoop.h"

#include <cstdio>

#include "platform/GLWindow.h"
#include "production/Production.h"
#include "sound/Music.h"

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

void FormatTitle(const TitleStats& stats, char* text, size_t size) {
  const uint32_t seconds = stats.Position / 1000;
  std::snprintf(text, size, "%s :: %3.2f FPS, PATTERN %d, TIME %02d:%02d, POLYCOUNT %d", ProductionName,
                AverageFps(stats.Frames, stats.ElapsedMs), PatternOf(stats.Position), static_cast<int>(seconds / 60),
                static_cast<int>(seconds % 60), stats.Polycount);
}

void FormatPlayerTitle(const TitleStats& stats, const char* name, bool paused, char* text, size_t size) {
  const uint32_t seconds = stats.Position / 1000;
  std::snprintf(text, size, "%s :: %3.2f FPS, PATTERN %d, TIME %02d:%02d.%03d, POLYCOUNT %d%s", name,
                AverageFps(stats.Frames, stats.ElapsedMs), PatternOf(stats.Position), static_cast<int>(seconds / 60),
                static_cast<int>(seconds % 60), static_cast<int>(stats.Position % 1000), stats.Polycount,
                paused ? " [PAUSED]" : "");
}

LoopResult RunFrameLoop(GLWindow& window, sound::Music& music, Production& production) {
  Platform& clock = window.Host();  // the wall clock: frame rate and title throttle only
  LoopResult result;
  const uint32_t startTime = clock.Ticks();
  uint32_t lastTitleTime = clock.Ticks();
  uint32_t frames = 0;
  bool done = false;

  // A quit requested while loading stays pending: honour it before showing anything.
  if (!window.PumpMessages()) return result;

  result.How = LoopResult::End::Quit;
  char title[256];
  for (;;) {
    if (done) {
      result.How = LoopResult::End::ReachedEnd;
      break;
    }
    const uint32_t position = music.PositionMs() + ClockLeadMs;
    const uint32_t elapsed = clock.Ticks() - startTime;
    // The frame at or past the end is still rendered and shown; the loop ends before the next.
    done = position >= ProductionEndMs;
    const int polycount = production.Render(static_cast<int>(position));
    // Unsigned difference: correct across a wrap of the millisecond counter.
    if (clock.Ticks() - lastTitleTime >= TitleIntervalMs) {
      FormatTitle(TitleStats{frames, elapsed, position, polycount}, title, sizeof title);
      window.SetTitle(title);
      lastTitleTime = clock.Ticks();
    }
    ++frames;
    window.Swap();
    result.Frames = frames;
    result.LastPosition = position;
    if (!window.PumpMessages()) break;
  }
  return result;
}
