// Loudness measurement for make-music's level table and the soundtrack tests:
// RMS and peak per window, and the peak of a whole signal, in dBFS.
#include <algorithm>
#include <cmath>

#include "content/Music.h"
#include "content/music/SongTime.h"

namespace {
// Zero and near-silence map to −200 dB instead of calling log10 of zero.
double ToDecibels(double amplitude) { return amplitude > 1e-10 ? 20.0 * std::log10(amplitude) : -200.0; }
}  // namespace

// The windows are consecutive, and the last one may be shorter. The window length is at least one
// frame. An empty signal yields no windows.
std::vector<LevelWindow> MeasureLevels(const StereoSignal& signal, double windowSeconds) {
  std::vector<LevelWindow> windows;
  const std::size_t window = std::max<std::size_t>(1, music::ToFrame(windowSeconds));
  for (std::size_t first = 0; first < signal.Frames(); first += window) {
    const std::size_t end = std::min(signal.Frames(), first + window);
    double sum = 0.0, peak = 0.0;
    for (std::size_t i = first; i < end; ++i) {
      const double l = signal.Left[i], r = signal.Right[i];
      sum += l * l + r * r;
      peak = std::max({peak, std::fabs(l), std::fabs(r)});
    }
    LevelWindow level;
    level.Start = static_cast<double>(first) / SoundtrackSampleRate;
    // RMS pools both channels, so the sum is divided by twice the frame count. A window of ±1
    // samples in both channels gives 0 dB.
    level.RmsDecibels = ToDecibels(std::sqrt(sum / (2.0 * static_cast<double>(end - first))));
    level.PeakDecibels = ToDecibels(peak);
    windows.push_back(level);
  }
  return windows;
}

// An empty signal reports −200 dB.
double PeakDecibels(const StereoSignal& signal) {
  double peak = 0.0;
  for (std::size_t i = 0; i < signal.Frames(); ++i)
    peak = std::max({peak, static_cast<double>(std::fabs(signal.Left[i])), static_cast<double>(std::fabs(signal.Right[i]))});
  return ToDecibels(peak);
}
