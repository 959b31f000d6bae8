// The soundtrack's time: the tempo grid (beats, sixteenths, bars), the frame
// count of a time, and the song's sections, which follow the picture's cuts.
// Header only; read by every part of the synthesizer in music/.
#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>

#include "content/Music.h"

namespace music {

constexpr double BeatSeconds = 60.0 / SoundtrackBeatsPerMinute;  // 0.46875 s
constexpr double StepSeconds = BeatSeconds / 4.0;                // a sixteenth
constexpr int StepsPerBar = 16;
constexpr double BarSeconds = BeatSeconds * 4.0;  // 1.875 s; four bars = one 7.5 s pattern
// The production ends at 221.25 s = bar 118: that bar holds only the final hit.
constexpr int FinalBar = 118;

inline std::size_t ToFrame(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * SoundtrackSampleRate));
}

// When sixteenth `step` of `bar` starts, in seconds.
inline double StepTime(int bar, double step) { return bar * BarSeconds + step * StepSeconds; }

enum class Section { Intro, Credits, MainA, MainB, MainC, MainD, MainE, HalfTime, Finale, Ending };

// The first bar of each section, in the order of Section: the visuals cut at
// 15, 30, 60, 90, 120, 150, 180 and 210 s, which are bars 8, 16, 32, 48, 64,
// 80, 96 and 112.
constexpr int SectionFirstBars[] = {0, 8, 16, 32, 48, 64, 80, 96, 112, FinalBar};
static_assert(std::size(SectionFirstBars) == static_cast<std::size_t>(Section::Ending) + 1, "a first bar per section");

inline int FirstBarOf(Section section) { return SectionFirstBars[static_cast<int>(section)]; }

inline Section SectionOfBar(int bar) {
  int section = 0;
  while (section + 1 < static_cast<int>(std::size(SectionFirstBars)) && bar >= SectionFirstBars[section + 1]) ++section;
  return static_cast<Section>(section);
}

}  // namespace music
