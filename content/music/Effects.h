// The effects on the buses: a ping-pong delay, a reverb, the kick's ducking of
// the tonal bus, and the guard that keeps their decaying loops fast. Each owns
// only its own delay lines. Called by RenderSoundtrack.
#pragma once

#include <cstddef>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace music {

// Ping-pong delay, a dotted eighth (three sixteenths) per side, with a
// low-pass in the feedback so the repeats darken. Adds the echoes of the mono
// `send` to `left` and `right`.
void ApplyDelay(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right);

// Schroeder-style reverb as Freeverb lays it out: eight damped feedback combs
// in parallel and four allpasses in series per side, the right side's delays
// slightly longer to decorrelate the two.
class Reverb {
 public:
  Reverb(float roomSize, float damping);

  // Adds the reverb of the mono `send`, scaled by `wet`, to `left` and `right`.
  void Process(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right, float wet);

 private:
  struct Comb {
    std::vector<float> Buffer;
    std::size_t Index = 0;
    float Store = 0.0f;
  };
  struct Allpass {
    std::vector<float> Buffer;
    std::size_t Index = 0;
  };

  float Side(int side, float input);

  float Feedback, Damp;
  Comb Combs[2][8];
  Allpass Allpasses[2][4];
};

// Sidechain-style pumping: each kick pulls the tonal bus down and lets it
// swell back, which makes the groove breathe and keeps the kick clear.
void ApplyDucking(const std::vector<std::size_t>& kicks, std::vector<float>& left, std::vector<float>& right);

// Denormal floats in the decaying feedback loops would slow the effects by
// orders of magnitude; flush them to zero for this thread and restore the
// caller's setting afterwards.
class FlushDenormals {
 public:
#if defined(__SSE__)
  FlushDenormals() : Saved(_mm_getcsr()) { _mm_setcsr(Saved | 0x8040u); }  // FTZ | DAZ
  ~FlushDenormals() { _mm_setcsr(Saved); }

 private:
  unsigned int Saved;
#endif
};

}  // namespace music
