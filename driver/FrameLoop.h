// The demo's frame loop and its title statistics. The loop is portable: the window (over
// its platform, whose millisecond ticks only measure), the music (the only clock) and the
// production come in as interfaces, so a test can drive it with a scripted platform and
// scripted positions. DemoDriver runs it once per run.
#pragma once

#include <cstddef>
#include <cstdint>

class GLWindow;
class Production;
namespace sound {
class Music;
}

constexpr uint32_t ClockLeadMs = 50;                // added to the music position: the timeline time
constexpr uint32_t ProductionEndMs = 221250;        // 29.5 patterns; the frame reaching it is the last
constexpr uint32_t TitleIntervalMs = 100;           // the title is rewritten at most this often
constexpr const char* ProductionName = "NOCTURNE";  // window title and statistics prefix

// Everything shown in one title line.
struct TitleStats {
  uint32_t Frames = 0;     // frames completed since playback began (not counting this one)
  uint32_t ElapsedMs = 0;  // wall-clock time since playback began
  uint32_t Position = 0;   // timeline time (music position + lead)
  int Polycount = 0;       // what the production reported for this frame
};

// The pattern (7500 ms) the timeline time lies in, computed with the single-precision
// reciprocal the production was timed with.
int PatternOf(uint32_t position);

// Average frames per second since playback began; 0 when no wall-clock time has passed yet
// (a division by zero would print "inf" or "nan" in the title).
double AverageFps(uint32_t frames, uint32_t elapsedMs);

// Writes "NOCTURNE :: <fps> FPS, PATTERN <p>, TIME <mm>:<ss>, POLYCOUNT <n>" into text
// (always zero-terminated, truncated to size). Allocates nothing.
void FormatTitle(const TitleStats& stats, char* text, size_t size);

// The player's title: the same line with the production's name and the time to the
// millisecond ("TIME 01:02.345"), and " [PAUSED]" appended while paused.
void FormatPlayerTitle(const TitleStats& stats, const char* name, bool paused, char* text, size_t size);

// How the loop ended, for the caller and for tests.
struct LoopResult {
  enum class End { QuitBeforeFirstFrame, Quit, ReachedEnd };
  End How = End::QuitBeforeFirstFrame;
  uint32_t Frames = 0;        // frames rendered and swapped
  uint32_t LastPosition = 0;  // timeline time of the last frame rendered
};

// Runs the frame loop from the moment the music has been started until the frame whose
// timeline time reaches ProductionEndMs has been shown, or until a quit request is pending.
// A quit already pending before the first frame skips the loop entirely.
LoopResult RunFrameLoop(GLWindow& window, sound::Music& music, Production& production);
