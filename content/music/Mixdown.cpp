// The master stage: plays every bar of a song's plan on the band, runs the effects,
// sums the buses and shapes the result (saturation, fade-out, peak
// normalisation) into the finished StereoSignal of RenderSoundtrack.
#include <algorithm>
#include <cmath>
#include <utility>

#include "content/Music.h"
#include "content/music/Arrangement.h"
#include "content/music/Band.h"
#include "content/music/Effects.h"
#include "content/music/PlayBar.h"

StereoSignal RenderSoundtrack(Song song) {
  using namespace music;
  FlushDenormals flushDenormals;
  const double length = SongLength(song);
  const std::size_t frames = ToFrame(length);
  Buses buses(frames);
  {
    Band band(buses);
    for (int bar = 0; bar <= FinalBarOf(song); ++bar) PlayBar(band, bar, PlanBar(song, bar));
  }
  ApplyDelay(buses.DelaySend, buses.TonalLeft, buses.TonalRight);
  ApplyDucking(buses.KickFrames, buses.TonalLeft, buses.TonalRight);

  StereoSignal out;
  out.Left = std::move(buses.DrumsLeft);
  out.Right = std::move(buses.DrumsRight);
  for (std::size_t i = 0; i < frames; ++i) {
    out.Left[i] += buses.TonalLeft[i];
    out.Right[i] += buses.TonalRight[i];
  }
  Reverb reverb(0.86f, 0.3f);
  reverb.Process(buses.ReverbSend, out.Left, out.Right, 1.6f);

  // Gentle saturation on the sum: rounds the drum peaks so the whole mix can
  // sit louder under the same peak.
  float peak = 1e-9f;
  for (std::size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(out.Left[i]), std::fabs(out.Right[i])});
  constexpr float Drive = 1.6f;
  const float inputScale = Drive / peak;
  for (std::size_t i = 0; i < frames; ++i) {
    out.Left[i] = std::tanh(out.Left[i] * inputScale);
    out.Right[i] = std::tanh(out.Right[i] * inputScale);
  }

  // The last two seconds fade to true silence under the reverb tail.
  const double fadeStart = length - 2.0;
  const std::size_t fadeFirst = ToFrame(fadeStart);
  for (std::size_t i = fadeFirst; i < frames; ++i) {
    const float t = static_cast<float>(i - fadeFirst) / static_cast<float>(frames - fadeFirst);
    const float gain = 0.5f + 0.5f * std::cos(Pi * t);
    out.Left[i] *= gain;
    out.Right[i] *= gain;
  }

  peak = 1e-9f;
  for (std::size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(out.Left[i]), std::fabs(out.Right[i])});
  const float target = static_cast<float>(std::pow(10.0, SoundtrackPeakDecibels / 20.0));
  const float scale = target / peak;
  for (std::size_t i = 0; i < frames; ++i) {
    out.Left[i] *= scale;
    out.Right[i] *= scale;
  }
  return out;
}
