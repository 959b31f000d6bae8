// The soundtrack's time: the tempo grid (beats, sixteenths, bars) that every
// song shares and the frame count of a time. Header only; read by every part
// of the synthesizer in music/.
#pragma once

#include <cmath>
#include <cstddef>

#include "content/Music.h"

namespace music {

static_assert(ExampleSongBeatsPerMinute == SoundtrackBeatsPerMinute, "both songs share one tempo grid");

constexpr double BeatSeconds = 60.0 / SoundtrackBeatsPerMinute;  // 0.46875 s
constexpr double StepSeconds = BeatSeconds / 4.0;                // a sixteenth
constexpr int StepsPerBar = 16;
constexpr double BarSeconds = BeatSeconds * 4.0;  // 1.875 s; four bars = one 7.5 s pattern

inline std::size_t ToFrame(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * SoundtrackSampleRate));
}

// When sixteenth `step` of `bar` starts, in seconds.
inline double StepTime(int bar, double step) { return bar * BarSeconds + step * StepSeconds; }

}  // namespace music
