// Performing the arrangement: one bar's plan turned into notes on the band,
// which is where each pattern of Arrangement.h gets its rhythm and pitches.
// Called by RenderSoundtrack once per bar; KickTimes and SnareTimes read the
// drum patterns from here too, so the lists and the audio cannot disagree.
#pragma once

#include "content/music/Arrangement.h"
#include "content/music/Band.h"

namespace music {

// One drum hit: its sixteenth in the bar and its level.
struct DrumHit {
  int Step;
  float Level;
};

// The hits of one drum pattern in one bar, in order, at most one a sixteenth.
struct DrumHits {
  DrumHit Hits[StepsPerBar];
  int Count = 0;
  const DrumHit* begin() const { return Hits; }
  const DrumHit* end() const { return Hits + Count; }
};

// Where the plan's kick pattern and snare pattern hit in bar `bar` (some
// patterns differ between odd and even bars or on a pattern's last bar).
DrumHits KicksOf(const BarPlan& plan, int bar);
DrumHits SnaresOf(const BarPlan& plan, int bar);

// The kick under the final hit, on the last bar's downbeat, besides any
// pattern's.
constexpr DrumHit FinalHitKick{0, 1.0f};

// Plays bar number `bar`, planned as `plan`, on `band`.
void PlayBar(Band& band, int bar, const BarPlan& plan);

}  // namespace music
