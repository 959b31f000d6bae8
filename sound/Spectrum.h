// Spectrum: the music as a shader reads it, a 512 x 2 picture of one byte a pixel. Row 0 is
// the magnitude spectrum of the 2048 samples that end at a music position, row 1 the waveform
// of the last 512. A pure function of the decoded samples and the position; owns only its
// FFT plan and scratch. The shader layers' channels (render/) upload what it computes.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/MusicSamples.h"

struct kiss_fftr_state;

namespace sound {

class Spectrum {
 public:
  static constexpr int Width = 512;           // bins, and waveform samples
  static constexpr int Rows = 2;              // spectrum, waveform
  static constexpr int WindowSize = 2048;     // samples the spectrum is taken over
  static constexpr float FloorDb = -100.0f;   // maps to 0
  static constexpr float CeilingDb = -30.0f;  // maps to 1

  Spectrum();  // makes the FFT plan: the one allocation
  ~Spectrum();
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;

  // Fills `picture` (Width x Rows bytes, row 0 first) for the music position `positionMs` of
  // `samples`. Samples before the start or past the end count as silence, so no music at all
  // gives a silent picture: row 0 all 0, row 1 all 128. Allocates nothing.
  void Compute(const MusicSamples& samples, double positionMs, uint8_t* picture);

 private:
  kiss_fftr_state* Plan = nullptr;  // owned
  std::vector<float> Window;        // Hann coefficients
  std::vector<float> Input;         // windowed samples
  std::vector<float> Output;        // interleaved complex bins, WindowSize / 2 + 1 of them
};

}  // namespace sound
