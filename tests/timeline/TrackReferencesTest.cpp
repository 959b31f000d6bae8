// Where a production's tracks go, as its file says it: an effect's number or a layer's opacity
// naming a track instead, read, written back the same and refused with its place when the
// track is not there; and track names that cannot sit beside the uniforms every shader
// declares (GLSL's words, the built-in uniforms, the effects' parameters). Files live in a
// temporary folder that is the working folder while the test runs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TempFolder.h"
#include "timeline/ProductionFile.h"
#include "timeline/ProductionTracks.h"

namespace {

using fixtures::ReadText;
using fixtures::TempFolder;
using fixtures::WorkingFolder;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A production with one shader layer given by `layer` (its members after the shader's),
// `members` at the top level and a file effect "fx.frag" available.
std::string Show(const std::string& layer, const std::string& members = "") {
  return R"({"name": "show", "scenes": [], "layers": [{"start": 0, "end": 4000, "shader": "a.frag")" + layer + "}]" +
         members + "}";
}

const char* const Flash = R"(, "tracks": {"flash": [{"time": 0, "value": 0.5}], "bloom:amount": []})";
const char* const Rocket = R"(<sync rows="64"><tracks><track name="fade"><key row="0" value="1" interpolation="0"/></track></tracks></sync>)";

class TrackReferences : public testing::Test {
 protected:
  void SetUp() override {
    WriteText("a.frag", "x");
    WriteText("fx.frag", "x");
    WriteText("show.rocket", Rocket);
  }
  bool Read(const std::string& text, ProductionDescription& production, std::string& error) {
    WriteText("show.json", text);
    return ReadProductionFile("show.json", production, error);
  }
  TempFolder Folder;
  WorkingFolder Inside{Folder.Path};
};

TEST_F(TrackReferences, NumbersAndOpacityNamingTracksAreReadAndWrittenBackTheSame) {
  const std::string text =
      Show(R"(, "opacity": "fade", "effects": [{"effect": "bloom", "threshold": 0.5, "intensity": "bloom:amount"}])",
           std::string(Flash) + R"(, "tempo": {"bpm": 120, "rows_per_beat": 4}, "track_file": "show.rocket",
              "post": [{"effect": "vignette", "strength": "flash", "radius": 0.25}])");
  ProductionDescription production;
  std::string error;
  ASSERT_TRUE(Read(text, production, error)) << error;
  const Layer& layer = production.Layers[0];
  EXPECT_EQ(layer.OpacityTrack, "fade") << "a track of the track file";
  EXPECT_EQ(layer.Opacity, 1.0f);
  ASSERT_EQ(layer.Effects.size(), 1u);
  const EffectSettings& bloom = layer.Effects[0];
  ASSERT_EQ(bloom.Tracked.size(), 1u);
  EXPECT_EQ(bloom.Tracked[0].Track, "bloom:amount");
  EXPECT_STREQ(bloom.Tracked[0].Parameter->Name, "intensity");
  EXPECT_EQ(bloom.Tracked[0].ValueIndex, ValueIndex(*bloom.Kind, "intensity"));
  EXPECT_EQ(EffectValue(bloom, "threshold"), 0.5f) << "numbers beside it stay numbers";
  ASSERT_EQ(production.Post.size(), 1u);
  ASSERT_EQ(production.Post[0].Tracked.size(), 1u);
  EXPECT_EQ(production.Post[0].Tracked[0].Track, "flash");
  EXPECT_EQ(EffectValue(production.Post[0], "radius"), 0.25f);

  ASSERT_TRUE(WriteProductionFile(production, "again.json", error)) << error;
  const std::string written = ReadText("again.json");
  EXPECT_NE(written.find(R"("opacity": "fade")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("intensity": "bloom:amount")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("strength": "flash")"), std::string::npos) << written;
  ProductionDescription again;
  ASSERT_TRUE(ReadProductionFile("again.json", again, error)) << error << "\n" << written;
  EXPECT_EQ(again.Layers[0].OpacityTrack, "fade");
  ASSERT_EQ(again.Layers[0].Effects[0].Tracked.size(), 1u);
  EXPECT_EQ(again.Layers[0].Effects[0].Tracked[0].Track, "bloom:amount");
  EXPECT_EQ(again.Layers[0].Effects[0].Values, bloom.Values);
  EXPECT_EQ(again.Post[0].Tracked[0].Track, "flash");
}

TEST_F(TrackReferences, EachUnusableTrackIsRefusedWithOneLineNamingThePlace) {
  const std::string tempo = R"(, "tempo": {"bpm": 120, "rows_per_beat": 4})";
  const auto named = [](const std::string& name) { return R"(, "tracks": {")" + name + R"(": []})"; };
  const struct {
    std::string Text;
    const char* Error;  // after "production: show.json: "
  } cases[] = {
      // A place that names a track the production does not have.
      {Show(R"(, "opacity": "fade")"), "layers[0].opacity: no track \"fade\" in the production"},
      {Show(R"(, "opacity": "gone")", tempo + R"(, "track_file": "show.rocket")"),
       "layers[0].opacity: no track \"gone\" in the production or its track file"},
      {Show(R"(, "effects": [{"effect": "grade", "exposure": "flash"}])"),
       "layers[0].effects[0].exposure: no track \"flash\" in the production"},
      {Show("", std::string(Flash) + R"(, "post": [{"effect": "blur"}, {"effect": "vignette", "strength": "dark"}])"),
       "post[1].strength: no track \"dark\" in the production"},
      {Show(R"(, "opacity": "2x")"), "layers[0].opacity: track \"2x\" starts with a digit"},
      {Show(R"(, "opacity": true)"), "layers[0].opacity: expected a number"},
      {Show(R"(, "effects": [{"effect": "grade", "lift": "flash"}])", Flash),
       "layers[0].effects[0]: lift: expected an array of 3 numbers (only a single number can follow a track)"},
      {Show(R"(, "effects": [{"effect": "bloom", "intensity": ""}])", Flash), "layers[0].effects[0].intensity: must not be empty"},
      // Names that cannot become a uniform beside the others.
      {Show("", named("gl_flash")), "tracks: track \"gl_flash\": starts with gl_"},
      {Show("", named("cam__shake")), "tracks: track \"cam__shake\": has \"__\""},
      {Show("", named("cam:.shake")), "tracks: track \"cam:.shake\": has \"__\" (as the uniform cam__shake)"},
      {Show("", named("float")), "tracks: track \"float\": is the GLSL word float"},
      {Show("", named("mix")), "tracks: track \"mix\": is the GLSL built-in function mix"},
      {Show("", named("iBeat")), "tracks: track \"iBeat\": is the built-in uniform iBeat"},
      {Show("", named("nocturneFragColour")), "tracks: track \"nocturneFragColour\": is the engine's own output variable"},
      {Show("", named(std::string(256, 'a'))), "tracks: track \"aaaa"},
      {Show(R"(, "effects": [{"shader": "fx.frag", "params": {"fx_amount": 1}}])", named("fx:amount")),
       "tracks: track \"fx:amount\": becomes the uniform fx_amount, the name of an effect parameter"},
      {Show("", R"(, "post": [{"shader": "fx.frag", "params": {"level": 1}}])" + named("level")),
       "tracks: track \"level\": becomes the uniform level, the name of an effect parameter"},
      {Show("", named("radius")), "tracks: track \"radius\": becomes the uniform radius, the name of an effect parameter"},
      // The track file's names, read with the production file.
      {Show(R"(, "effects": [{"shader": "fx.frag", "params": {"fade": 1}}])", tempo + R"(, "track_file": "show.rocket")"),
       "track_file: track \"fade\": becomes the uniform fade, the name of an effect parameter"},
      {Show("", tempo + R"(, "track_file": "show.rocket", "tracks": {"fade": []})"),
       "track_file: track \"fade\" is in the production file too; keep each track in one place"},
      {Show(R"(, "effects": [{"shader": "fx.frag", "params": {"cam:shake": 1}}])"),
       "layers[0].effects[0].params.cam:shake: \"cam:shake\" cannot be a uniform's name: it has ':' or '.'"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.Text);
    ProductionDescription production;
    std::string error;
    EXPECT_FALSE(Read(row.Text, production, error));
    const std::string expected = std::string("production: show.json: ") + row.Error;
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
  }
}

// The track file is read again when the production is built, and may have changed since the
// production file was read: its names meet the same rules then.
TEST_F(TrackReferences, ATrackFileChangedSinceTheReadIsCheckedAgainWhenTheTracksLoad) {
  ProductionDescription production;
  std::string error;
  ASSERT_TRUE(Read(Show(R"(, "opacity": "fade", "effects": [{"shader": "fx.frag", "params": {"level": 1}}])",
                        R"(, "tempo": {"bpm": 120, "rows_per_beat": 4}, "track_file": "show.rocket")"),
                   production, error))
      << error;
  SyncTracks tracks;
  ASSERT_TRUE(LoadProductionTracks(production, tracks, error)) << error;
  WriteText("show.rocket", R"(<sync rows="8"><tracks><track name="fade"/><track name="level"/></tracks></sync>)");
  EXPECT_FALSE(LoadProductionTracks(production, tracks, error));
  EXPECT_EQ(error, "tracks: show.rocket: track \"level\": becomes the uniform level, the name of an effect parameter");
  EXPECT_EQ(tracks.Count(), 1u) << "the tracks loaded before stay";
}

}  // namespace
