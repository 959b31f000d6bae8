// Spectrum: a Hann-windowed real FFT (kissfft) of the mono mix, in decibels against a full
// scale sine, and the waveform beside it.
#include "sound/Spectrum.h"

#include <algorithm>
#include <cmath>

#include <kissfft/kiss_fftr.h>

namespace sound {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A full-scale sine at a bin's centre, through a Hann window, gives |X| = N/4: N/2 for the
// real sine's half of the energy, times the window's mean of 1/2.
constexpr float FullScaleMagnitude = Spectrum::WindowSize / 4.0f;

uint8_t Byte(float fraction) {
  return static_cast<uint8_t>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255.0f));
}

// The sample at `index`, silence outside the music.
float SampleAt(const MusicSamples& samples, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(samples.Mono.size())) return 0.0f;
  return samples.Mono[static_cast<size_t>(index)];
}

}  // namespace

Spectrum::Spectrum()
    : Plan(kiss_fftr_alloc(WindowSize, 0, nullptr, nullptr)),
      Window(WindowSize),
      Input(WindowSize),
      Output(2 * (WindowSize / 2 + 1)) {
  for (int i = 0; i < WindowSize; ++i) {
    Window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * Pi * i / WindowSize));
  }
}

Spectrum::~Spectrum() { kiss_fftr_free(Plan); }

void Spectrum::Compute(const MusicSamples& samples, double positionMs, uint8_t* picture) {
  // The sample at the position is the first one not yet played: the window ends before it.
  const int64_t end = static_cast<int64_t>(std::floor(positionMs * MusicSamples::Rate / 1000.0));
  for (int i = 0; i < WindowSize; ++i) Input[i] = Window[i] * SampleAt(samples, end - WindowSize + i);
  kiss_fftr(Plan, Input.data(), reinterpret_cast<kiss_fft_cpx*>(Output.data()));

  for (int bin = 0; bin < Width; ++bin) {
    const float re = Output[2 * bin];
    const float im = Output[2 * bin + 1];
    const float magnitude = std::sqrt(re * re + im * im) / FullScaleMagnitude;
    // Below the floor (silence included, where the log would be -inf) everything is 0.
    const float db = magnitude > 0.0f ? 20.0f * std::log10(magnitude) : FloorDb;
    picture[bin] = Byte((db - FloorDb) / (CeilingDb - FloorDb));
  }
  for (int i = 0; i < Width; ++i) {
    picture[Width + i] = Byte(0.5f + 0.5f * SampleAt(samples, end - Width + i));
  }
}

}  // namespace sound
