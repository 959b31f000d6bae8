// The delay, reverb and ducking of Effects.h, sample by sample over whole
// buses.
#include "content/music/Effects.h"

#include <algorithm>
#include <cmath>

#include "content/music/SongTime.h"

namespace music {

// Each pass through a line is three sixteenths long, and the send enters only the left line. The
// left echo is low-passed and written into the right line, and the right echo is fed back into the
// left. A hit therefore repeats left after three steps (times 0.6), then right after six (times
// 0.42 and 0.6), then left again after nine (times 0.42² and 0.6), and darkens on each pass.
void ApplyDelay(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right) {
  const std::size_t length = ToFrame(3 * StepSeconds);
  std::vector<float> lineLeft(length), lineRight(length);
  constexpr float Feedback = 0.42f, Damping = 0.35f, Wet = 0.6f;
  float toneLeft = 0.0f, toneRight = 0.0f;
  std::size_t position = 0;
  for (std::size_t i = 0; i < send.size(); ++i) {
    const float echoLeft = lineLeft[position], echoRight = lineRight[position];
    // One-pole low-pass: each sample moves the tone 35% of the way toward the echo, so the repeats
    // lose their highs.
    toneLeft += (echoLeft - toneLeft) * Damping;
    toneRight += (echoRight - toneRight) * Damping;
    lineLeft[position] = send[i] + toneRight * Feedback;
    lineRight[position] = toneLeft * Feedback;
    left[i] += echoLeft * Wet;
    right[i] += echoRight * Wet;
    if (++position == length) position = 0;
  }
}

// With the mixdown's 0.86 and 0.3, Feedback is 0.9408 and Damp is 0.12. The right side's combs and
// allpasses are each 23 samples longer than the left's.
Reverb::Reverb(float roomSize, float damping) : Feedback(roomSize * 0.28f + 0.7f), Damp(damping * 0.4f) {
  constexpr int CombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  constexpr int AllpassLengths[4] = {556, 441, 341, 225};
  constexpr int StereoSpread = 23;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 8; ++i) Combs[side][i].Buffer.assign(CombLengths[i] + side * StereoSpread, 0.0f);
    for (int i = 0; i < 4; ++i) Allpasses[side][i].Buffer.assign(AllpassLengths[i] + side * StereoSpread, 0.0f);
  }
}

void Reverb::Process(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right, float wet) {
  constexpr float InputGain = 0.015f;
  for (std::size_t i = 0; i < send.size(); ++i) {
    const float input = send[i] * InputGain;
    left[i] += Side(0, input) * wet;
    right[i] += Side(1, input) * wet;
  }
}

float Reverb::Side(int side, float input) {
  float out = 0.0f;
  for (Comb& c : Combs[side]) {
    const float y = c.Buffer[c.Index];
    // Store low-passes the comb's output before it is fed back, so high frequencies die away
    // faster than low ones.
    c.Store = y * (1.0f - Damp) + c.Store * Damp;
    c.Buffer[c.Index] = input + c.Store * Feedback;
    if (++c.Index == c.Buffer.size()) c.Index = 0;
    out += y;
  }
  for (Allpass& a : Allpasses[side]) {
    const float buffered = a.Buffer[a.Index];
    // The buffered value is fed back at 0.5, and the output is buffered minus input.
    a.Buffer[a.Index] = out + buffered * 0.5f;
    out = buffered - out;
    if (++a.Index == a.Buffer.size()) a.Index = 0;
  }
  return out;
}

// The gain is 1 − 0.45·(1 − rise)·fall. It starts at 1 on the kick, dips within a few milliseconds
// toward about 0.55 as rise decays (4 ms), then recovers as fall decays (110 ms). Overlapping
// kicks multiply their gains. A kick at or past the end of the bus changes nothing.
void ApplyDucking(const std::vector<std::size_t>& kicks, std::vector<float>& left, std::vector<float>& right) {
  constexpr float Depth = 0.45f;
  const float attackCoef = std::exp(-1.0f / (0.004f * SoundtrackSampleRate));
  const float releaseCoef = std::exp(-1.0f / (0.11f * SoundtrackSampleRate));
  const std::size_t span = ToFrame(0.45);
  for (std::size_t kick : kicks) {
    const std::size_t end = std::min(left.size(), kick + span);
    float rise = 1.0f, fall = 1.0f;
    for (std::size_t i = kick; i < end; ++i) {
      const float gain = 1.0f - Depth * (1.0f - rise) * fall;
      left[i] *= gain;
      right[i] *= gain;
      rise *= attackCoef;
      fall *= releaseCoef;
    }
  }
}

}  // namespace music
