// The instruments of Band.h, each a small synthesizer of its own: the voice
// is rendered into scratch buffers, then deposited into a bus and its sends.
#include "content/music/Band.h"

#include <algorithm>
#include <cmath>

namespace music {
// Clamps a voice to the output: it returns 0 when the voice starts at or past the last frame,
// otherwise the requested frame count cut to what fits, so Out holding 1000 frames, start 900 and
// 300 frames gives 100. The scratch buffers only grow, so every caller may write scratch indices 0
// to the returned count minus one.
std::size_t Band::Prepare(std::size_t start, std::size_t frames) {
  if (start >= Out.Frames()) return 0;
  frames = std::min(frames, Out.Frames() - start);
  if (ScratchLeft.size() < frames) {
    ScratchLeft.resize(frames);
    ScratchRight.resize(frames);
    ScratchEnvelope.resize(frames);
  }
  return frames;
}

// Mixes the first `frames` scratch samples into the chosen bus, adding rather than overwriting so
// voices overlap. It also feeds the left-right average, scaled by each send level, into the delay
// and reverb sends. It relies on Prepare having clamped start plus frames to the output length.
void Band::Deposit(Bus bus, std::size_t start, std::size_t frames, float delaySend, float reverbSend) {
  float* outLeft = (bus == Bus::Drums ? Out.DrumsLeft : Out.TonalLeft).data() + start;
  float* outRight = (bus == Bus::Drums ? Out.DrumsRight : Out.TonalRight).data() + start;
  float* delay = Out.DelaySend.data() + start;
  float* reverb = Out.ReverbSend.data() + start;
  for (std::size_t i = 0; i < frames; ++i) {
    outLeft[i] += ScratchLeft[i];
    outRight[i] += ScratchRight[i];
    const float mono = 0.5f * (ScratchLeft[i] + ScratchRight[i]);
    delay[i] += mono * delaySend;
    reverb[i] += mono * reverbSend;
  }
}

// The voice runs past the gate by the envelope's tail, so a release longer than the bar keeps
// sounding over the next one.
void Band::Pad(double start, double length, const int* notes, int count, float level, float cutoffFrom,
               float cutoffTo, float release) {
  const Envelope envelope{0.35f, 1.0f, 0.85f, release};
  const std::size_t gate = ToFrame(length);
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, gate + envelope.TailFrames());
  if (frames == 0) return;
  // Pad is the only voice that sums several notes into scratch with +=, so the buffers must be
  // cleared first.
  std::fill_n(ScratchLeft.begin(), frames, 0.0f);
  std::fill_n(ScratchRight.begin(), frames, 0.0f);
  envelope.Render(ScratchEnvelope.data(), frames, gate);
  // Splitting the level by the note count keeps a chord about as loud as one note.
  const float noteGain = level / static_cast<float>(count);
  const float detune[3] = {CentsToRatio(-11.0f), 1.0f, CentsToRatio(9.0f)};
  constexpr std::size_t ControlInterval = 64;  // filter retuned every 64 samples
  for (int n = 0; n < count; ++n) {
    const float hz = MidiToHz(static_cast<float>(notes[n]));
    SawOscillator saws[3];
    // A random start phase per saw stops every note of every chord from beginning on the same
    // waveform edge.
    for (auto& saw : saws) saw.Phase = Noise.Unit();
    float increments[3];
    for (int k = 0; k < 3; ++k) increments[k] = hz * detune[k] / SoundtrackSampleRate;
    StateVariableFilter filterLeft, filterRight;
    for (std::size_t i = 0; i < frames; ++i) {
      if (i % ControlInterval == 0) {
        // The sweep reaches cutoffTo at the gate and holds through the release; max(gate, 1)
        // avoids dividing by zero for a zero-length note. From 2400 to 3000 Hz, halfway through
        // the gate gives 2700 Hz.
        float t = std::min(1.0f, static_cast<float>(i) / static_cast<float>(std::max<std::size_t>(gate, 1)));
        float cutoff = cutoffFrom + (cutoffTo - cutoffFrom) * t;
        filterLeft.Set(cutoff, 0.8f);
        // The right filter sits 5% higher than the left, which adds width to the stereo image.
        filterRight.Set(cutoff * 1.05f, 0.8f);
      }
      const float a = saws[0].Next(increments[0]);
      const float b = saws[1].Next(increments[1]);
      const float c = saws[2].Next(increments[2]);
      const float e = ScratchEnvelope[i] * noteGain;
      // The middle saw goes to both sides, and each outer detuned saw goes to one side only.
      ScratchLeft[i] += filterLeft.Low(a + 0.6f * b) * e;
      ScratchRight[i] += filterRight.Low(c + 0.6f * b) * e;
    }
  }
  Deposit(Bus::Tonal, first, frames, 0.0f, 0.35f);
}

