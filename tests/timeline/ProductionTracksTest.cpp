// Tempo and tracks in production files: read (keys by row and by time, a track file beside),
// written back the same, each refusal with its place; the production's tracks joined with
// its track file's and evaluated at times; and the save the editor asks for.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "support/TempFolder.h"
#include "timeline/ProductionFile.h"
#include "timeline/ProductionTracks.h"
#include "timeline/TrackFile.h"

namespace {

using fixtures::Listing;
using fixtures::ReadText;
using fixtures::TempFolder;
using fixtures::WorkingFolder;

// Writes `text` byte for byte; the temporary stream is closed at the end of the statement, before
// any read of the file.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A production without scenes or layers, with `members` added at its top level.
std::string ProductionWith(const std::string& members) {
  // `members` is spliced in right after "layers": [], so it must begin with ", ". For example,
  // ProductionWith(Tempo120) gives {..., "layers": [], "tempo": {...}}. "end": 10000 is the
  // production length used by the save test, 10 s.
  return R"({"name": "show", "end": 10000, "scenes": [], "layers": [])" + members + "}";
}

// 120 beats a minute × 4 rows a beat / 60 s = 8 rows a second, the rate every row ↔ ms conversion
// below uses.
const char* const Tempo120 = R"(, "tempo": {"bpm": 120, "rows_per_beat": 4})";  // 8 rows a second

// "flash" mixes row keys with a time key: 500 ms at 8 rows a second is row 4, which falls between
// row 0 and row 6.5, so the keys stay in order. "cam:shake" has no keys. "track_file" is read
// relative to the working folder by LoadProductionTracks.
const char* const TwoTracks = R"(
  , "tempo": {"bpm": 120, "rows_per_beat": 4, "beats_per_bar": 3}
  , "track_file": "sync/show.rocket"
  , "tracks": {
      "flash": [{"row": 0, "value": 1, "interpolation": "linear"},
                {"time": 500, "value": 0.5, "interpolation": "ramp"},
                {"row": 6.5, "value": -2.25}],
      "cam:shake": []
    })";

// A track file holding one track, "fade", keyed at rows 8 and 16. The evaluation below expects a
// linear fall from the key with interpolation="1". The bookmark is not checked here.
const char* const ShowRocket = R"(<sync rows="64"><tracks>
  <track name="fade"><key row="8" value="1" interpolation="1"/><key row="16" value="0" interpolation="0"/></track>
</tracks><bookmarks><bookmark row="4"/></bookmarks></sync>)";

TEST(ProductionTracks, ReadWrittenAndReadBackTheSame) {
  TempFolder folder;
  WorkingFolder inside(folder.Path);
  WriteText("show.json", ProductionWith(TwoTracks));
  ProductionDescription production;
  std::string error;
  ASSERT_TRUE(ReadProductionFile("show.json", production, error)) << error;
  ASSERT_TRUE(production.Tempo.has_value());
  EXPECT_EQ(production.Tempo->Bpm, 120.0);
  EXPECT_EQ(production.Tempo->RowsPerBeat, 4);
  EXPECT_EQ(production.Tempo->BeatsPerBar, 3);
  EXPECT_EQ(production.TrackFilePath, "sync/show.rocket");
  ASSERT_EQ(production.Tracks.size(), 2u);
  EXPECT_EQ(production.Tracks[0].Name, "flash");
  EXPECT_EQ(production.Tracks[1].Name, "cam:shake");
  ASSERT_EQ(production.Tracks[0].Keys.size(), 3u);
  const ProductionTrackKey& byTime = production.Tracks[0].Keys[1];
  // A key given by "time" keeps its ms in At with ByTime set. A row key keeps its row in At,
  // fractions included: 6.5 below.
  EXPECT_TRUE(byTime.ByTime);
  EXPECT_EQ(byTime.At, 500.0);
  EXPECT_EQ(byTime.Kind, Interpolation::Ramp);
  EXPECT_EQ(production.Tracks[0].Keys[2].Kind, Interpolation::Step);  // the default
  EXPECT_EQ(production.Tracks[0].Keys[2].At, 6.5);

  ASSERT_TRUE(WriteProductionFile(production, "again.json", error)) << error;
  ProductionDescription again;
  ASSERT_TRUE(ReadProductionFile("again.json", again, error)) << error << "\n" << ReadText("again.json");
  ASSERT_TRUE(again.Tempo.has_value());
  EXPECT_EQ(again.Tempo->BeatsPerBar, 3);
  EXPECT_EQ(again.TrackFilePath, production.TrackFilePath);
  ASSERT_EQ(again.Tracks.size(), 2u);
  // ByTime is compared as well, so a time key written back as a row would fail even with equal
  // timing.
  for (size_t t = 0; t < 2; ++t) {
    EXPECT_EQ(again.Tracks[t].Name, production.Tracks[t].Name);
    ASSERT_EQ(again.Tracks[t].Keys.size(), production.Tracks[t].Keys.size());
    for (size_t k = 0; k < production.Tracks[t].Keys.size(); ++k) {
      const ProductionTrackKey& a = production.Tracks[t].Keys[k];
      const ProductionTrackKey& b = again.Tracks[t].Keys[k];
      EXPECT_EQ(a.ByTime, b.ByTime);
      EXPECT_EQ(a.At, b.At);
      EXPECT_EQ(a.Value, b.Value);
      EXPECT_EQ(a.Kind, b.Kind);
    }
  }
  // A production without tempo or tracks is written without those members.
  ASSERT_TRUE(WriteProductionFile(BuiltInProduction(), "built-in.json", error)) << error;
  const std::string builtIn = ReadText("built-in.json");
  EXPECT_EQ(builtIn.find("tempo"), std::string::npos);
  EXPECT_EQ(builtIn.find("track"), std::string::npos);
}

