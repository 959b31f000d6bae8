// The patterns behind the plan's names: which sixteenths each arpeggio, bass
// line, drum pattern and tune plays, at which level, for one bar; and the
// song's kick and snare times gathered from the same drum patterns.
#include "content/music/PlayBar.h"

#include <algorithm>

namespace music {

DrumHits KicksOf(const BarPlan& p, int bar) {
  DrumHits kicks;
  auto hit = [&kicks](int step, float level) { kicks.Hits[kicks.Count++] = {step, level}; };
  if (p.Kick == KickFour) {
    for (int beat = 0; beat < 4; ++beat) hit(beat * 4, 1.0f);
  } else if (p.Kick == KickHalfTime) {
    hit(0, 1.0f);
    hit(10, 0.8f);
    if (bar % 2 == 1) hit(14, 0.6f);
  }
  return kicks;
}

DrumHits SnaresOf(const BarPlan& p, int bar) {
  DrumHits snares;
  auto hit = [&snares](int step, float level) { snares.Hits[snares.Count++] = {step, level}; };
  if (p.Snare == SnareBackbeat) {
    hit(4, 0.8f);
    hit(12, 0.8f);
    if (bar % 4 == 3) hit(15, 0.35f);  // pickup into the next pattern
  } else if (p.Snare == SnareBeatThree) {
    hit(8, 0.85f);
  } else if (p.Snare == SnareRoll) {
    for (int step = 8; step < StepsPerBar; ++step) hit(step, 0.2f + 0.08f * (step - 8));
  }
  return snares;
}

void PlayBar(Band& band, int bar, const BarPlan& p) {
  auto at = [bar](double step) { return StepTime(bar, step); };

  // Pads: the chord for the whole bar; the final one rings for seconds.
  if (p.PadLevel > 0.0f) {
    int notes[4];
    PadVoicing(p.Harmony, notes);
    notes[3] = notes[0] + 12;
    const bool last = p.FinalHit;
    band.Pad(at(0), last ? 0.6 : BarSeconds, notes, 4, 0.42f * p.PadLevel, p.PadCutoffFrom, p.PadCutoffTo,
             last ? 1.4f : 0.35f);
  }

  // Arpeggio over the pad's chord tones.
  if (p.Arp != NoArp) {
    int chordNotes[3];
    PadVoicing(p.Harmony, chordNotes);
    // The two-octave climb starts at the pad's own octave so its top stays
    // below 1.7 kHz instead of turning shrill.
    const int lift = p.Arp == ArpClimb ? 0 : 12;
    int tones[8];
    for (int i = 0; i < 3; ++i) tones[i] = chordNotes[i] + lift;
    tones[3] = chordNotes[0] + lift + 12;
    for (int i = 0; i < 4; ++i) tones[4 + i] = tones[i] + 12;
    static constexpr int Turning[16] = {0, 2, 1, 3, 2, 1, 0, 2, 1, 3, 2, 0, 1, 2, 3, 1};
    static constexpr int Climbing[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 2, 3};
    const int stride = p.Arp == ArpEighths ? 2 : 1;
    for (int step = 0; step < StepsPerBar; step += stride) {
      const int index = p.Arp == ArpClimb ? Climbing[step] : Turning[step];
      const float accent = step % 4 == 2 ? 1.0f : 0.75f;
      const float pan = (step % 2 == 0) ? -0.45f : 0.45f;
      band.Pluck(at(step), tones[index], 0.16f * p.ArpLevel * accent, p.ArpCutoff, pan);
    }
  }

  // Bass on the chord's root.
  const int root = BassNote(p.Harmony);
  switch (p.Bass) {
    case BassHeld: band.Bass(at(0), BarSeconds * 0.95, root, 0.42f, 0.15f); break;
    case BassOffBeats:
      for (int step = 2; step < StepsPerBar; step += 4) band.Bass(at(step), StepSeconds * 1.6, root, 0.42f, 0.04f);
      break;
    case BassOctaves:
      for (int step = 2; step < StepsPerBar; step += 4) {
        band.Bass(at(step), StepSeconds * 0.9, root, 0.42f, 0.03f);
        band.Bass(at(step + 1), StepSeconds * 0.9, step % 8 == 2 ? root : root + 12, 0.36f, 0.03f);
      }
      break;
    case BassRolling:
      for (int step = 0; step < StepsPerBar; ++step) {
        if (step % 4 == 0) continue;
        band.Bass(at(step), StepSeconds * 0.8, step == 7 || step == 15 ? root + 12 : root, 0.38f, 0.03f);
      }
      break;
    case NoBass: break;
  }

  // Drums.
  for (const DrumHit& kick : KicksOf(p, bar)) band.Kick(at(kick.Step), kick.Level);
  for (const DrumHit& snare : SnaresOf(p, bar)) band.Snare(at(snare.Step), snare.Level);
  for (int step = 0; step < StepsPerBar; ++step) {
    const bool offBeat = step % 4 == 2;
    if (p.Hats == HatsOffBeats && offBeat) band.Hat(at(step), 0.32f, false);
    if (p.Hats == HatsSixteenths) band.Hat(at(step), offBeat ? 0.34f : 0.16f, false);
    if (p.Hats == HatsOpen) band.Hat(at(step), offBeat ? 0.22f : 0.16f, offBeat);
  }
  if (p.Crash) band.Crash(at(0), 0.2f);
  if (p.Riser) band.Riser(at(0), BarSeconds, 0.22f);

  // Tunes: the bar's share of the four-bar melody.
  const int patternStep = (bar % 4) * StepsPerBar;
  for (int voice = 0; voice < 2; ++voice) {
    const bool lead = voice == 0;
    const Melody melody = MelodyOf(lead ? p.LeadTune : p.BellTune);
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

  // The final hit: kick, a long low root and a bell on the root (E5 to D#6)
  // over its fifth below. It comes last in the bar, after the crash, and the
  // order of the calls matters: the drums draw their noise from one sequence.
  if (p.FinalHit) {
    band.Kick(at(FinalHitKick.Step), FinalHitKick.Level);
    band.Bass(at(0), 0.8, BassNote(p.Harmony), 0.45f, 0.9f);
    const int bellRoot = 76 + (p.Harmony.Root - 4 + 12) % 12;
    band.Bell(at(0), bellRoot, 0.15f);
    band.Bell(at(0), bellRoot - 5, 0.1f);
  }
}

}  // namespace music

namespace {

// The times of the hits `hitsOf` lists in every bar of `song`, in order.
template <typename HitsOf>
std::vector<double> DrumTimes(Song song, HitsOf hitsOf) {
  std::vector<double> times;
  for (int bar = 0; bar <= music::FinalBarOf(song); ++bar) {
    const music::BarPlan plan = music::PlanBar(song, bar);
    for (const music::DrumHit& hit : hitsOf(plan, bar)) times.push_back(music::StepTime(bar, hit.Step));
  }
  std::sort(times.begin(), times.end());  // the final hit's kick may join a pattern's
  return times;
}

}  // namespace

std::vector<double> KickTimes(Song song) {
  return DrumTimes(song, [](const music::BarPlan& plan, int bar) {
    music::DrumHits kicks = music::KicksOf(plan, bar);
    if (plan.FinalHit) kicks.Hits[kicks.Count++] = music::FinalHitKick;
    return kicks;
  });
}

std::vector<double> SnareTimes(Song song) { return DrumTimes(song, music::SnaresOf); }
