// The soundtrack synthesizer: the arrangement (which instruments play in which
// bar), the instruments (band-limited saws, FM bell, noise drums, filters and
// envelopes), the effects (ping-pong delay, Freeverb-style reverb, kick
// ducking), the master stage and the MP3 encoder. Everything is computed from
// fixed numbers and a private PRNG, so the output is the same on every run.
//
// Index
//   [time]        tempo grid and the song's sections
//   [dsp]         oscillators, filters, envelopes, noise
//   [arrangement] chords, melodies and the per-bar plan
//   [voices]      the instruments, rendered note by note into buses
//   [effects]     delay, reverb, ducking
//   [master]      mix-down, saturation, fade, normalisation
//   [encoder]     libmp3lame
//   [levels]      loudness measurement
#include "tools/content/Music.h"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// ------------------------------------------------------------------ [time]
constexpr float Pi = 3.14159265358979f;
constexpr double BeatSeconds = 60.0 / SoundtrackBeatsPerMinute;  // 0.46875 s
constexpr double StepSeconds = BeatSeconds / 4.0;                // a sixteenth
constexpr int StepsPerBar = 16;
constexpr double BarSeconds = BeatSeconds * 4.0;  // 1.875 s; four bars = one 7.5 s pattern
// The production ends at 221.25 s = bar 118: that bar holds only the final hit.
constexpr int FinalBar = 118;

std::size_t ToFrame(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * SoundtrackSampleRate));
}

double StepTime(int bar, double step) { return bar * BarSeconds + step * StepSeconds; }

enum class Section { Intro, Credits, MainA, MainB, MainC, MainD, MainE, HalfTime, Finale, Ending };

// Bars of each section: the visuals cut at 15, 30, 60, 90, 120, 150, 180 and
// 210 s, which are bars 8, 16, 32, 48, 64, 80, 96 and 112.
Section SectionOfBar(int bar) {
  if (bar < 8) return Section::Intro;
  if (bar < 16) return Section::Credits;
  if (bar < 32) return Section::MainA;
  if (bar < 48) return Section::MainB;
  if (bar < 64) return Section::MainC;
  if (bar < 80) return Section::MainD;
  if (bar < 96) return Section::MainE;
  if (bar < 112) return Section::HalfTime;
  if (bar < FinalBar) return Section::Finale;
  return Section::Ending;
}

// ------------------------------------------------------------------- [dsp]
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

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
float CentsToRatio(float cents) { return std::pow(2.0f, cents / 1200.0f); }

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

// --------------------------------------------------------------- [arrangement]
struct Chord {
  int Root;  // pitch class, C = 0, A = 9
  bool Minor;
};

// One chord per bar, four bars per pattern.
constexpr Chord ProgressionMinor[4] = {{9, true}, {5, false}, {0, false}, {7, false}};  // Am F C G
constexpr Chord ProgressionDrive[4] = {{9, true}, {2, true}, {5, false}, {4, false}};   // Am Dm F E
constexpr Chord ProgressionD[4] = {{2, true}, {10, false}, {5, false}, {9, false}};     // Dm Bb F A
constexpr Chord ProgressionHalf[4] = {{5, false}, {7, false}, {9, true}, {4, false}};   // F G Am E

struct MelodyNote {
  int Step;    // sixteenth within the four-bar pattern
  int Length;  // sixteenths
  int Note;    // MIDI
};

// Written over the chords above; each line is one bar.
constexpr MelodyNote MelodyA[] = {
    {0, 6, 76},  {6, 2, 74},  {8, 4, 72},  {12, 2, 71}, {14, 2, 72},  // Am
    {16, 6, 69}, {22, 2, 72}, {24, 6, 77}, {30, 2, 76},               // F
    {32, 6, 76}, {38, 2, 79}, {40, 4, 76}, {44, 2, 74}, {46, 2, 72},  // C
    {48, 8, 74}, {56, 4, 71}, {60, 4, 67},                            // G
};
constexpr MelodyNote MelodyB[] = {
    {0, 3, 69},  {3, 3, 72},  {6, 2, 76},  {8, 6, 81},  {14, 2, 79},  // Am
    {16, 6, 77}, {22, 2, 76}, {24, 4, 74}, {28, 4, 69},               // Dm
    {32, 3, 72}, {35, 3, 74}, {38, 2, 77}, {40, 6, 81}, {46, 2, 79},  // F
    {48, 8, 80}, {56, 4, 76}, {60, 2, 74}, {62, 2, 71},               // E
};
constexpr MelodyNote MelodyD[] = {
    {0, 4, 74},  {4, 4, 77},  {8, 6, 81},  {14, 2, 79},  // Dm
    {16, 6, 77}, {22, 2, 74}, {24, 8, 70},               // Bb
    {32, 4, 72}, {36, 4, 77}, {40, 4, 81}, {44, 4, 79},  // F
    {48, 6, 76}, {54, 2, 73}, {56, 8, 69},               // A
};
constexpr MelodyNote MelodyHalf[] = {
    {0, 8, 81},  {8, 8, 77},                // F
    {16, 8, 79}, {24, 4, 74}, {28, 4, 71},  // G
    {32, 12, 76}, {44, 4, 72},              // Am
    {48, 8, 71}, {56, 8, 68},               // E
};