TEST(ProductionTracks, RefusesBadTempoAndTracksWithTheirPlace) {
  struct Case {
    std::string Members;
    const char* Error;  // after "production: show.json: "
  };
  const std::string tempo = Tempo120;
  // Every tracks case is preceded by a valid tempo, so row keys are allowed and the only fault is
  // in the tracks object.
  const auto tracks = [&tempo](const std::string& object) { return tempo + R"(, "tracks": )" + object; };
  // "time" accepts 0 to 4294967295, the range of a 32-bit unsigned number. 1e39 is above the
  // largest float, about 3.4e38. Duplicate and colliding names are checked after a name is read,
  // so "2flash" is reported even though "flash" is fine.
  const Case cases[] = {
      {R"(, "tempo": {"rows_per_beat": 4})", "tempo: missing \"bpm\""},
      {R"(, "tempo": {"bpm": 0, "rows_per_beat": 4})", "tempo.bpm: 0 is out of range (above 0, up to 1000)"},
      {R"(, "tempo": {"bpm": "fast", "rows_per_beat": 4})", "tempo.bpm: expected a number"},
      {R"(, "tempo": {"bpm": 120})", "tempo: missing \"rows_per_beat\""},
      {R"(, "tempo": {"bpm": 120, "rows_per_beat": 65})", "tempo.rows_per_beat: 65 is out of range (1 to 64)"},
      {R"(, "tempo": {"bpm": 120, "rows_per_beat": 0})", "tempo.rows_per_beat: 0 is out of range (1 to 64)"},
      {R"(, "tempo": {"bpm": 120, "rows_per_beat": 4.5})", "tempo.rows_per_beat: expected an integer"},
      {R"(, "tempo": {"bpm": 120, "rows_per_beat": 4, "swing": 1})", "unknown key \"swing\" in tempo"},
      {tracks("[]"), "tracks: expected an object of tracks by name"},
      {tracks(R"({"flash": {"row": 0}})"), "tracks.\"flash\": expected an array of keys"},
      {tracks(R"({"flash": [{"row": 0, "time": 0, "value": 1}]})"), "tracks.\"flash\"[0]: give \"row\" or \"time\", not both"},
      {tracks(R"({"flash": [{"value": 1}]})"), "tracks.\"flash\"[0]: missing \"row\" or \"time\""},
      {R"(, "tracks": {"flash": [{"time": 0, "value": 1}, {"row": 8, "value": 0}]})",
       "tracks.\"flash\"[1].row: rows need the production's \"tempo\"; without one, give \"time\" in ms"},
      {tracks(R"({"flash": [{"time": -1, "value": 1}]})"), "tracks.\"flash\"[0].time: -1 is out of range (0 to 4294967295)"},
      {tracks(R"({"flash": [{"row": 0}]})"), "tracks.\"flash\"[0]: missing \"value\""},
      {tracks(R"({"flash": [{"row": 0, "value": "1"}]})"), "tracks.\"flash\"[0].value: expected a number"},
      {tracks(R"({"flash": [{"row": 0, "value": 1e39}]})"), "tracks.\"flash\"[0].value: 1e+39 is too large"},
      {tracks(R"({"flash": [{"row": 0, "value": 1, "interpolation": "cubic"}]})"),
       "tracks.\"flash\"[0].interpolation: unknown interpolation \"cubic\" (step, linear, smooth or ramp)"},
      {tracks(R"({"flash": [{"row": 0, "value": 1, "interpolation": 1}]})"),
       "tracks.\"flash\"[0].interpolation: unknown interpolation 1 (step, linear, smooth or ramp)"},
      {tracks(R"({"flash": [{"row": 0, "value": 1, "ease": "in"}]})"), "unknown key \"ease\" in tracks.\"flash\"[0]"},
      {tracks(R"({"flash": [{"row": 8, "value": 1}, {"row": 4, "value": 1}]})"), "tracks.\"flash\"[1]: comes before the key before it"},
      {tracks(R"({"flash": [{"row": 4, "value": 1}, {"row": 4, "value": 2}]})"), "tracks.\"flash\"[1]: on the same row as the key before it"},
      {tracks(R"({"flash": [{"time": 500, "value": 1}, {"row": 4, "value": 2}]})"),  // 500 ms is row 4
       "tracks.\"flash\"[1]: on the same row as the key before it"},
      {tracks(R"({"flash": [], "2flash": []})"), "tracks: track \"2flash\": starts with a digit"},
      {tracks(R"({"cam:shake": [], "cam.shake": []})"), "tracks: track \"cam.shake\": becomes the uniform cam_shake, as track \"cam:shake\" does"},
      {tracks(R"({"iTime": []})"), "tracks: track \"iTime\": is the built-in uniform iTime"},
      {tracks(R"({"flash": [], "flash": []})"), "duplicate key \"flash\" in tracks"},
      {R"(, "track_file": "show.rocket")", "track_file: a track file keys its tracks on rows, which need the production's \"tempo\""},
      {tempo + R"(, "track_file": "")", "track_file: must not be empty"},
  };
  TempFolder folder;
  WorkingFolder inside(folder.Path);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Members);
    WriteText("show.json", ProductionWith(row.Members));
    ProductionDescription production;
    // A refused read must leave the production as it was; this marker catches any partial fill.
    production.Name = "untouched";
    std::string error;
    EXPECT_FALSE(ReadProductionFile("show.json", production, error));
    const std::string expected = std::string("production: show.json: ") + row.Error;
    // A prefix check: a message may carry more text after the expected part.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    EXPECT_EQ(production.Name, "untouched");
  }
}

