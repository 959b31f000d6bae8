// The songs, written as data: the chords, the tunes, how each section sounds
// and which patterns play in each run of bars, one pair of tables per song.
// PlanBar reads them; the rest of the synthesizer only sees the BarPlan.
#include "content/music/Arrangement.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace music {
namespace {

// One chord per bar, four bars per pattern.
constexpr Chord AmFCG[4] = {{9, true}, {5, false}, {0, false}, {7, false}};
constexpr Chord AmDmFE[4] = {{9, true}, {2, true}, {5, false}, {4, false}};
constexpr Chord DmBbFA[4] = {{2, true}, {10, false}, {5, false}, {9, false}};
constexpr Chord FGAmE[4] = {{5, false}, {7, false}, {9, true}, {4, false}};
constexpr Chord AmOnly[4] = {{9, true}, {9, true}, {9, true}, {9, true}};
constexpr Chord EmCAmB[4] = {{4, true}, {0, false}, {9, true}, {11, false}};
constexpr Chord CDBmEm[4] = {{0, false}, {2, false}, {11, true}, {4, true}};
constexpr Chord EmOnly[4] = {{4, true}, {4, true}, {4, true}, {4, true}};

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
constexpr MelodyNote MelodyE[] = {
    {0, 4, 71},  {4, 2, 74},  {6, 2, 76},  {8, 6, 79},  {14, 2, 78},  // Em
    {16, 6, 76}, {22, 2, 74}, {24, 4, 72}, {28, 4, 67},               // C
    {32, 3, 69}, {35, 3, 72}, {38, 2, 76}, {40, 6, 81}, {46, 2, 79},  // Am
    {48, 8, 78}, {56, 4, 75}, {60, 4, 71},                            // B
};
// Shorter notes on the off-sixteenths: the drop's tune pushes against the kick.
constexpr MelodyNote MelodyC[] = {
    {0, 3, 79},  {3, 3, 76},  {6, 2, 72},  {8, 3, 76},  {11, 3, 79}, {14, 2, 81},  // C
    {16, 3, 78}, {19, 3, 74}, {22, 2, 69}, {24, 3, 74}, {27, 3, 78}, {30, 2, 81},  // D
    {32, 6, 78}, {38, 2, 74}, {40, 4, 71}, {44, 4, 74},                            // Bm
    {48, 8, 76}, {56, 4, 79}, {60, 4, 71},                                         // Em
};

// A value that moves bar by bar through a section: Start on the section's
// first bar, then Rise more every Over bars. Most stay put (Rise 0).
struct Ramp {
  float Start = 0.0f;
  float Rise = 0.0f;
  int Over = 1;
  float At(int sectionBar) const { return Start + Rise * sectionBar / Over; }
};

// How a section sounds from its first bar on: its chords, the pad's level and
// the low-pass it sweeps through over each bar (from, to, in Hz), the
// arpeggio's level and cutoff.
struct SectionSound {
  int FirstBar;
  const Chord* Chords;
  Ramp PadLevel, PadCutoffFrom, PadCutoffTo;
  Ramp ArpLevel, ArpCutoff;
};

// In a break the pad closes over the bar instead, into the cut to black.
constexpr float BreakPadCutoffFrom = 3000.0f, BreakPadCutoffTo = 900.0f;

// What plays through bars First to Last. Crash: a cymbal on the first of them.
// Riser: a noise sweep through the last, into the next section. Break: drums
// and bass drop out and the pad closes while the picture fades through black.
struct BarRun {
  int First, Last;
  ArpPattern Arp;
  BassLine Bass;
  KickPattern Kick;
  SnarePattern Snare;
  HatPattern Hats;
  Tune Lead;
  bool LeadDoubled;  // x2: the lead an octave above as well
  Tune Bell;
  bool Crash, Riser, Break;
};

// ---- Nocturne: the built-in production, 226.5 s --------------------------

// The sections follow the picture's cuts at 15, 30, 60, 90, 120, 150, 180 and
// 210 s; the production ends at 221.25 s, bar 118, which holds the final hit.
constexpr SectionSound NocturneSections[] = {
    // first bar  chords  pad level        pad from     pad to       arp level       arp cutoff
    {0,           AmFCG,  {0.5f, 0.5f, 7}, {250, 200},  {450, 200},  {0.35f, 0.08f}, {600, 150}},   // intro
    {8,           AmFCG,  {1.0f},          {1800},      {2200},      {0.8f},         {1800, 100}},  // credits
    {16,          AmFCG,  {0.8f},          {2400},      {3000},      {0.9f},         {2200}},       // main A
    {32,          AmDmFE, {0.8f},          {2400},      {3000},      {0.9f},         {3000}},       // main B
    {48,          AmFCG,  {0.8f},          {2400},      {3000},      {0.9f},         {3000}},       // main C
    {64,          DmBbFA, {0.8f},          {2400},      {3000},      {0.9f},         {3000}},       // main D
    {80,          AmDmFE, {0.8f},          {2400},      {3000},      {0.9f},         {3000}},       // main E
    {96,          FGAmE,  {1.1f},          {1400},      {2000},      {0.7f},         {1600}},       // half-time
    {112,         AmFCG,  {1.0f},          {3500},      {4500},      {1.0f},         {3600}},       // finale
    {118,         AmOnly, {1.2f},          {3000},      {600},       {},             {}},           // ending
};

// The whole song, run by run: reading it top to bottom tells the song.
constexpr BarRun NocturneScore[] = {
    // bars    arpeggio       bass          kick          snare           hats            lead      x2     bell      crash  riser  break
    // Intro: pads swell out of silence, a soft arpeggio and a bell find the tune.
    {0, 1,     NoArp,         NoBass,       NoKick,       NoSnare,        NoHats,         NoTune,   false, NoTune,   false, false, false},
    {2, 3,     ArpEighths,    NoBass,       NoKick,       NoSnare,        NoHats,         NoTune,   false, NoTune,   false, false, false},
    {4, 5,     ArpEighths,    NoBass,       NoKick,       NoSnare,        NoHats,         NoTune,   false, TuneA,    false, false, false},
    {6, 7,     ArpSixteenths, NoBass,       NoKick,       NoSnare,        NoHats,         NoTune,   false, TuneA,    false, true,  false},
    // Credits: the groove assembles: hats, then bass, then the kick; a roll into 30 s.
    {8, 11,    ArpSixteenths, BassHeld,     NoKick,       NoSnare,        HatsOffBeats,   NoTune,   false, TuneA,    true,  false, false},
    {12, 14,   ArpSixteenths, BassOffBeats, KickFour,     NoSnare,        HatsOffBeats,   NoTune,   false, TuneA,    false, false, false},
    {15, 15,   ArpSixteenths, BassOffBeats, NoKick,       SnareRoll,      HatsOffBeats,   NoTune,   false, TuneA,    false, true,  false},
    // Main: the full groove. Every 30 s brings new chords, tune, bass line or
    // hats, and each part ends on a break into the picture's cut to black.
    {16, 19,   ArpSixteenths, BassOffBeats, KickFour,     SnareBackbeat,  HatsSixteenths, NoTune,   false, NoTune,   true,  false, false},
    {20, 30,   ArpSixteenths, BassOffBeats, KickFour,     SnareBackbeat,  HatsSixteenths, TuneA,    false, NoTune,   false, false, false},
    {31, 31,   ArpSixteenths, NoBass,       NoKick,       SnareRoll,      NoHats,         NoTune,   false, NoTune,   false, true,  true},
    {32, 46,   ArpSixteenths, BassOctaves,  KickFour,     SnareBackbeat,  HatsOpen,       TuneB,    false, NoTune,   true,  false, false},
    {47, 47,   ArpSixteenths, NoBass,       NoKick,       SnareRoll,      NoHats,         NoTune,   false, NoTune,   false, true,  true},
    {48, 62,   ArpClimb,      BassOctaves,  KickFour,     SnareBackbeat,  HatsOpen,       TuneA,    true,  NoTune,   true,  false, false},
    {63, 63,   ArpClimb,      NoBass,       NoKick,       SnareRoll,      NoHats,         NoTune,   false, NoTune,   false, true,  true},
    {64, 78,   ArpSixteenths, BassOctaves,  KickFour,     SnareBackbeat,  HatsOpen,       TuneD,    false, NoTune,   true,  false, false},
    {79, 79,   ArpSixteenths, NoBass,       NoKick,       SnareRoll,      NoHats,         NoTune,   false, NoTune,   false, true,  true},
    {80, 87,   ArpClimb,      BassRolling,  KickFour,     SnareBackbeat,  HatsOpen,       TuneB,    false, NoTune,   true,  false, false},
    {88, 94,   ArpClimb,      BassRolling,  KickFour,     SnareBackbeat,  HatsOpen,       TuneB,    true,  NoTune,   false, false, false},
    {95, 95,   ArpClimb,      NoBass,       NoKick,       SnareRoll,      NoHats,         NoTune,   false, NoTune,   false, true,  true},
    // Half-time: the kick and snare at half the rate, long bass notes, a bell
    // tune over a wide, louder pad.
    {96, 103,  ArpEighths,    BassHeld,     KickHalfTime, SnareBeatThree, HatsOffBeats,   NoTune,   false, TuneHalf, true,  false, false},
    {104, 110, ArpEighths,    BassHeld,     KickHalfTime, SnareBeatThree, HatsOffBeats,   NoTune,   false, TuneHalf, true,  false, false},
    {111, 111, ArpEighths,    BassHeld,     NoKick,       SnareRoll,      HatsOffBeats,   NoTune,   false, TuneHalf, false, true,  false},
    // Finale: everything at once, the brightest pad, the first tune doubled.
    {112, 115, ArpClimb,      BassRolling,  KickFour,     SnareBackbeat,  HatsOpen,       TuneA,    true,  NoTune,   true,  false, false},
    {116, 117, ArpClimb,      BassRolling,  KickFour,     SnareBackbeat,  HatsOpen,       TuneA,    true,  NoTune,   true,  false, false},
    // Ending: the last hit on A minor; its voices decay past the end of the picture.
    {118, 118, NoArp,         NoBass,       NoKick,       NoSnare,        NoHats,         NoTune,   false, NoTune,   true,  false, false},
};

// ---- Example: the example production, 64 s ----------------------------------

// Sixteen bars to build, a break, the drop at exactly 30 s (bar 16), a short
// outro and the final hit at 60 s (bar 32), in E minor to set it apart.
constexpr SectionSound ExampleSections[] = {
    // first bar  chords  pad level        pad from     pad to       arp level       arp cutoff
    {0,           EmCAmB, {0.6f, 0.4f, 3}, {400, 300},  {700, 400},  {0.5f, 0.1f},   {900, 300}},   // intro
    {4,           EmCAmB, {0.8f},          {1800},      {2400},      {0.7f},         {1800, 150}},  // build
    {8,           EmCAmB, {0.7f},          {2200},      {2800},      {0.8f},         {2400}},       // groove
    {16,          CDBmEm, {1.0f},          {3500},      {4500},      {1.0f},         {3600}},       // drop
    {30,          EmCAmB, {1.1f},          {2000},      {1400},      {0.7f},         {1600}},       // outro
    {32,          EmOnly, {1.2f},          {3000},      {600},       {},             {}},           // ending
};

constexpr BarRun ExampleScore[] = {
    // bars    arpeggio       bass          kick          snare           hats            lead      x2     bell      crash  riser  break
    // Intro: the pad opens under a soft arpeggio; a sweep into the beat.
    {0, 3,     ArpEighths,    NoBass,       NoKick,       NoSnare,        NoHats,         NoTune,   false, NoTune,   false, true,  false},
    // Build: the kick on every beat, off-beat hats and bass; the bell hints at the tune.
    {4, 7,     ArpSixteenths, BassOffBeats, KickFour,     NoSnare,        HatsOffBeats,   NoTune,   false, TuneE,    true,  false, false},
    // Groove: the snare on two and four, the lead takes the tune.
    {8, 14,    ArpSixteenths, BassOffBeats, KickFour,     SnareBackbeat,  HatsSixteenths, TuneE,    false, NoTune,   true,  false, false},
    // Break: drums and bass out, a snare roll and a sweep into the drop.
    {15, 15,   ArpSixteenths, NoBass,       NoKick,       SnareRoll,      NoHats,         NoTune,   false, NoTune,   false, true,  true},
    // Drop at 30 s: new chords, rolling bass, the second tune doubled over the climbing arpeggio.
    {16, 23,   ArpClimb,      BassRolling,  KickFour,     SnareBackbeat,  HatsOpen,       TuneC,    true,  NoTune,   true,  false, false},
    {24, 29,   ArpClimb,      BassRolling,  KickFour,     SnareBackbeat,  HatsOpen,       TuneC,    true,  NoTune,   true,  false, false},
    // Outro: half-time kick and snare under long bass notes; the bell ends the first tune.
    {30, 31,   ArpEighths,    BassHeld,     KickHalfTime, SnareBeatThree, HatsOffBeats,   NoTune,   false, TuneE,    false, false, false},
    // Ending at 60 s: the last hit on E minor, decaying into the fade.
    {32, 32,   NoArp,         NoBass,       NoKick,       NoSnare,        NoHats,         NoTune,   false, NoTune,   true,  false, false},
};

// ---- Both songs ----------------------------------------------------------------

// A song: its two tables, its last bar (the final hit) and its length.
struct SongScore {
  const SectionSound* Sections;
  int SectionCount;
  const BarRun* Runs;
  int RunCount;
  int FinalBar;
  double Length;  // seconds of audio: the final hit rings on, the last 2 s fade out
};

template <std::size_t SectionCount, std::size_t RunCount>
constexpr SongScore ScoreOf(const SectionSound (&sections)[SectionCount], const BarRun (&runs)[RunCount],
                            double length) {
  return {sections, static_cast<int>(SectionCount), runs, static_cast<int>(RunCount), runs[RunCount - 1].Last,
          length};
}

// In the order of Song.
constexpr SongScore Songs[] = {
    ScoreOf(NocturneSections, NocturneScore, SoundtrackLength),
    ScoreOf(ExampleSections, ExampleScore, 64.0),
};

// The runs cover every bar once, in order; the sections start at bar 0, in
// order, the last on the final bar alone; the final hit rings before the fade.
constexpr bool IsWellFormed(const SongScore& song) {
  int next = 0;
  for (int i = 0; i < song.RunCount; ++i) {
    if (song.Runs[i].First != next || song.Runs[i].Last < song.Runs[i].First) return false;
    next = song.Runs[i].Last + 1;
  }
  if (song.Sections[0].FirstBar != 0 || song.Sections[song.SectionCount - 1].FirstBar != song.FinalBar) return false;
  for (int i = 1; i < song.SectionCount; ++i)
    if (song.Sections[i].FirstBar <= song.Sections[i - 1].FirstBar) return false;
  return (song.FinalBar + 1) * BarSeconds + 2.0 <= song.Length;
}
static_assert(std::size(Songs) == static_cast<std::size_t>(Song::Example) + 1, "a score per song");
static_assert(IsWellFormed(Songs[0]) && IsWellFormed(Songs[1]),
              "a score covers bars 0 to its final bar once, its sections start in order at bar 0 and the last "
              "holds only the final bar");
static_assert(Songs[static_cast<int>(Song::Example)].FinalBar * BarSeconds == 60.0, "the example's final hit at 60 s");

const SongScore& ScoreOf(Song song) { return Songs[static_cast<int>(song)]; }

}  // namespace

