// Performing the arrangement: one bar's plan turned into notes on the band,
// which is where each pattern of Arrangement.h gets its rhythm and pitches.
// Called by RenderSoundtrack once per bar.
#pragma once

#include "content/music/Arrangement.h"
#include "content/music/Band.h"

namespace music {

// Plays bar number `bar`, planned as `plan`, on `band`.
void PlayBar(Band& band, int bar, const BarPlan& plan);

}  // namespace music