TEST(ProductionTracks, InlineAndTrackFileTracksEvaluateAtTimes) {
  TempFolder folder;
  WorkingFolder inside(folder.Path);
  std::filesystem::create_directory("sync");
  WriteText("sync/show.rocket", ShowRocket);
  WriteText("show.json", ProductionWith(TwoTracks));
  ProductionDescription production;
  std::string error;
  ASSERT_TRUE(ReadProductionFile("show.json", production, error)) << error;
  SyncTracks tracks;
  ASSERT_TRUE(LoadProductionTracks(production, tracks, error)) << error;
  // Two inline tracks plus "fade" from the track file, which comes after them.
  ASSERT_EQ(tracks.Count(), 3u);
  EXPECT_EQ(tracks[2].Name(), "fade");

  struct Case {
    double Seconds;
    float Flash, Shake, Fade;
  };
  // flash: linear 1 -> 0.5 over rows 0..4 (time 500 ms is row 4), ramp 0.5 -> -2.25 over
  // rows 4..6.5. fade: linear 1 -> 0 over rows 8..16. 8 rows a second.
  const Case cases[] = {
      {0.0, 1.0f, 0.0f, 1.0f},
      {0.25, 0.75f, 0.0f, 1.0f},                 // row 2
      {0.5, 0.5f, 0.0f, 1.0f},                   // row 4
      {0.6875, -0.49f, 0.0f, 1.0f},              // row 5.5: ramp t = 0.6, t² = 0.36: 0.5 - 2.75 × 0.36
      {1.5, -2.25f, 0.0f, 0.5f},                 // row 12
      {30.0, -2.25f, 0.0f, 0.0f},
  };
  // One slot per track, in the order of tracks: flash, cam:shake, fade.
  float values[3];
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Seconds);
    tracks.Evaluate(row.Seconds, values);
    EXPECT_FLOAT_EQ(values[0], row.Flash);
    // An exact comparison: a track with no keys yields exactly 0 at every time.
    EXPECT_EQ(values[1], row.Shake);
    EXPECT_FLOAT_EQ(values[2], row.Fade);
  }

  // The same name in both places; a track file's name that cannot be a uniform; a file
  // that is not there.
  struct Refusal {
    std::string Rocket;
    std::string Error;
  };
  const Refusal refusals[] = {
      {"<tracks><track name=\"flash\"/></tracks>",
       "tracks: sync/show.rocket: track \"flash\" is in the production file too; keep each track in one place"},
      {"<tracks><track name=\"cam.shake\"/></tracks>",
       "tracks: sync/show.rocket: track \"cam.shake\": becomes the uniform cam_shake, as track \"cam:shake\" does"},
      {"<tracks><track name=\"gl_x\"/></tracks>", "tracks: sync/show.rocket: track \"gl_x\": starts with gl_"},
      {"<tracks><track name=\"x\"><key row=\"2\" value=\"1\"/><key row=\"1\" value=\"1\"/></track></tracks>",
       "tracks: sync/show.rocket:1:49: track \"x\": row 1 comes after row 2"},
  };
  // Each refusal rewrites the track file and reloads into the already loaded tracks. Count staying
  // 3 shows that a failed load leaves them unchanged.
  for (const Refusal& row : refusals) {
    WriteText("sync/show.rocket", row.Rocket);
    EXPECT_FALSE(LoadProductionTracks(production, tracks, error));
    // The key-order case carries the line and column in the track file, 1:49.
    EXPECT_EQ(error.rfind(row.Error, 0), 0u) << error;
    EXPECT_EQ(tracks.Count(), 3u) << "left as they were";
  }
  // With the file gone, the message ends with the system's text for the open failure.
  std::filesystem::remove("sync/show.rocket");
  EXPECT_FALSE(LoadProductionTracks(production, tracks, error));
  EXPECT_EQ(error, "tracks: sync/show.rocket: cannot open: No such file or directory");
}