void Band::Pluck(double start, int note, float level, float cutoff, float pan) {
  const Envelope envelope{0.002f, 0.18f, 0.0f, 0.05f};
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(0.45));
  if (frames == 0) return;
  // With the gate equal to the whole voice, the shape comes from attack, decay and a zero sustain,
  // so the note dies within its 0.45 s.
  envelope.Render(ScratchEnvelope.data(), frames, frames);
  const float increment = MidiToHz(static_cast<float>(note)) / SoundtrackSampleRate;
  const float increment2 = increment * CentsToRatio(7.0f);
  SawOscillator saw, saw2;
  saw2.Phase = 0.5f;  // a pulse from two saws half a cycle apart
  StateVariableFilter filter;
  // Pan goes from -1 (left only) to 1 (right only); at 0 each side gets half the level.
  const float gainLeft = level * (1.0f - pan) * 0.5f, gainRight = level * (1.0f + pan) * 0.5f;
  float sweep = 1.0f;
  const float sweepCoef = std::exp(-1.0f / (0.06f * SoundtrackSampleRate));
  for (std::size_t i = 0; i < frames; ++i) {
    // The cutoff starts at 1.95 times `cutoff` and falls toward 0.35 times it, with a 0.06 s time
    // constant, which gives the pluck its bright onset.
    if (i % 32 == 0) filter.Set(cutoff * (0.35f + 1.6f * sweep), 2.0f);
    sweep *= sweepCoef;
    const float x = saw.Next(increment) - saw2.Next(increment2);
    const float y = filter.Low(x) * ScratchEnvelope[i];
    ScratchLeft[i] = y * gainLeft;
    ScratchRight[i] = y * gainRight;
  }
  Deposit(Bus::Tonal, first, frames, 0.45f, 0.2f);
}

void Band::Bass(double start, double length, int note, float level, float release) {
  const Envelope envelope{0.004f, 0.25f, 0.75f, release};
  const std::size_t gate = ToFrame(length);
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, gate + envelope.TailFrames());
  if (frames == 0) return;
  envelope.Render(ScratchEnvelope.data(), frames, gate);
  const float hz = MidiToHz(static_cast<float>(note));
  const float increment = hz / SoundtrackSampleRate;
  SawOscillator saw;
  float subPhase = 0.0f;
  StateVariableFilter filter;
  float filterEnvelope = 1.0f;
  const float filterCoef = std::exp(-1.0f / (0.09f * SoundtrackSampleRate));
  for (std::size_t i = 0; i < frames; ++i) {
    // The filter envelope falls from 1560 Hz toward 160 Hz with a 0.09 s time constant.
    if (i % 32 == 0) filter.Set(160.0f + 1400.0f * filterEnvelope, 1.6f);
    filterEnvelope *= filterCoef;
    const float sub = std::sin(2.0f * Pi * subPhase);
    // The sine advances at half the saw's rate, so it sounds one octave below the note.
    subPhase += 0.5f * increment;
    if (subPhase >= 1.0f) subPhase -= 1.0f;
    const float y = (filter.Low(saw.Next(increment)) * 0.7f + sub * 0.8f) * ScratchEnvelope[i] * level;
    ScratchLeft[i] = y;
    ScratchRight[i] = y;
  }
  // The bass goes almost dry, with only a trace of reverb and no delay.
  Deposit(Bus::Tonal, first, frames, 0.0f, 0.03f);
}