struct Melody {
  const MelodyNote* Notes;
  int Count;
};

enum MelodyId { NoMelody = -1, TuneA = 0, TuneB, TuneD, TuneHalf };

Melody MelodyById(int id) {
  switch (id) {
    case TuneA: return {MelodyA, static_cast<int>(std::size(MelodyA))};
    case TuneB: return {MelodyB, static_cast<int>(std::size(MelodyB))};
    case TuneD: return {MelodyD, static_cast<int>(std::size(MelodyD))};
    case TuneHalf: return {MelodyHalf, static_cast<int>(std::size(MelodyHalf))};
    default: return {nullptr, 0};
  }
}

// What plays in one bar. Modes are small numbers explained at the instrument
// that reads them.
struct BarPlan {
  Section Part = Section::Intro;
  Chord Harmony{9, true};
  float PadLevel = 0.0f, PadCutoffFrom = 1000.0f, PadCutoffTo = 1000.0f;
  int ArpMode = 0;
  float ArpLevel = 0.0f, ArpCutoff = 1500.0f;
  int BassMode = 0;
  int KickMode = 0;
  int SnareMode = 0;
  int HatMode = 0;
  int LeadTune = NoMelody;
  bool LeadDoubled = false;  // an octave above as well
  int BellTune = NoMelody;
  bool Crash = false;  // cymbal on the downbeat
  bool Riser = false;  // noise sweep into the next bar
  bool Break = false;  // drums and bass drop out: the picture fades through black
};

// The whole arrangement in one place: reading it bar by bar tells the song.
BarPlan PlanBar(int bar) {
  BarPlan p;
  p.Part = SectionOfBar(bar);
  const int inPattern = bar % 4;
  // The bar before each cut to black (60, 90, 120, 150 s) and before the
  // half-time part is a break that builds into the next section.
  const bool breakBar = bar == 31 || bar == 47 || bar == 63 || bar == 79 || bar == 95;

  switch (p.Part) {
    case Section::Intro: {
      // Pads swell out of silence, a soft arpeggio and a bell find the tune.
      p.Harmony = ProgressionMinor[inPattern];
      p.PadLevel = 0.5f + 0.5f * bar / 7.0f;
      p.PadCutoffFrom = 250.0f + 200.0f * bar;
      p.PadCutoffTo = 450.0f + 200.0f * bar;
      if (bar >= 2) {
        p.ArpMode = bar >= 6 ? 2 : 1;
        p.ArpLevel = 0.35f + 0.08f * bar;
        p.ArpCutoff = 600.0f + 150.0f * bar;
      }
      if (bar >= 4) p.BellTune = TuneA;
      p.Riser = bar == 7;
      break;
    }
    case Section::Credits: {
      // The groove assembles: hats, then bass, then the kick; a roll into 30 s.
      p.Harmony = ProgressionMinor[inPattern];
      p.PadLevel = 1.0f;
      p.PadCutoffFrom = 1800.0f;
      p.PadCutoffTo = 2200.0f;
      p.ArpMode = 2;
      p.ArpLevel = 0.8f;
      p.ArpCutoff = 1800.0f + 100.0f * (bar - 8);
      p.BassMode = bar < 12 ? 1 : 2;
      p.HatMode = 1;
      p.KickMode = bar >= 12 ? 1 : 0;
      p.BellTune = TuneA;
      p.Crash = bar == 8;
      if (bar == 15) {
        p.KickMode = 0;
        p.SnareMode = 3;
        p.Riser = true;
      }
      break;
    }
    case Section::MainA:
    case Section::MainB:
    case Section::MainC:
    case Section::MainD:
    case Section::MainE: {
      // Full groove. Every 30 s brings new chords, tune, bass line or hats.
      const Section s = p.Part;
      p.Harmony = s == Section::MainB || s == Section::MainE ? ProgressionDrive[inPattern]
                  : s == Section::MainD                       ? ProgressionD[inPattern]
                                                              : ProgressionMinor[inPattern];
      p.PadLevel = 0.8f;
      p.PadCutoffFrom = 2400.0f;
      p.PadCutoffTo = 3000.0f;
      p.ArpMode = s == Section::MainC || s == Section::MainE ? 3 : 2;
      p.ArpLevel = 0.9f;
      p.ArpCutoff = s == Section::MainA ? 2200.0f : 3000.0f;
      p.BassMode = s == Section::MainA ? 2 : s == Section::MainE ? 4 : 3;
      p.KickMode = 1;
      p.SnareMode = 1;
      p.HatMode = s == Section::MainA ? 2 : 3;
      const int sectionBar = (bar - 16) % 16;
      if (s == Section::MainA) p.LeadTune = sectionBar >= 4 ? TuneA : NoMelody;
      if (s == Section::MainB) p.LeadTune = TuneB;
      if (s == Section::MainC) {
        p.LeadTune = TuneA;
        p.LeadDoubled = true;
      }
      if (s == Section::MainD) p.LeadTune = TuneD;
      if (s == Section::MainE) {
        p.LeadTune = TuneB;
        p.LeadDoubled = sectionBar >= 8;
      }
      p.Crash = sectionBar == 0;
      if (breakBar) {
        p.Break = true;
        p.KickMode = 0;
        p.BassMode = 0;
        p.HatMode = 0;
        p.SnareMode = 3;
        p.LeadTune = NoMelody;
        p.Riser = true;
        p.PadCutoffFrom = 3000.0f;
        p.PadCutoffTo = 900.0f;
      }
      break;
    }
    case Section::HalfTime: {
      // Half-time groove: the kick and snare at half the rate, long bass
      // notes, a bell tune over a wide, louder pad.
      p.Harmony = ProgressionHalf[inPattern];
      p.PadLevel = 1.1f;
      p.PadCutoffFrom = 1400.0f;
      p.PadCutoffTo = 2000.0f;
      p.ArpMode = 1;
      p.ArpLevel = 0.7f;
      p.ArpCutoff = 1600.0f;
      p.BassMode = 1;
      p.KickMode = 2;
      p.SnareMode = 2;
      p.HatMode = 1;
      p.BellTune = TuneHalf;
      p.Crash = bar == 96 || bar == 104;
      if (bar == 111) {
        p.SnareMode = 3;
        p.KickMode = 0;
        p.Riser = true;
      }
      break;
    }
    case Section::Finale: {
      // Everything at once, brightest pad, the first tune doubled.
      p.Harmony = ProgressionMinor[inPattern];
      p.PadLevel = 1.0f;
      p.PadCutoffFrom = 3500.0f;
      p.PadCutoffTo = 4500.0f;
      p.ArpMode = 3;
      p.ArpLevel = 1.0f;
      p.ArpCutoff = 3600.0f;
      p.BassMode = 4;
      p.KickMode = 1;
      p.SnareMode = 1;
      p.HatMode = 3;
      p.LeadTune = TuneA;
      p.LeadDoubled = true;
      p.Crash = bar == 112 || bar == 116;
      break;
    }
    case Section::Ending: {
      // The last hit on A minor; its voices decay past the end of the picture.
      p.Harmony = {9, true};
      p.PadLevel = 1.2f;
      p.PadCutoffFrom = 3000.0f;
      p.PadCutoffTo = 600.0f;
      p.Crash = true;
      break;
    }
  }
  return p;
}

