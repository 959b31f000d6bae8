// The song, written as data: the chords, the tunes, how each section sounds
// and which patterns play in each run of bars. PlanBar reads the tables; the
// rest of the synthesizer only sees the BarPlan it returns.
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

// A value that moves bar by bar through a section: Start on the section's
// first bar, then Rise more every Over bars. Most stay put (Rise 0).
struct Ramp {
  float Start = 0.0f;
  float Rise = 0.0f;
  int Over = 1;
  float At(int sectionBar) const { return Start + Rise * sectionBar / Over; }
};

// How a section sounds: its chords, the pad's level and the low-pass it sweeps
// through over each bar (from, to, in Hz), the arpeggio's level and cutoff.
struct SectionSound {
  Section Part;
  const Chord* Chords;
  Ramp PadLevel, PadCutoffFrom, PadCutoffTo;
  Ramp ArpLevel, ArpCutoff;
};

constexpr SectionSound SectionSounds[] = {
    // section          chords  pad level        pad from     pad to       arp level       arp cutoff
    {Section::Intro,    AmFCG,  {0.5f, 0.5f, 7}, {250, 200},  {450, 200},  {0.35f, 0.08f}, {600, 150}},
    {Section::Credits,  AmFCG,  {1.0f},          {1800},      {2200},      {0.8f},         {1800, 100}},
    {Section::MainA,    AmFCG,  {0.8f},          {2400},      {3000},      {0.9f},         {2200}},
    {Section::MainB,    AmDmFE, {0.8f},          {2400},      {3000},      {0.9f},         {3000}},
    {Section::MainC,    AmFCG,  {0.8f},          {2400},      {3000},      {0.9f},         {3000}},
    {Section::MainD,    DmBbFA, {0.8f},          {2400},      {3000},      {0.9f},         {3000}},
    {Section::MainE,    AmDmFE, {0.8f},          {2400},      {3000},      {0.9f},         {3000}},
    {Section::HalfTime, FGAmE,  {1.1f},          {1400},      {2000},      {0.7f},         {1600}},
    {Section::Finale,   AmFCG,  {1.0f},          {3500},      {4500},      {1.0f},         {3600}},
    {Section::Ending,   AmOnly, {1.2f},          {3000},      {600},       {},             {}},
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

// The whole song, run by run: reading it top to bottom tells the song.
constexpr BarRun Score[] = {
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

// The tables cover every bar once, in order, and list the sections in order.
constexpr bool TablesAreWellFormed() {
  int next = 0;
  for (const BarRun& run : Score) {
    if (run.First != next || run.Last < run.First) return false;
    next = run.Last + 1;
  }
  for (std::size_t i = 0; i < std::size(SectionSounds); ++i)
    if (SectionSounds[i].Part != static_cast<Section>(i)) return false;
  return next == FinalBar + 1 && std::size(SectionSounds) == std::size(SectionFirstBars);
}
static_assert(TablesAreWellFormed(), "the score must cover bars 0 to FinalBar once, and a sound per section");

}  // namespace

Melody MelodyOf(Tune tune) {
  switch (tune) {
    case TuneA: return {MelodyA, static_cast<int>(std::size(MelodyA))};
    case TuneB: return {MelodyB, static_cast<int>(std::size(MelodyB))};
    case TuneD: return {MelodyD, static_cast<int>(std::size(MelodyD))};
    case TuneHalf: return {MelodyHalf, static_cast<int>(std::size(MelodyHalf))};
    default: return {nullptr, 0};
  }
}

BarPlan PlanBar(int bar) {
  assert(bar >= 0 && bar <= FinalBar);
  const BarRun& run = *std::find_if(std::begin(Score), std::end(Score), [bar](const BarRun& r) { return bar <= r.Last; });
  const Section part = SectionOfBar(bar);
  const SectionSound& sound = SectionSounds[static_cast<int>(part)];
  const int sectionBar = bar - FirstBarOf(part);
  BarPlan p;
  p.Part = part;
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