void Band::Lead(double start, double length, int note, float level) {
  const Envelope envelope{0.012f, 0.35f, 0.7f, 0.18f};
  const std::size_t gate = ToFrame(length);
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, gate + envelope.TailFrames());
  if (frames == 0) return;
  envelope.Render(ScratchEnvelope.data(), frames, gate);
  const float hz = MidiToHz(static_cast<float>(note));
  SawOscillator saws[2];
  saws[1].Phase = 0.37f;
  const float detune[2] = {CentsToRatio(-6.0f), CentsToRatio(6.0f)};
  StateVariableFilter filter;
  float vibratoPhase = 0.0f;
  const float vibratoStep = 5.2f / SoundtrackSampleRate;
  const float vibratoDelay = 0.22f * SoundtrackSampleRate;
  float brightness = 1.0f;
  const float brightnessCoef = std::exp(-1.0f / (0.25f * SoundtrackSampleRate));
  float pitch = 1.0f;
  for (std::size_t i = 0; i < frames; ++i) {
    // Every 32 samples the filter and the vibrato are updated together. Vibrato depth ramps in
    // over 0.22 s to a 0.6% pitch swing at 5.2 Hz, so short notes stay nearly steady.
    if (i % 32 == 0) {
      // The cutoff decays from 4000 Hz toward 1400 Hz as brightness falls with a 0.25 s time
      // constant.
      filter.Set(1400.0f + 2600.0f * brightness, 1.1f);
      float depth = std::min(1.0f, static_cast<float>(i) / vibratoDelay) * 0.006f;
      pitch = 1.0f + depth * std::sin(2.0f * Pi * vibratoPhase);
    }
    vibratoPhase += vibratoStep;
    if (vibratoPhase >= 1.0f) vibratoPhase -= 1.0f;
    brightness *= brightnessCoef;
    const float baseIncrement = hz * pitch / SoundtrackSampleRate;
    const float a = saws[0].Next(baseIncrement * detune[0]);
    const float b = saws[1].Next(baseIncrement * detune[1]);
    const float e = ScratchEnvelope[i] * level;
    const float y = filter.Low(a + b);
    // Saw a moves the balance a little each cycle, so the two sides are never identical.
    ScratchLeft[i] = y * e * (0.55f + 0.1f * a);  // a little movement between the sides
    ScratchRight[i] = y * e * (0.55f - 0.1f * a);
  }
  Deposit(Bus::Tonal, first, frames, 0.35f, 0.3f);
}

void Band::Bell(double start, int note, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(2.2));
  if (frames == 0) return;
  const float hz = MidiToHz(static_cast<float>(note));
  const float carrierStep = hz / SoundtrackSampleRate;
  // This is two-operator FM with the modulator at 3.5 times the carrier. The modulation index
  // falls from 2.4 with a 0.18 s time constant, so the tone starts metallic and settles toward a
  // plain sine while the level decays with 0.55 s.
  const float modulatorStep = carrierStep * 3.5f;
  float carrier = 0.0f, modulator = 0.0f;
  float decay = 1.0f, index = 2.4f, attack = 0.0f;
  const float decayCoef = std::exp(-1.0f / (0.55f * SoundtrackSampleRate));
  const float indexCoef = std::exp(-1.0f / (0.18f * SoundtrackSampleRate));
  const float attackStep = 1.0f / (0.003f * SoundtrackSampleRate);  // no click on the onset
  for (std::size_t i = 0; i < frames; ++i) {
    attack = std::min(1.0f, attack + attackStep);
    decay *= decayCoef;
    const float y = std::sin(2.0f * Pi * carrier + index * std::sin(2.0f * Pi * modulator)) * attack * decay * level;
    index *= indexCoef;
    carrier += carrierStep;
    if (carrier >= 1.0f) carrier -= 1.0f;
    modulator += modulatorStep;
    if (modulator >= 1.0f) modulator -= 1.0f;
    // The bell is placed left of centre.
    ScratchLeft[i] = y * 0.6f;
    ScratchRight[i] = y * 0.4f;
  }
  Deposit(Bus::Tonal, first, frames, 0.4f, 0.35f);
}

void Band::Kick(double start, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(0.55));
  if (frames == 0) return;
  // The onset frame is recorded before rendering, and only for kicks that start inside the output.
  Out.KickFrames.push_back(first);
  float phase = 0.0f, sweep = 1.0f, amplitude = 1.0f, click = 1.0f;
  const float sweepCoef = std::exp(-1.0f / (0.032f * SoundtrackSampleRate));
  const float amplitudeCoef = std::exp(-1.0f / (0.22f * SoundtrackSampleRate));
  const float clickCoef = std::exp(-1.0f / (0.002f * SoundtrackSampleRate));
  for (std::size_t i = 0; i < frames; ++i) {
    // The pitch drops from 166 Hz toward 46 Hz with a 32 ms time constant. The tanh below rounds
    // the sine into a fuller body.
    const float hz = 46.0f + 120.0f * sweep;
    phase += hz / SoundtrackSampleRate;
    if (phase >= 1.0f) phase -= 1.0f;
    sweep *= sweepCoef;
    amplitude *= amplitudeCoef;
    click *= clickCoef;
    const float body = std::tanh(1.6f * std::sin(2.0f * Pi * phase)) * amplitude;
    // A 2 ms burst of noise adds the beater click on top of the body.
    const float y = (body + 0.25f * click * Noise.Bipolar()) * level;
    ScratchLeft[i] = y;
    ScratchRight[i] = y;
  }
  // No sends are used, so the kick stays dry and tight.
  Deposit(Bus::Drums, first, frames, 0.0f, 0.0f);
}