// Chord tones (root, third, fifth) placed between A3 and G#4, so the pad
// moves by small steps from chord to chord.
void PadVoicing(const Chord& chord, int notes[3]) {
  const int intervals[3] = {0, chord.Minor ? 3 : 4, 7};
  for (int i = 0; i < 3; ++i) {
    int pitchClass = (chord.Root + intervals[i]) % 12;
    notes[i] = 57 + (pitchClass - 9 + 12) % 12;
  }
  std::sort(notes, notes + 3);
}

int BassNote(const Chord& chord) { return 33 + (chord.Root - 9 + 12) % 12; }  // A1..G#2

// ---------------------------------------------------------------- [voices]
// The instruments write into buses; the effects and the master stage read them.
struct Buses {
  std::vector<float> DrumsLeft, DrumsRight;  // not ducked
  std::vector<float> TonalLeft, TonalRight;  // ducked under the kick
  std::vector<float> DelaySend;              // mono, into the ping-pong delay
  std::vector<float> ReverbSend;             // mono, into the reverb
  std::vector<std::size_t> KickFrames;       // where the kick ducks the tonal bus

  explicit Buses(std::size_t frames)
      : DrumsLeft(frames), DrumsRight(frames), TonalLeft(frames), TonalRight(frames),
        DelaySend(frames), ReverbSend(frames) {}
  std::size_t Frames() const { return DrumsLeft.size(); }
};

enum class Bus { Drums, Tonal };

class Band {
 public:
  explicit Band(Buses& buses) : buses_(buses) {}

  // A pad chord: three detuned saws per note, spread left and right, through
  // a low-pass that sweeps from cutoffFrom to cutoffTo over the bar.
  void Pad(double start, double length, const int* notes, int count, float level, float cutoffFrom,
           float cutoffTo, float release);
  // One plucked note of the arpeggio: a saw with a snappy filter envelope.
  void Pluck(double start, int note, float level, float cutoff, float pan);
  // A bass note: saw plus a sine an octave down, through a resonant low-pass
  // that opens on the attack.
  void Bass(double start, double length, int note, float level, float release);
  // A lead note: two detuned saws with delayed vibrato.
  void Lead(double start, double length, int note, float level);
  // A bell note: two-operator FM with a decaying index.
  void Bell(double start, int note, float level);
  void Kick(double start, float level);
  void Snare(double start, float level);
  void Hat(double start, float level, bool open);
  void Crash(double start, float level);
  // A noise sweep rising over `length` seconds.
  void Riser(double start, double length, float level);

 private:
  // Grows the scratch buffers (never per sample) and returns the usable length.
  std::size_t Prepare(std::size_t start, std::size_t frames);
  // Adds the scratch stereo voice into a bus and its effect sends.
  void Deposit(Bus bus, std::size_t start, std::size_t frames, float delaySend, float reverbSend);

