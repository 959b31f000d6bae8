// SyncTracks: key search and interpolation of the tracks, and the set of them by name.
#include "timeline/SyncTracks.h"

#include <algorithm>

namespace {

// The index is the Interpolation value, so this order must match the enum and the track file's
// digits 0 to 3.
const char* const InterpolationNames[InterpolationCount] = {"step", "linear", "smooth", "ramp"};

// The first key whose row is above `row`.
std::vector<SyncKey>::const_iterator FirstAbove(const std::vector<SyncKey>& keys, double row) {
  // The search is strictly above, so a key exactly at `row` becomes the `from` key in ValueAt and
  // gives t = 0.
  return std::upper_bound(keys.begin(), keys.end(), row,
                          [](double at, const SyncKey& key) { return at < key.Row; });
}

// The first key whose row is `row` or above.
std::vector<SyncKey>::iterator FirstFrom(std::vector<SyncKey>& keys, double row) {
  // lower_bound finds both the key to replace and the place where inserting keeps the rows rising.
  return std::lower_bound(keys.begin(), keys.end(), row,
                          [](const SyncKey& key, double at) { return key.Row < at; });
}

}  // namespace

const char* InterpolationName(Interpolation kind) {
  const auto index = static_cast<size_t>(kind);
  return index < InterpolationCount ? InterpolationNames[index] : "unknown";
}

bool InterpolationNamed(const std::string& name, Interpolation& kind) {
  for (int i = 0; i < InterpolationCount; ++i) {
    if (name == InterpolationNames[i]) {
      kind = static_cast<Interpolation>(i);
      return true;
    }
  }
  return false;
}

float SyncTrack::ValueAt(double row) const {
  if (KeysByRow.empty()) return 0.0f;
  const auto next = FirstAbove(KeysByRow, row);
  if (next == KeysByRow.begin()) return KeysByRow.front().Value;  // before the first key (and NaN)
  if (next == KeysByRow.end()) return KeysByRow.back().Value;
  const SyncKey& from = next[-1];
  const SyncKey& to = next[0];
  // The track keeps its rows rising with no row twice, so to.Row - from.Row is above 0. For
  // example, with keys at rows 4 (value 0) and 8 (value 10) and row 6, t = 0.5: linear gives 5,
  // smooth gives 5, and ramp gives t = 0.25, so 2.5.
  double t = (row - from.Row) / (to.Row - from.Row);
  switch (from.Kind) {
    case Interpolation::Step: return from.Value;
    case Interpolation::Linear: break;
    case Interpolation::Smooth: t = t * t * (3.0 - 2.0 * t); break;
    case Interpolation::Ramp: t = t * t; break;
  }
  return static_cast<float>(from.Value + (static_cast<double>(to.Value) - from.Value) * t);
}

bool SyncTrack::Append(const SyncKey& key) {
  // Written as a negated "greater than" so that a NaN row is refused too.
  if (!KeysByRow.empty() && !(key.Row > KeysByRow.back().Row)) return false;
  KeysByRow.push_back(key);
  return true;
}

void SyncTrack::SetKey(const SyncKey& key) {
  const auto at = FirstFrom(KeysByRow, key.Row);
  if (at != KeysByRow.end() && at->Row == key.Row) *at = key;
  else KeysByRow.insert(at, key);
}

bool SyncTrack::DeleteKey(double row) {
  const auto at = FirstFrom(KeysByRow, row);
  // Only a key at exactly this row is removed; a nearby row matches nothing.
  if (at == KeysByRow.end() || at->Row != row) return false;
  KeysByRow.erase(at);
  return true;
}

bool SyncTracks::Add(SyncTrack track) {
  // A linear search by name keeps names unique, and the index order is the order of the values
  // array.
  if (Find(track.Name()) != NoTrack) return false;
  Tracks.push_back(std::move(track));
  return true;
}

size_t SyncTracks::Find(const std::string& name) const {
  for (size_t i = 0; i < Tracks.size(); ++i) {
    if (Tracks[i].Name() == name) return i;
  }
  return NoTrack;
}

void SyncTracks::Evaluate(double seconds, float* values) const {
  // The row is worked out once for all tracks. `values` must hold Count() floats.
  const double row = RowAt(seconds);
  for (size_t i = 0; i < Tracks.size(); ++i) values[i] = Tracks[i].ValueAt(row);
}
