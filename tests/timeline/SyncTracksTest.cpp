// Tracks of values: the four interpolations at hand-worked rows (fractional ones included),
// the values before the first key, after the last and without keys, the tempo's rows,
// live key edits, a set evaluated at a time without allocating, and the rule by which a
// track name becomes a uniform with each of its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/CountingAllocator.h"
#include "timeline/SyncTracks.h"
#include "timeline/TrackUniforms.h"

namespace {

// Keys of every kind in a row: linear 2 -> 10, smooth 10 -> 2, ramp 2 -> 6, step 6 -> -1.
SyncTrack EveryKind() {
  // Each key's Interpolation shapes the span from that key to the next. A refused Append fails the
  // test here rather than dropping a key unnoticed.
  SyncTrack track("every");
  for (const SyncKey& key : {SyncKey{2, 2.0f, Interpolation::Linear}, SyncKey{6, 10.0f, Interpolation::Smooth},
                             SyncKey{10, 2.0f, Interpolation::Ramp}, SyncKey{14, 6.0f, Interpolation::Step},
                             SyncKey{18, -1.0f, Interpolation::Linear}}) {
    EXPECT_TRUE(track.Append(key));
  }
  return track;
}

// One row of the table. What labels a failure through SCOPED_TRACE, Row may be fractional or
// outside the keys, and Expected is compared with float tolerance.
struct ValueCase {
  const char* What;
  double Row;
  float Expected;
};

TEST(SyncTrack, ValuesAtHandWorkedRows) {
  const SyncTrack track = EveryKind();
  // The smooth expectations match t' = 3t² − 2t³ (at t = 1/4: 0.1875 − 0.03125 = 0.15625), and the
  // ramp ones match t' = t², each scaled over the span between its two keys. The step rows keep 6
  // up to 17.75 and change only on the key at 18.
  const ValueCase cases[] = {
      {"before the first key: the first value", -5.0, 2.0f},
      {"just before the first key", 1.999, 2.0f},
      {"on the first key", 2.0, 2.0f},
      {"linear, t = 1/4", 3.0, 4.0f},                   // 2 + 8 * 0.25
      {"linear, t = 5/8 (fractional row)", 4.5, 7.0f},  // 2 + 8 * 0.625
      {"on a key", 6.0, 10.0f},
      {"smooth, t = 1/4", 7.0, 8.75f},                  // t' = 0.15625: 10 - 8 * t'
      {"smooth, t = 1/2", 8.0, 6.0f},                   // t' = 0.5
      {"smooth, t = 7/8", 9.5, 2.34375f},               // t' = 0.95703125
      {"ramp, t = 1/4", 11.0, 2.25f},                   // t' = 0.0625: 2 + 4 * t'
      {"ramp, t = 1/2", 12.0, 3.0f},                    // t' = 0.25
      {"ramp, t = 7/8", 13.5, 5.0625f},                 // t' = 0.765625
      {"step: the key's value", 14.0, 6.0f},
      {"step, just before the next key", 17.75, 6.0f},
      {"on the last key", 18.0, -1.0f},
      {"after the last key: the last value", 18.5, -1.0f},
      {"far after the last key", 1e9, -1.0f},
  };
  for (const ValueCase& row : cases) {
    SCOPED_TRACE(row.What);
    // EXPECT_FLOAT_EQ allows a few units in the last place, so rounding in the smooth and ramp
    // arithmetic does not fail exact-looking values such as 2.34375.
    EXPECT_FLOAT_EQ(track.ValueAt(row.Row), row.Expected) << "at row " << row.Row;
  }
}

// A track without keys reads 0 at every row. A single key gives its value on both sides of itself
// whatever its interpolation, since no second key bounds a span.
TEST(SyncTrack, NoKeysIsZeroAndOneKeyHoldsEverywhere) {
  const SyncTrack empty("empty");
  SyncTrack single("single");
  ASSERT_TRUE(single.Append({7, 3.5f, Interpolation::Smooth}));
  for (const double row : {-1.0, 0.0, 6.5, 7.0, 7.25, 1e6}) {
    EXPECT_EQ(empty.ValueAt(row), 0.0f) << row;
    EXPECT_EQ(single.ValueAt(row), 3.5f) << row;
  }
  // std::nan("") gives a quiet NaN, which compares false with every row, yet the single key's
  // value must still come back.
  EXPECT_EQ(single.ValueAt(std::nan("")), 3.5f);  // a NaN row finds a key, not garbage
}

// Append only extends a track. A row equal to or below the last key's row is refused, while a
// fractional row above it (4.5) is taken.
TEST(SyncTrack, AppendRefusesKeysOutOfOrderOrRepeated) {
  SyncTrack track("t");
  EXPECT_TRUE(track.Append({4, 1.0f}));
  EXPECT_FALSE(track.Append({4, 2.0f}));  // repeated
  EXPECT_FALSE(track.Append({3, 2.0f}));  // out of order
  EXPECT_TRUE(track.Append({4.5, 2.0f}));
  ASSERT_EQ(track.Keys().size(), 2u);
  // The refused repeat at row 4 did not overwrite the first key's value.
  EXPECT_EQ(track.Keys()[0].Value, 1.0f);
}

TEST(SyncTrack, LiveEditsKeepTheKeysInOrder) {
  SyncTrack track("t");
  // SetKey is called out of row order, and the keys must still end sorted at 0, 4, 8.
  track.SetKey({8, 8.0f, Interpolation::Linear});
  track.SetKey({0, 0.0f, Interpolation::Linear});
  track.SetKey({4, 40.0f, Interpolation::Step});
  // The replacement matters: left as a Step key with value 40, row 6 would read 40 instead of 6.
  track.SetKey({4, 4.0f, Interpolation::Linear});  // replaces the key at row 4
  ASSERT_EQ(track.Keys().size(), 3u);
  // Both halves are linear spans of 4 rows: 0 → 4 gives 2 at row 2, and 4 → 8 gives 6 at row 6.
  EXPECT_FLOAT_EQ(track.ValueAt(2.0), 2.0f);
  EXPECT_FLOAT_EQ(track.ValueAt(6.0), 6.0f);

  // DeleteKey reports whether a key sat at that exact row. It returns true once, then false, and
  // false for row 5, where no key ever was.
  EXPECT_TRUE(track.DeleteKey(4));
  EXPECT_FALSE(track.DeleteKey(4));
  EXPECT_FALSE(track.DeleteKey(5));
  ASSERT_EQ(track.Keys().size(), 2u);
  EXPECT_FLOAT_EQ(track.ValueAt(2.0), 2.0f);  // now 0 -> 8 over 8 rows
  EXPECT_FLOAT_EQ(track.ValueAt(6.0), 6.0f);
  // With row 4 gone, row 1 is one eighth of the way through 0 → 8, so it reads 1.
  EXPECT_FLOAT_EQ(track.ValueAt(1.0), 1.0f);
}

// RowAt is seconds × bpm / 60 × rows per beat. For example, 128 / 60 × 4 ≈ 8.533 rows a second, ×
// 1.875 s = 16, and 140 / 60 × 64 ≈ 149.33, × 0.5 ≈ 74.667.
TEST(Tempo, RowsCountOnTimelineSeconds) {
  struct Case {
    double Bpm;
    int32_t RowsPerBeat;
    double Seconds;
    double Row;
  };
  const Case cases[] = {
      {120, 4, 1.0, 8.0},
      {128, 4, 1.875, 16.0},  // one 4/4 bar of 16ths at 128 bpm
      {90, 3, 2.0, 9.0},      // triplets
      {140, 64, 0.5, 74.66666666666667},
      {60, 1, 0.25, 0.25},    // rows are not rounded
  };
  for (const Case& row : cases) {
    // The third Tempo field is 4 in every case, so only bpm and rows per beat vary.
    const Tempo tempo{row.Bpm, row.RowsPerBeat, 4};
    EXPECT_DOUBLE_EQ(tempo.RowAt(row.Seconds), row.Row) << row.Bpm << " bpm, " << row.RowsPerBeat << " rows a beat";
    // SecondsAt must invert RowAt to within a few units in the last place of a double.
    EXPECT_DOUBLE_EQ(tempo.SecondsAt(row.Row), row.Seconds);
  }
}

TEST(SyncTracks, EvaluatesEveryTrackAtATimeWithoutAllocating) {
  SyncTracks tracks(Tempo{120, 4, 4});  // 8 rows a second
  ASSERT_TRUE(tracks.Add(EveryKind()));
  ASSERT_TRUE(tracks.Add(SyncTrack("empty")));
  EXPECT_FALSE(tracks.Add(SyncTrack("every")));  // a name once
  // Find gives the index in the order the tracks were added, which is also the slot Evaluate fills
  // in values.
  EXPECT_EQ(tracks.Find("empty"), 1u);
  EXPECT_EQ(tracks.Find("none"), SyncTracks::NoTrack);

  // Both slots start at -7 so that a slot Evaluate leaves unwritten shows up, and the empty track
  // must write 0.
  float values[2] = {-7.0f, -7.0f};
  // The allocation count is read around Evaluate alone, so any heap allocation inside it changes
  // the count.
  const long before = counting::Allocations();
  tracks.Evaluate(1.0, values);  // row 8
  const long after = counting::Allocations();
  EXPECT_EQ(after, before);
  // Row 8 is halfway through the smooth span 10 → 2 that starts at row 6, and t' = 0.5 gives 6.
  EXPECT_FLOAT_EQ(values[0], 6.0f);
  EXPECT_EQ(values[1], 0.0f);

  tracks.Evaluate(0.5625, values);  // row 4.5
  EXPECT_FLOAT_EQ(values[0], 7.0f);

  // Without a tempo, rows are milliseconds.
  SyncTracks timed;
  ASSERT_TRUE(timed.Add(EveryKind()));
  // 0.0045 seconds are 4.5 milliseconds, so this is row 4.5, the same linear point that gave 7
  // above.
  timed.Evaluate(0.0045, values);
  EXPECT_FLOAT_EQ(values[0], 7.0f);
}

// The names follow the enum order step 0, linear 1, smooth 2, ramp 3, and InterpolationName must
// return exactly the name InterpolationNamed took.
TEST(SyncTracks, InterpolationsByName) {
  const char* const names[] = {"step", "linear", "smooth", "ramp"};
  for (int i = 0; i < InterpolationCount; ++i) {
    Interpolation kind = Interpolation::Step;
    ASSERT_TRUE(InterpolationNamed(names[i], kind)) << names[i];
    EXPECT_EQ(static_cast<int>(kind), i);
    EXPECT_STREQ(InterpolationName(kind), names[i]);
  }
  Interpolation kind = Interpolation::Ramp;
  // Matching is case-sensitive, and a refused name leaves kind as it was (Ramp).
  EXPECT_FALSE(InterpolationNamed("Linear", kind));
  EXPECT_FALSE(InterpolationNamed("", kind));
  EXPECT_EQ(kind, Interpolation::Ramp);
}

// UniformNameOf turns ':' and '.' into '_' and keeps the other characters shown. The rules are
// then checked on that result, so gl:flash and a:.b are refused for what they become.
TEST(TrackUniforms, ANameBecomesAUniformOrIsRefused) {
  struct Case {
    const char* Track;
    const char* Uniform;
    const char* Problem;  // empty: accepted
  };
  const Case cases[] = {
      {"flash", "flash", ""},
      {"cam:shake", "cam_shake", ""},
      {"bloom.amount", "bloom_amount", ""},
      {"_x9", "_x9", ""},
      {"Step", "Step", ""},  // GLSL is case-sensitive
      {"", "", "is empty"},
      {"cam shake", "cam shake", "has \" \", which a uniform name cannot have"},
      {"flash-2", "flash-2", "has \"-\", which a uniform name cannot have"},
      {"2flash", "2flash", "starts with a digit"},
      {"gl_Flash", "gl_Flash", "starts with gl_, which GLSL keeps"},
      {"gl:flash", "gl_flash", "starts with gl_ (as the uniform gl_flash)"},
      {"a__b", "a__b", "has \"__\", which GLSL keeps"},
      {"a:.b", "a__b", "has \"__\" (as the uniform a__b)"},
      {"float", "float", "is the GLSL word float"},
      {"smooth", "smooth", "is the GLSL word smooth"},
      {"filter", "filter", "is the GLSL word filter"},  // reserved for later versions
      {"step", "step", "is the GLSL built-in function step"},
      {"mainImage", "mainImage", "is the GLSL built-in function mainImage"},
      {"iTime", "iTime", "is the built-in uniform iTime"},
      {"iChannel3", "iChannel3", "is the built-in uniform iChannel3"},
      {"iLayerAlpha", "iLayerAlpha", "is the built-in uniform iLayerAlpha"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Track);
    EXPECT_EQ(UniformNameOf(row.Track), row.Uniform);
    const std::string problem = UniformNameProblem(row.Track);
    // An empty expected Problem needs an empty result. Otherwise the expected text need only begin
    // the message, which may say more.
    if (row.Problem[0] == '\0') EXPECT_EQ(problem, "");
    else EXPECT_EQ(problem.rfind(row.Problem, 0), 0u) << problem;
  }
}

// Clashes are found after mapping: cam:shake and cam.shake both become cam_shake. The message
// names the later track and points back at the earlier one, and parameters are compared with the
// mapped name.
TEST(TrackUniforms, ASetRefusesClashesBetweenTracksAndWithParameters) {
  struct Case {
    std::vector<const char*> Tracks;
    std::vector<std::string> Parameters;
    const char* Problem;
  };
  // The last case shows a control character written escaped, as \x01, inside the message.
  const Case cases[] = {
      {{"cam:shake", "flash", "bloom.amount"}, {"radius"}, ""},
      {{"cam:shake", "flash", "cam.shake"}, {}, "track \"cam.shake\": becomes the uniform cam_shake, as track \"cam:shake\" does"},
      {{"cam_shake", "cam:shake"}, {}, "track \"cam:shake\": becomes the uniform cam_shake, as track \"cam_shake\" does"},
      {{"flash", "amount"}, {"amount"}, "track \"amount\": becomes the uniform amount, the name of an effect parameter"},
      {{"fx:amount"}, {"fx_amount"}, "track \"fx:amount\": becomes the uniform fx_amount, the name of an effect parameter"},
      {{"flash", "iBeat"}, {}, "track \"iBeat\": is the built-in uniform iBeat"},
      {{"bad\x01name"}, {}, "track \"bad\\x01name\": has \"\\x01\""},
  };
  for (const Case& row : cases) {
    SyncTracks tracks;
    // These names differ, so Add takes each one, and the clash is left for TrackUniformProblem to
    // find.
    for (const char* name : row.Tracks) ASSERT_TRUE(tracks.Add(SyncTrack(name)));
    const std::string problem = TrackUniformProblem(tracks, row.Parameters);
    if (row.Problem[0] == '\0') EXPECT_EQ(problem, "");
    else EXPECT_EQ(problem.rfind(row.Problem, 0), 0u) << problem;
  }
}

}  // namespace