  Buses& buses_;
  std::vector<float> left_, right_, envelope_;
  Random random_{0x51A7E5u};
};

std::size_t Band::Prepare(std::size_t start, std::size_t frames) {
  if (start >= buses_.Frames()) return 0;
  frames = std::min(frames, buses_.Frames() - start);
  if (left_.size() < frames) {
    left_.resize(frames);
    right_.resize(frames);
    envelope_.resize(frames);
  }
  return frames;
}

void Band::Deposit(Bus bus, std::size_t start, std::size_t frames, float delaySend, float reverbSend) {
  float* outLeft = (bus == Bus::Drums ? buses_.DrumsLeft : buses_.TonalLeft).data() + start;
  float* outRight = (bus == Bus::Drums ? buses_.DrumsRight : buses_.TonalRight).data() + start;
  float* delay = buses_.DelaySend.data() + start;
  float* reverb = buses_.ReverbSend.data() + start;
  for (std::size_t i = 0; i < frames; ++i) {
    outLeft[i] += left_[i];
    outRight[i] += right_[i];
    const float mono = 0.5f * (left_[i] + right_[i]);
    delay[i] += mono * delaySend;
    reverb[i] += mono * reverbSend;
  }
}

void Band::Pad(double start, double length, const int* notes, int count, float level, float cutoffFrom,
               float cutoffTo, float release) {
  const Envelope envelope{0.35f, 1.0f, 0.85f, release};
  const std::size_t gate = ToFrame(length);
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, gate + envelope.TailFrames());
  if (frames == 0) return;
  std::fill_n(left_.begin(), frames, 0.0f);
  std::fill_n(right_.begin(), frames, 0.0f);
  envelope.Render(envelope_.data(), frames, gate);
  const float noteGain = level / static_cast<float>(count);
  const float detune[3] = {CentsToRatio(-11.0f), 1.0f, CentsToRatio(9.0f)};
  constexpr std::size_t ControlInterval = 64;  // filter retuned every 64 samples
  for (int n = 0; n < count; ++n) {
    const float hz = MidiToHz(static_cast<float>(notes[n]));
    SawOscillator saws[3];
    for (auto& saw : saws) saw.Phase = random_.Unit();
    float increments[3];
    for (int k = 0; k < 3; ++k) increments[k] = hz * detune[k] / SoundtrackSampleRate;
    StateVariableFilter filterLeft, filterRight;
    for (std::size_t i = 0; i < frames; ++i) {
      if (i % ControlInterval == 0) {
        float t = std::min(1.0f, static_cast<float>(i) / static_cast<float>(std::max<std::size_t>(gate, 1)));
        float cutoff = cutoffFrom + (cutoffTo - cutoffFrom) * t;
        filterLeft.Set(cutoff, 0.8f);
        filterRight.Set(cutoff * 1.05f, 0.8f);
      }
      const float a = saws[0].Next(increments[0]);
      const float b = saws[1].Next(increments[1]);
      const float c = saws[2].Next(increments[2]);
      const float e = envelope_[i] * noteGain;
      left_[i] += filterLeft.Low(a + 0.6f * b) * e;
      right_[i] += filterRight.Low(c + 0.6f * b) * e;
    }
  }
  Deposit(Bus::Tonal, first, frames, 0.0f, 0.35f);
}

void Band::Pluck(double start, int note, float level, float cutoff, float pan) {
  const Envelope envelope{0.002f, 0.18f, 0.0f, 0.05f};
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(0.45));
  if (frames == 0) return;
  envelope.Render(envelope_.data(), frames, frames);
  const float increment = MidiToHz(static_cast<float>(note)) / SoundtrackSampleRate;
  const float increment2 = increment * CentsToRatio(7.0f);
  SawOscillator saw, saw2;
  saw2.Phase = 0.5f;  // a pulse from two saws half a cycle apart
  StateVariableFilter filter;
  const float gainLeft = level * (1.0f - pan) * 0.5f, gainRight = level * (1.0f + pan) * 0.5f;
  float sweep = 1.0f;
  const float sweepCoef = std::exp(-1.0f / (0.06f * SoundtrackSampleRate));
  for (std::size_t i = 0; i < frames; ++i) {
    if (i % 32 == 0) filter.Set(cutoff * (0.35f + 1.6f * sweep), 2.0f);
    sweep *= sweepCoef;
    const float x = saw.Next(increment) - saw2.Next(increment2);
    const float y = filter.Low(x) * envelope_[i];
    left_[i] = y * gainLeft;
    right_[i] = y * gainRight;
  }
  Deposit(Bus::Tonal, first, frames, 0.45f, 0.2f);
}

