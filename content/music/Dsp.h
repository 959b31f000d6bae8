// The synthesizer's building blocks: a repeatable noise source, pitch
// conversions, a band-limited saw, a state-variable filter and an ADSR
// envelope. Header only, so the instruments in Band.cpp inline them per sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "content/music/SongTime.h"

namespace music {

constexpr float Pi = 3.14159265358979f;

// xorshift32: fixed seeds make every noise burst and phase repeatable.
struct Random {
  uint32_t State;
  explicit Random(uint32_t seed) : State(seed ? seed : 0x9E3779B9u) {}
  uint32_t NextBits() {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
  }
  float Bipolar() { return static_cast<float>(NextBits() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
  float Unit() { return static_cast<float>(NextBits() >> 8) * (1.0f / 16777216.0f); }
};

inline float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
inline float CentsToRatio(float cents) { return std::pow(2.0f, cents / 1200.0f); }

// PolyBLEP correction: rounds the saw's jump over one sample so the upper
// harmonics do not fold back as inharmonic whistles.
inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

struct SawOscillator {
  float Phase = 0.0f;
  float Next(float increment) {
    float y = 2.0f * Phase - 1.0f - PolyBlep(Phase, increment);
    Phase += increment;
    if (Phase >= 1.0f) Phase -= 1.0f;
    return y;
  }
};

// Trapezoidal state-variable filter: stable under fast cutoff sweeps, which
// the plucks and the risers rely on.
struct StateVariableFilter {
  float Ic1 = 0.0f, Ic2 = 0.0f;
  float A1 = 0.0f, A2 = 0.0f, A3 = 0.0f, K = 1.0f;
  float Band = 0.0f;

  void Set(float hz, float resonance) {
    hz = std::min(std::max(hz, 20.0f), 0.45f * SoundtrackSampleRate);
    float g = std::tan(Pi * hz / SoundtrackSampleRate);
    K = 1.0f / resonance;
    A1 = 1.0f / (1.0f + g * (g + K));
    A2 = g * A1;
    A3 = g * A2;
  }
  // Returns the low-pass output; Band holds the band-pass of the same step.
  float Low(float input) {
    float v3 = input - Ic2;
    float v1 = A1 * Ic1 + A2 * v3;
    float v2 = Ic2 + A2 * Ic1 + A3 * v3;
    Ic1 = 2.0f * v1 - Ic1;
    Ic2 = 2.0f * v2 - Ic2;
    Band = v1;
    return v2;
  }
  float High(float input) {
    float low = Low(input);
    return input - K * Band - low;
  }
};

// Attack-decay-sustain-release, gated for `gateFrames`; computed sample by
// sample with multiplications only.
struct Envelope {
  float Attack, Decay, Sustain, Release;  // seconds, level, seconds

  std::size_t TailFrames() const { return ToFrame(Release * 6.0); }

  // Fills `out` with `count` values of the envelope gated for `gateFrames`.
  void Render(float* out, std::size_t count, std::size_t gateFrames) const {
    const float rate = static_cast<float>(SoundtrackSampleRate);
    const float attackStep = 1.0f / std::max(1.0f, Attack * rate);
    const float decayCoef = std::exp(-1.0f / std::max(1.0f, Decay * rate));
    const float releaseCoef = std::exp(-1.0f / std::max(1.0f, Release * rate));
    float level = 0.0f;
    bool attacking = true;
    for (std::size_t i = 0; i < count; ++i) {
      if (i < gateFrames) {
        if (attacking) {
          level += attackStep;
          if (level >= 1.0f) {
            level = 1.0f;
            attacking = false;
          }
        } else {
          level = Sustain + (level - Sustain) * decayCoef;
        }
      } else {
        level *= releaseCoef;
      }
      out[i] = level;
    }
  }
};

}  // namespace music
