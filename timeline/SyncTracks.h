// SyncTracks: tracks of values keyed on the rows of a tempo grid, and their values at any
// timeline time. Plain data, no GL and no sockets: filled from production and track files
// (timeline/), edited live through the editor link (sync/), evaluated by the frame loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a key's value goes on to the next key's. The numbers are the track file's and the
// editor's (0..3).
enum class Interpolation : uint8_t { Step = 0, Linear = 1, Smooth = 2, Ramp = 3 };
constexpr int InterpolationCount = 4;

// "step", "linear", "smooth", "ramp".
const char* InterpolationName(Interpolation kind);
// The interpolation called `name` as above; false for any other name.
bool InterpolationNamed(const std::string& name, Interpolation& kind);

// The musical grid rows count on: row = timeline seconds × Bpm / 60 × RowsPerBeat.
struct Tempo {
  double Bpm = 120.0;
  int32_t RowsPerBeat = 4;  // 1..MostRowsPerBeat, so triplet grids (3, 6, 12) fit
  int32_t BeatsPerBar = 4;

  double RowsPerSecond() const { return Bpm / 60.0 * RowsPerBeat; }
  double RowAt(double seconds) const { return seconds * RowsPerSecond(); }
  double SecondsAt(double row) const { return row / RowsPerSecond(); }
};
constexpr int32_t MostRowsPerBeat = 64;

// Without a tempo a track's rows are milliseconds of timeline time, so keys given by time
// land where they were put.
constexpr double MillisecondRowsPerSecond = 1000.0;

// One key: from Row on to the next key, the track goes from Value as Kind says.
struct SyncKey {
  double Row = 0.0;
  float Value = 0.0f;
  Interpolation Kind = Interpolation::Step;
};

// A named track: keys in rising rows, no row twice.
class SyncTrack {
 public:
  SyncTrack() = default;
  explicit SyncTrack(std::string name) : TrackName(std::move(name)) {}

  const std::string& Name() const { return TrackName; }
  const std::vector<SyncKey>& Keys() const { return KeysByRow; }

  // The value at a fractional row: no keys give 0; before the first key the first value,
  // after the last the last value; between two keys the earlier key's interpolation with
  // t = (row - row0) / (row1 - row0). A binary search; allocates nothing.
  float ValueAt(double row) const;

  // Adds a key after the last; false (and nothing added) when its row is not above the
  // last key's. For readers, which refuse such a file.
  bool Append(const SyncKey& key);
  // Sets the key at key.Row, replacing one already there: the editor's SET_KEY.
  // Allocates only when the track outgrows its room.
  void SetKey(const SyncKey& key);
  // Removes the key at `row`; false when there is none: the editor's DELETE_KEY.
  bool DeleteKey(double row);
  void ClearKeys() { KeysByRow.clear(); }
  // Room for `count` keys, so live edits up to that many allocate nothing.
  void Reserve(size_t count) { KeysByRow.reserve(count); }

 private:
  std::string TrackName;
  std::vector<SyncKey> KeysByRow;
};

// The production's tracks by name, in the order they were added, with the grid their rows
// count on. Owned by whoever plays the production; the frame loop evaluates them all at
// once into an array of its own, one float per track in this order.
class SyncTracks {
 public:
  static constexpr size_t NoTrack = static_cast<size_t>(-1);

  // Rows on `tempo`'s grid.
  explicit SyncTracks(const Tempo& tempo) : RowsPerSecond(tempo.RowsPerSecond()) {}
  // Rows in milliseconds: a production without a tempo.
  SyncTracks() : RowsPerSecond(MillisecondRowsPerSecond) {}

  // Adds the track at the end; false (and nothing added) when one has its name already.
  bool Add(SyncTrack track);
  // The index of the track called `name`, or NoTrack.
  size_t Find(const std::string& name) const;

  size_t Count() const { return Tracks.size(); }
  SyncTrack& operator[](size_t index) { return Tracks[index]; }
  const SyncTrack& operator[](size_t index) const { return Tracks[index]; }
  const std::vector<SyncTrack>& All() const { return Tracks; }

  // The (fractional) row at `seconds` of timeline time.
  double RowAt(double seconds) const { return seconds * RowsPerSecond; }
  // Every track's value at `seconds` of timeline time into values[0..Count()). Allocates
  // nothing.
  void Evaluate(double seconds, float* values) const;

 private:
  double RowsPerSecond;
  std::vector<SyncTrack> Tracks;
};