void Band::Bass(double start, double length, int note, float level, float release) {
  const Envelope envelope{0.004f, 0.25f, 0.75f, release};
  const std::size_t gate = ToFrame(length);
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, gate + envelope.TailFrames());
  if (frames == 0) return;
  envelope.Render(envelope_.data(), frames, gate);
  const float hz = MidiToHz(static_cast<float>(note));
  const float increment = hz / SoundtrackSampleRate;
  SawOscillator saw;
  float subPhase = 0.0f;
  StateVariableFilter filter;
  float filterEnvelope = 1.0f;
  const float filterCoef = std::exp(-1.0f / (0.09f * SoundtrackSampleRate));
  for (std::size_t i = 0; i < frames; ++i) {
    if (i % 32 == 0) filter.Set(160.0f + 1400.0f * filterEnvelope, 1.6f);
    filterEnvelope *= filterCoef;
    const float sub = std::sin(2.0f * Pi * subPhase);
    subPhase += 0.5f * increment;
    if (subPhase >= 1.0f) subPhase -= 1.0f;
    const float y = (filter.Low(saw.Next(increment)) * 0.7f + sub * 0.8f) * envelope_[i] * level;
    left_[i] = y;
    right_[i] = y;
  }
  Deposit(Bus::Tonal, first, frames, 0.0f, 0.03f);
}

void Band::Lead(double start, double length, int note, float level) {
  const Envelope envelope{0.012f, 0.35f, 0.7f, 0.18f};
  const std::size_t gate = ToFrame(length);
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, gate + envelope.TailFrames());
  if (frames == 0) return;
  envelope.Render(envelope_.data(), frames, gate);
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
    if (i % 32 == 0) {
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
    const float e = envelope_[i] * level;
    const float y = filter.Low(a + b);
    left_[i] = y * e * (0.55f + 0.1f * a);  // a little movement between the sides
    right_[i] = y * e * (0.55f - 0.1f * a);
  }
  Deposit(Bus::Tonal, first, frames, 0.35f, 0.3f);
}

void Band::Bell(double start, int note, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(2.2));
  if (frames == 0) return;
  const float hz = MidiToHz(static_cast<float>(note));
  const float carrierStep = hz / SoundtrackSampleRate;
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
    left_[i] = y * 0.6f;
    right_[i] = y * 0.4f;
  }
  Deposit(Bus::Tonal, first, frames, 0.4f, 0.35f);
}

void Band::Kick(double start, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(0.55));
  if (frames == 0) return;
  buses_.KickFrames.push_back(first);
  float phase = 0.0f, sweep = 1.0f, amplitude = 1.0f, click = 1.0f;
  const float sweepCoef = std::exp(-1.0f / (0.032f * SoundtrackSampleRate));
  const float amplitudeCoef = std::exp(-1.0f / (0.22f * SoundtrackSampleRate));
  const float clickCoef = std::exp(-1.0f / (0.002f * SoundtrackSampleRate));
  for (std::size_t i = 0; i < frames; ++i) {
    const float hz = 46.0f + 120.0f * sweep;
    phase += hz / SoundtrackSampleRate;
    if (phase >= 1.0f) phase -= 1.0f;
    sweep *= sweepCoef;
    amplitude *= amplitudeCoef;
    click *= clickCoef;
    const float body = std::tanh(1.6f * std::sin(2.0f * Pi * phase)) * amplitude;
    const float y = (body + 0.25f * click * random_.Bipolar()) * level;
    left_[i] = y;
    right_[i] = y;
  }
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
    phase += 190.0f / SoundtrackSampleRate;
    if (phase >= 1.0f) phase -= 1.0f;
    tone *= toneCoef;
    noise *= noiseCoef;
    const float n = filter.High(random_.Bipolar());
    const float y = (0.55f * std::sin(2.0f * Pi * phase) * tone + 0.8f * n * noise) * level;
    left_[i] = y * 0.95f;
    right_[i] = y * 1.05f;
  }
  Deposit(Bus::Drums, first, frames, 0.0f, 0.22f);
}

void Band::Hat(double start, float level, bool open) {
  const std::size_t first = ToFrame(start);
  const std::size_t frames = Prepare(first, ToFrame(open ? 0.35 : 0.08));
  if (frames == 0) return;
  float amplitude = 1.0f;
  const float coef = std::exp(-1.0f / ((open ? 0.09f : 0.018f) * SoundtrackSampleRate));
  StateVariableFilter filter;
  filter.Set(8000.0f, 0.9f);
  for (std::size_t i = 0; i < frames; ++i) {
    amplitude *= coef;
    const float y = filter.High(random_.Bipolar()) * amplitude * level;
    left_[i] = y * 0.8f;
    right_[i] = y * 1.2f;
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
    left_[i] = filterLeft.High(random_.Bipolar()) * amplitude * level;
    right_[i] = filterRight.High(random_.Bipolar()) * amplitude * level;
  }
  Deposit(Bus::Drums, first, frames, 0.0f, 0.25f);
}