void Band::Snare(double start, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(0.4));
  if (frames == 0) return;
  float phase = 0.0f, tone = 1.0f, noise = 1.0f;
  const float toneCoef = std::exp(-1.0f / (0.05f * SoundtrackSampleRate));
  const float noiseCoef = std::exp(-1.0f / (0.11f * SoundtrackSampleRate));
  StateVariableFilter filter;
  filter.Set(1800.0f, 0.7f);
  for (std::size_t i = 0; i < frames; ++i) {
    // A fixed 190 Hz tone decaying over 50 ms is the drum body. The 1800 Hz high-passed noise,
    // decaying over 110 ms, is the rattle.
    phase += 190.0f / SoundtrackSampleRate;
    if (phase >= 1.0f) phase -= 1.0f;
    tone *= toneCoef;
    noise *= noiseCoef;
    const float n = filter.High(Noise.Bipolar());
    const float y = (0.55f * std::sin(2.0f * Pi * phase) * tone + 0.8f * n * noise) * level;
    ScratchLeft[i] = y * 0.95f;
    ScratchRight[i] = y * 1.05f;
  }
  Deposit(Bus::Drums, first, frames, 0.0f, 0.22f);
}

void Band::Hat(double start, float level, bool open) {
  const std::size_t first = ToFrame(start);
  // An open hat lasts 0.35 s with a 90 ms decay, and a closed one 80 ms with an 18 ms decay. Both
  // use noise high-passed at 8 kHz.
  const std::size_t frames = Prepare(first, ToFrame(open ? 0.35 : 0.08));
  if (frames == 0) return;
  float amplitude = 1.0f;
  const float coef = std::exp(-1.0f / ((open ? 0.09f : 0.018f) * SoundtrackSampleRate));
  StateVariableFilter filter;
  filter.Set(8000.0f, 0.9f);
  for (std::size_t i = 0; i < frames; ++i) {
    amplitude *= coef;
    const float y = filter.High(Noise.Bipolar()) * amplitude * level;
    ScratchLeft[i] = y * 0.8f;
    ScratchRight[i] = y * 1.2f;
  }
  Deposit(Bus::Drums, first, frames, 0.0f, 0.05f);
}

void Band::Crash(double start, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(3.0));
  if (frames == 0) return;
  float amplitude = 1.0f;
  const float coef = std::exp(-1.0f / (0.7f * SoundtrackSampleRate));
  StateVariableFilter filterLeft, filterRight;
  filterLeft.Set(5000.0f, 0.7f);
  filterRight.Set(5300.0f, 0.7f);
  for (std::size_t i = 0; i < frames; ++i) {
    amplitude *= coef;
    // Each side takes its own noise sample through a filter tuned slightly apart, so the cymbal
    // spreads wide.
    ScratchLeft[i] = filterLeft.High(Noise.Bipolar()) * amplitude * level;
    ScratchRight[i] = filterRight.High(Noise.Bipolar()) * amplitude * level;
  }
  Deposit(Bus::Drums, first, frames, 0.0f, 0.25f);
}

void Band::Riser(double start, double length, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t gate = ToFrame(length);
  // The riser has no tail: it stops exactly at the gate. A zero length makes Prepare return 0, so
  // the division by gate below never sees zero.
  const std::size_t frames = Prepare(first, gate);
  if (frames == 0) return;
  StateVariableFilter filterLeft, filterRight;
  for (std::size_t i = 0; i < frames; ++i) {
    // t is measured against the gate, not the clamped frame count, so a riser cut off by the end
    // of the output never reaches full level.
    const float t = static_cast<float>(i) / static_cast<float>(gate);
    if (i % 64 == 0) {
      const float hz = 300.0f * std::pow(20.0f, t);  // 300 Hz up to 6 kHz
      filterLeft.Set(hz, 3.0f);
      filterRight.Set(hz * 1.08f, 3.0f);
    }
    // The t squared shape keeps most of the rise near the end: halfway through, the level is a
    // quarter.
    const float amplitude = t * t * level;
    filterLeft.Low(Noise.Bipolar());
    filterRight.Low(Noise.Bipolar());
    // Low is called only to advance the filter; the voice reads the filter's Band output, a
    // resonant noise band that follows the sweep.
    ScratchLeft[i] = filterLeft.Band * amplitude;
    ScratchRight[i] = filterRight.Band * amplitude;
  }
  Deposit(Bus::Drums, first, frames, 0.0f, 0.3f);
}

}  // namespace music
