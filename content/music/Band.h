// The instruments: pad, pluck, bass, lead, bell and the drums, each rendered
// note by note into the buses that the effects and the mix-down read. Owns
// only its scratch buffers; PlayBar calls it, RenderSoundtrack owns the buses.
#pragma once

#include <cstddef>
#include <vector>

#include "content/music/Dsp.h"

namespace music {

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

// Every note starts at `start` seconds; notes that would run past the buses'
// end are cut there.
class Band {
 public:
  explicit Band(Buses& buses) : Out(buses) {}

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

  Buses& Out;
  std::vector<float> ScratchLeft, ScratchRight, ScratchEnvelope;  // one voice, before it is deposited
  Random Noise{0x51A7E5u};
};

}  // namespace music