Melody MelodyOf(Tune tune) {
  switch (tune) {
    case TuneA: return {MelodyA, static_cast<int>(std::size(MelodyA))};
    case TuneB: return {MelodyB, static_cast<int>(std::size(MelodyB))};
    case TuneD: return {MelodyD, static_cast<int>(std::size(MelodyD))};
    case TuneHalf: return {MelodyHalf, static_cast<int>(std::size(MelodyHalf))};
    case TuneE: return {MelodyE, static_cast<int>(std::size(MelodyE))};
    case TuneC: return {MelodyC, static_cast<int>(std::size(MelodyC))};
    default: return {nullptr, 0};
  }
}

int FinalBarOf(Song song) { return ScoreOf(song).FinalBar; }

BarPlan PlanBar(Song song, int bar) {
  const SongScore& score = ScoreOf(song);
  assert(bar >= 0 && bar <= score.FinalBar);
  const BarRun& run = *std::find_if(score.Runs, score.Runs + score.RunCount,
                                    [bar](const BarRun& r) { return bar <= r.Last; });
  const SectionSound& sound = *(std::find_if(score.Sections, score.Sections + score.SectionCount,
                                             [bar](const SectionSound& s) { return bar < s.FirstBar; }) -
                                1);
  const int sectionBar = bar - sound.FirstBar;
  BarPlan p;
  p.Harmony = sound.Chords[bar % 4];
  p.PadLevel = sound.PadLevel.At(sectionBar);
  p.PadCutoffFrom = run.Break ? BreakPadCutoffFrom : sound.PadCutoffFrom.At(sectionBar);
  p.PadCutoffTo = run.Break ? BreakPadCutoffTo : sound.PadCutoffTo.At(sectionBar);
  p.Arp = run.Arp;
  p.ArpLevel = sound.ArpLevel.At(sectionBar);
  p.ArpCutoff = sound.ArpCutoff.At(sectionBar);
  p.Bass = run.Bass;
  p.Kick = run.Kick;
  p.Snare = run.Snare;
  p.Hats = run.Hats;
  p.LeadTune = run.Lead;
  p.LeadDoubled = run.LeadDoubled;
  p.BellTune = run.Bell;
  p.Crash = run.Crash && bar == run.First;
  p.Riser = run.Riser && bar == run.Last;
  p.Break = run.Break;
  p.FinalHit = bar == score.FinalBar;
  return p;
}

void PadVoicing(const Chord& chord, int notes[3]) {
  const int intervals[3] = {0, chord.Minor ? 3 : 4, 7};
  for (int i = 0; i < 3; ++i) {
    int pitchClass = (chord.Root + intervals[i]) % 12;
    notes[i] = 57 + (pitchClass - 9 + 12) % 12;
  }
  std::sort(notes, notes + 3);
}

int BassNote(const Chord& chord) { return 33 + (chord.Root - 9 + 12) % 12; }  // A1..G#2

}  // namespace music

double SongLength(Song song) { return music::ScoreOf(song).Length; }