void Band::Riser(double start, double length, float level) {
  const std::size_t first = ToFrame(start);
  const std::size_t gate = ToFrame(length);
  const std::size_t frames = Prepare(first, gate);
  if (frames == 0) return;
  StateVariableFilter filterLeft, filterRight;
  for (std::size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(gate);
    if (i % 64 == 0) {
      const float hz = 300.0f * std::pow(20.0f, t);  // 300 Hz up to 6 kHz
      filterLeft.Set(hz, 3.0f);
      filterRight.Set(hz * 1.08f, 3.0f);
    }
    const float amplitude = t * t * level;
    filterLeft.Low(random_.Bipolar());
    filterRight.Low(random_.Bipolar());
    left_[i] = filterLeft.Band * amplitude;
    right_[i] = filterRight.Band * amplitude;
  }
  Deposit(Bus::Drums, first, frames, 0.0f, 0.3f);
}

// Plays one bar of the plan.
void PlayBar(Band& band, int bar, const BarPlan& p) {
  auto at = [bar](double step) { return StepTime(bar, step); };

  // Pads: the chord for the whole bar; the final one rings for seconds.
  if (p.PadLevel > 0.0f) {
    int notes[4];
    PadVoicing(p.Harmony, notes);
    notes[3] = notes[0] + 12;
    const bool last = p.Part == Section::Ending;
    band.Pad(at(0), last ? 0.6 : BarSeconds, notes, 4, 0.42f * p.PadLevel, p.PadCutoffFrom, p.PadCutoffTo,
             last ? 1.4f : 0.35f);
  }

  // Arpeggio over the pad's chord tones. 1: eighths; 2: sixteenths
  // in a turning figure; 3: sixteenths climbing through two octaves.
  if (p.ArpMode > 0) {
    int chordNotes[3];
    PadVoicing(p.Harmony, chordNotes);
    // The two-octave climb starts at the pad's own octave so its top stays
    // below 1.7 kHz instead of turning shrill.
    const int lift = p.ArpMode == 3 ? 0 : 12;
    int tones[8];
    for (int i = 0; i < 3; ++i) tones[i] = chordNotes[i] + lift;
    tones[3] = chordNotes[0] + lift + 12;
    for (int i = 0; i < 4; ++i) tones[4 + i] = tones[i] + 12;
    static constexpr int Turning[16] = {0, 2, 1, 3, 2, 1, 0, 2, 1, 3, 2, 0, 1, 2, 3, 1};
    static constexpr int Climbing[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 2, 3};
    const int stride = p.ArpMode == 1 ? 2 : 1;
    for (int step = 0; step < StepsPerBar; step += stride) {
      const int index = p.ArpMode == 3 ? Climbing[step] : Turning[step];
      const float accent = step % 4 == 2 ? 1.0f : 0.75f;
      const float pan = (step % 2 == 0) ? -0.45f : 0.45f;
      band.Pluck(at(step), tones[index], 0.16f * p.ArpLevel * accent, p.ArpCutoff, pan);
    }
  }

  // Bass. 1: a held root; 2: off-beat eighths; 3: off-beat pairs with an
  // octave jump; 4: rolling sixteenths between the kicks.
  const int root = BassNote(p.Harmony);
  switch (p.BassMode) {
    case 1: band.Bass(at(0), BarSeconds * 0.95, root, 0.42f, 0.15f); break;
    case 2:
      for (int step = 2; step < StepsPerBar; step += 4) band.Bass(at(step), StepSeconds * 1.6, root, 0.42f, 0.04f);
      break;
    case 3:
      for (int step = 2; step < StepsPerBar; step += 4) {
        band.Bass(at(step), StepSeconds * 0.9, root, 0.42f, 0.03f);
        band.Bass(at(step + 1), StepSeconds * 0.9, step % 8 == 2 ? root : root + 12, 0.36f, 0.03f);
      }
      break;
    case 4:
      for (int step = 0; step < StepsPerBar; ++step) {
        if (step % 4 == 0) continue;
        band.Bass(at(step), StepSeconds * 0.8, step == 7 || step == 15 ? root + 12 : root, 0.38f, 0.03f);
      }
      break;
    default: break;
  }

  // Drums. Kick 1: four on the floor; 2: half-time. Snare 1: beats two and
  // four; 2: beat three; 3: a roll building over the second half of the bar.
  if (p.KickMode == 1) {
    for (int beat = 0; beat < 4; ++beat) band.Kick(at(beat * 4), 1.0f);
  } else if (p.KickMode == 2) {
    band.Kick(at(0), 1.0f);
    band.Kick(at(10), 0.8f);
    if (bar % 2 == 1) band.Kick(at(14), 0.6f);
  }
  if (p.SnareMode == 1) {
    band.Snare(at(4), 0.8f);
    band.Snare(at(12), 0.8f);
    if (bar % 4 == 3) band.Snare(at(15), 0.35f);  // pickup into the next pattern
  } else if (p.SnareMode == 2) {
    band.Snare(at(8), 0.85f);
  } else if (p.SnareMode == 3) {
    for (int step = 8; step < StepsPerBar; ++step) band.Snare(at(step), 0.2f + 0.08f * (step - 8));
  }
  // Hats. 1: off-beat eighths; 2: sixteenths, off-beats accented; 3: closed
  // sixteenths with open hats on the off-beats.
  for (int step = 0; step < StepsPerBar; ++step) {
    const bool offBeat = step % 4 == 2;
    if (p.HatMode == 1 && offBeat) band.Hat(at(step), 0.32f, false);
    if (p.HatMode == 2) band.Hat(at(step), offBeat ? 0.34f : 0.16f, false);
    if (p.HatMode == 3) band.Hat(at(step), offBeat ? 0.22f : 0.16f, offBeat);
  }
  if (p.Crash) band.Crash(at(0), 0.2f);
  if (p.Riser) band.Riser(at(0), BarSeconds, 0.22f);

  // Tunes: the bar's share of the four-bar melody.
  const int patternStep = (bar % 4) * StepsPerBar;
  for (int voice = 0; voice < 2; ++voice) {
    const bool lead = voice == 0;
    const Melody melody = MelodyById(lead ? p.LeadTune : p.BellTune);
    for (int i = 0; i < melody.Count; ++i) {
      const MelodyNote& n = melody.Notes[i];
      if (n.Step < patternStep || n.Step >= patternStep + StepsPerBar) continue;
      const double start = at(n.Step - patternStep);
      if (lead) {
        band.Lead(start, n.Length * StepSeconds * 0.92, n.Note, 0.25f);
        if (p.LeadDoubled) band.Lead(start, n.Length * StepSeconds * 0.92, n.Note + 12, 0.1f);
      } else {
        band.Bell(start, n.Note, 0.26f);
      }
    }
  }

  // The final hit: kick, a long low A and a bell on the tonic.
  if (p.Part == Section::Ending) {
    band.Kick(at(0), 1.0f);
    band.Bass(at(0), 0.8, BassNote(p.Harmony), 0.45f, 0.9f);
    band.Bell(at(0), 81, 0.15f);
    band.Bell(at(0), 76, 0.1f);
  }
}

