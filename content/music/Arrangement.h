// The arrangement: which chords, tunes and patterns play in each bar. Each song
// is written as two tables in Arrangement.cpp (a row per section for the
// chords and the pad and arpeggio sound, a row per run of bars for the
// patterns); PlanBar reads a song's tables into one bar's plan, which PlayBar
// performs. Both songs go through the same PlanBar, PlayBar and mix-down.
#pragma once

#include "content/music/SongTime.h"

namespace music {

struct Chord {
  int Root;  // pitch class, C = 0, A = 9
  bool Minor;
};

struct MelodyNote {
  int Step;    // sixteenth within the four-bar pattern
  int Length;  // sixteenths
  int Note;    // MIDI
};

struct Melody {
  const MelodyNote* Notes;
  int Count;
};

// The four-bar tunes the lead and the bell play; named after the chords they
// were written over (A: Am F C G, B: Am Dm F E, D: Dm Bb F A, Half: F G Am E,
// E: Em C Am B, C: C D Bm Em).
enum Tune { NoTune, TuneA, TuneB, TuneD, TuneHalf, TuneE, TuneC };

// The notes of `tune`; NoTune has none.
Melody MelodyOf(Tune tune);

// The arpeggio over the pad's chord tones: eighths or sixteenths in a turning
// figure, or sixteenths climbing through two octaves.
enum ArpPattern { NoArp, ArpEighths, ArpSixteenths, ArpClimb };
// A held root; off-beat eighths; off-beat pairs with an octave jump; rolling
// sixteenths between the kicks.
enum BassLine { NoBass, BassHeld, BassOffBeats, BassOctaves, BassRolling };
// Four on the floor; half-time.
enum KickPattern { NoKick, KickFour, KickHalfTime };
// Beats two and four; beat three; a roll building over the second half of the bar.
enum SnarePattern { NoSnare, SnareBackbeat, SnareBeatThree, SnareRoll };
// Off-beat eighths; sixteenths, off-beats accented; closed sixteenths with
// open hats on the off-beats.
enum HatPattern { NoHats, HatsOffBeats, HatsSixteenths, HatsOpen };

// What plays in one bar.
struct BarPlan {
  Chord Harmony{9, true};
  float PadLevel = 0.0f, PadCutoffFrom = 1000.0f, PadCutoffTo = 1000.0f;
  ArpPattern Arp = NoArp;
  float ArpLevel = 0.0f, ArpCutoff = 1500.0f;
  BassLine Bass = NoBass;
  KickPattern Kick = NoKick;
  SnarePattern Snare = NoSnare;
  HatPattern Hats = NoHats;
  Tune LeadTune = NoTune;
  bool LeadDoubled = false;  // an octave above as well
  Tune BellTune = NoTune;
  bool Crash = false;  // cymbal on the downbeat
  bool Riser = false;  // noise sweep into the next bar
  bool Break = false;  // drums and bass drop out: the picture fades through black
  bool FinalHit = false;  // the song's last bar: one hit whose voices decay to the end
};

// The song's last bar, which holds only the final hit: bar 118 (221.25 s) of
// Nocturne, bar 32 (60 s) of Example.
int FinalBarOf(Song song);

// The plan of bar `bar` of `song`, 0 to FinalBarOf(song).
BarPlan PlanBar(Song song, int bar);

// Chord tones (root, third, fifth) placed between A3 and G#4, so the pad
// moves by small steps from chord to chord.
void PadVoicing(const Chord& chord, int notes[3]);

// The chord's root between A1 and G#2.
int BassNote(const Chord& chord);

}  // namespace music
