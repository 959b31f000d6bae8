// The window's title: the production's name and the statistics of the frames shown, one
// line, formatted without allocating. The session rewrites it at most every
// TitleIntervalMs, and at once when a key changed what it shows.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t TitleIntervalMs = 100;  // the title is rewritten at most this often

// Everything shown in one title line.
struct TitleStats {
  uint32_t Frames = 0;     // frames completed since playback began (not counting this one)
  uint32_t ElapsedMs = 0;  // wall-clock time since playback began
  uint32_t Position = 0;   // timeline time
  int PolyCount = 0;       // what the Script reported for this frame
  int64_t Row = -1;        // the tempo grid's row at Position; below 0: no tempo, not shown
};

// How the time reads: whole seconds ("TIME 01:02", the demo), or to the millisecond with
// a pause mark ("TIME 01:02.345 [PAUSED]", the player, where an author seeks).
enum class TitleTime { Seconds, Milliseconds };

// The pattern (7500 ms) the timeline time lies in, computed with the single-precision
// reciprocal the production was timed with.
int PatternOf(uint32_t position);

// Average frames per second since playback began; 0 when no wall-clock time has passed yet
// (a division by zero would print "inf" or "nan" in the title).
double AverageFps(uint32_t frames, uint32_t elapsedMs);

// Writes "<name> :: <fps> FPS, PATTERN <p>, TIME <mm>:<ss>, POLYCOUNT <n>" into text, with
// ".<ms>" after the seconds and " [PAUSED]" at the end in the Milliseconds form, and
// ", ROW <r>" after the time when there is a row (always zero-terminated, truncated to
// size). Allocates nothing.
void FormatTitle(const TitleStats& stats, const char* name, TitleTime time, bool paused, char* text, size_t size);