// --------------------------------------------------------------- [effects]
// Ping-pong delay, a dotted eighth (three sixteenths) per side, with a
// low-pass in the feedback so the repeats darken.
void ApplyDelay(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right) {
  const std::size_t length = ToFrame(3 * StepSeconds);
  std::vector<float> lineLeft(length), lineRight(length);
  constexpr float Feedback = 0.42f, Damping = 0.35f, Wet = 0.6f;
  float toneLeft = 0.0f, toneRight = 0.0f;
  std::size_t position = 0;
  for (std::size_t i = 0; i < send.size(); ++i) {
    const float echoLeft = lineLeft[position], echoRight = lineRight[position];
    toneLeft += (echoLeft - toneLeft) * Damping;
    toneRight += (echoRight - toneRight) * Damping;
    lineLeft[position] = send[i] + toneRight * Feedback;
    lineRight[position] = toneLeft * Feedback;
    left[i] += echoLeft * Wet;
    right[i] += echoRight * Wet;
    if (++position == length) position = 0;
  }
}

// Schroeder-style reverb as Freeverb lays it out: eight damped feedback combs
// in parallel and four allpasses in series per side, the right side's delays
// slightly longer to decorrelate the two.
class Reverb {
 public:
  Reverb(float roomSize, float damping) : feedback_(roomSize * 0.28f + 0.7f), damp_(damping * 0.4f) {
    constexpr int Combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    constexpr int Allpasses[4] = {556, 441, 341, 225};
    constexpr int StereoSpread = 23;
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < 8; ++i) combs_[side][i].Buffer.assign(Combs[i] + side * StereoSpread, 0.0f);
      for (int i = 0; i < 4; ++i) allpasses_[side][i].Buffer.assign(Allpasses[i] + side * StereoSpread, 0.0f);
    }
  }

  void Process(const std::vector<float>& send, std::vector<float>& left, std::vector<float>& right, float wet) {
    constexpr float InputGain = 0.015f;
    for (std::size_t i = 0; i < send.size(); ++i) {
      const float input = send[i] * InputGain;
      left[i] += Side(0, input) * wet;
      right[i] += Side(1, input) * wet;
    }
  }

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

  float Side(int side, float input) {
    float out = 0.0f;
    for (Comb& c : combs_[side]) {
      const float y = c.Buffer[c.Index];
      c.Store = y * (1.0f - damp_) + c.Store * damp_;
      c.Buffer[c.Index] = input + c.Store * feedback_;
      if (++c.Index == c.Buffer.size()) c.Index = 0;
      out += y;
    }
    for (Allpass& a : allpasses_[side]) {
      const float buffered = a.Buffer[a.Index];
      a.Buffer[a.Index] = out + buffered * 0.5f;
      out = buffered - out;
      if (++a.Index == a.Buffer.size()) a.Index = 0;
    }
    return out;
  }

  float feedback_, damp_;
  Comb combs_[2][8];
  Allpass allpasses_[2][4];
};

// Sidechain-style pumping: each kick pulls the tonal bus down and lets it
// swell back, which makes the groove breathe and keeps the kick clear.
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

// Denormal floats in the decaying feedback loops would slow the effects by
// orders of magnitude; flush them to zero for this thread and restore the
// caller's setting afterwards.
class FlushDenormals {
 public:
#if defined(__SSE__)
  FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }  // FTZ | DAZ
  ~FlushDenormals() { _mm_setcsr(saved_); }

 private:
  unsigned int saved_;