TEST(ProductionTracks, ASaveWritesTheTracksThatAreNotInline) {
  TempFolder folder;
  WorkingFolder inside(folder.Path);
  WriteText("show.json", ProductionWith(std::string(Tempo120) + R"(, "tracks": {"flash": [{"row": 0, "value": 1}]})"));
  ProductionDescription production;
  std::string error;
  ASSERT_TRUE(ReadProductionFile("show.json", production, error)) << error;
  SyncTracks tracks;
  ASSERT_TRUE(LoadProductionTracks(production, tracks, error)) << error;
  // A track not in the production file, added as the editor would after a key is made.
  SyncTrack fade("fade");
  fade.SetKey({3, 0.5f, Interpolation::Smooth});
  ASSERT_TRUE(tracks.Add(fade));  // as the editor's keys made it
  // Row 9 on the inline "flash". It is not saved to the track file, which takes only tracks that
  // are not inline.
  tracks[0].SetKey({9, 7.0f});

  const std::string path = TrackFileToSave(production, "show.json");
  // With no track_file named, the file takes the production file's name with .rocket, in the same
  // folder.
  EXPECT_EQ(path, "show.rocket");  // no track file named: beside the production
  ASSERT_TRUE(SaveProductionTracks(production, tracks, path, error)) << error;
  TrackFile written;
  ASSERT_TRUE(ReadTrackFile(path, written, error)) << error;
  ASSERT_EQ(written.Tracks.size(), 1u) << "the inline track stays in the production file";
  EXPECT_EQ(written.Tracks[0].Name(), "fade");
  EXPECT_EQ(written.Tracks[0].Keys()[0].Kind, Interpolation::Smooth);
  // 10000 ms at 8 rows a second is 80 rows, and row 80 itself is counted, giving 81.
  EXPECT_EQ(written.Rows, 81u);  // the production's 10 s at 8 rows a second, and its last row
  // Only the two files remain: saving leaves nothing else in the folder.
  EXPECT_EQ(Listing(folder.Path), (std::set<std::string>{"show.json", "show.rocket"}));

  production.TrackFilePath = "named.rocket";
  // A named track file takes precedence over the name derived from the production file.
  EXPECT_EQ(TrackFileToSave(production, "show.json"), "named.rocket");
  production.Tempo.reset();
  // Rows need a tempo, so without one the save is refused with the same reason reading gives for
  // "track_file".
  EXPECT_FALSE(SaveProductionTracks(production, tracks, path, error));
  EXPECT_EQ(error, "tracks: show.rocket: a track file keys its tracks on rows, which need the production's \"tempo\"");
}

}  // namespace