#endif
};

}  // namespace

// ---------------------------------------------------------------- [master]
StereoSignal RenderSoundtrack() {
  FlushDenormals flushDenormals;
  const std::size_t frames = ToFrame(SoundtrackLength);
  Buses buses(frames);
  {
    Band band(buses);
    for (int bar = 0; bar <= FinalBar; ++bar) PlayBar(band, bar, PlanBar(bar));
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
  const double fadeStart = SoundtrackLength - 2.0;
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

// --------------------------------------------------------------- [encoder]
namespace {

// Owns one LAME encoder.
struct LameDeleter {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

std::string Describe(const char* path, const std::string& cause) { return std::string(path) + ": " + cause; }

bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& cause) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    cause = std::string("cannot open for writing: ") + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    cause = std::string("cannot write: ") + std::strerror(written ? errno : writeErrno);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool EncodeMp3(const StereoSignal& signal, const char* mp3Path, std::string& error) {
  if (signal.Left.size() != signal.Right.size()) {
    error = Describe(mp3Path, "left and right channels differ in length");
    return false;
  }
  std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
  if (!lame) {
    error = Describe(mp3Path, "the MP3 encoder could not be created");
    return false;
  }
  lame_set_in_samplerate(lame.get(), SoundtrackSampleRate);
  lame_set_out_samplerate(lame.get(), SoundtrackSampleRate);
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_brate(lame.get(), SoundtrackBitRate);
  lame_set_quality(lame.get(), 3);
  // No ID3 tag: nothing that could carry a date or differ between runs. The
  // info frame stays: it tells decoders the encoder delay and padding, so the
  // decoded audio starts exactly at 0 ms, which the picture's clock relies on.
  lame_set_write_id3tag_automatic(lame.get(), 0);
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) {
    error = Describe(mp3Path, "the MP3 encoder rejected its settings");
    return false;
  }

  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(SoundtrackBitRate * 1000.0 / 8.0 * SoundtrackLength * 1.05));
  constexpr int Chunk = 8192;
  std::vector<unsigned char> buffer(Chunk * 5 / 4 + 7200);
  for (std::size_t first = 0; first < signal.Frames(); first += Chunk) {
    const int count = static_cast<int>(std::min<std::size_t>(Chunk, signal.Frames() - first));
    const int produced = lame_encode_buffer_ieee_float(lame.get(), signal.Left.data() + first,
                                                       signal.Right.data() + first, count, buffer.data(),
                                                       static_cast<int>(buffer.size()));
    if (produced < 0) {
      error = Describe(mp3Path, "MP3 encoding failed (code " + std::to_string(produced) + ")");
      return false;
    }
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + produced);
  }
  const int flushed = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (flushed < 0) {
    error = Describe(mp3Path, "MP3 encoding failed while flushing (code " + std::to_string(flushed) + ")");
    return false;
  }
  bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + flushed);

  // LAME left an empty first frame for the info tag; fill it in now.
  unsigned char tag[4096];
  const std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
  if (tagSize > sizeof tag || tagSize > bytes.size()) {
    error = Describe(mp3Path, "the MP3 info frame does not fit");
    return false;
  }
  std::copy(tag, tag + tagSize, bytes.begin());

  const std::string temporary = std::string(mp3Path) + ".partial";
  std::string cause;
  if (!WriteWholeFile(temporary, bytes, cause)) {
    error = Describe(temporary.c_str(), cause);
    return false;
  }
  if (std::rename(temporary.c_str(), mp3Path) != 0) {
    error = Describe(mp3Path, std::string("cannot replace: ") + std::strerror(errno));
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteSoundtrack(const char* mp3Path, std::string& error) {
  // Probe the destination folder before spending the synthesis time.
  const std::string probe = std::string(mp3Path) + ".partial";
  FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) {
    error = Describe(mp3Path, std::string("cannot open for writing: ") + std::strerror(errno));
    return false;
  }
  std::fclose(file);
  std::remove(probe.c_str());
  return EncodeMp3(RenderSoundtrack(), mp3Path, error);
}

// ---------------------------------------------------------------- [levels]
namespace {
double ToDecibels(double amplitude) { return amplitude > 1e-10 ? 20.0 * std::log10(amplitude) : -200.0; }
}  // namespace

std::vector<LevelWindow> MeasureLevels(const StereoSignal& signal, double windowSeconds) {
  std::vector<LevelWindow> windows;
  const std::size_t window = std::max<std::size_t>(1, ToFrame(windowSeconds));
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
    level.RmsDecibels = ToDecibels(std::sqrt(sum / (2.0 * static_cast<double>(end - first))));
    level.PeakDecibels = ToDecibels(peak);
    windows.push_back(level);
  }
  return windows;
}

double PeakDecibels(const StereoSignal& signal) {
  double peak = 0.0;
  for (std::size_t i = 0; i < signal.Frames(); ++i)
    peak = std::max({peak, static_cast<double>(std::fabs(signal.Left[i])), static_cast<double>(std::fabs(signal.Right[i]))});
  return ToDecibels(peak);
}
