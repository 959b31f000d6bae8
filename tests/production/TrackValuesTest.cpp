// Tracks in the pictures, through the whole build on the headless driver: a shader layer whose
// colour is tracks' values and iBeat, matched at keyed times in any order; every kind of
// shader (shader layer, scene layer's file effect, post) given the tracks; a built-in effect's
// number and a layer's opacity following tracks, clamped to their ranges; and what only the
// build can refuse. A 1024 x 512 target is composited onto window rows 128..639, fragCoord
// (x + .5, y + .5) at window pixel (x, 639 - y).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ProductionFixtures.h"
#include "production/ProductionBuild.h"
#include "production/Script.h"
#include "timeline/ProductionFile.h"

namespace {

using namespace fixtures;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The top of every production here: a 1024 x 768 window over 1024 x 512 targets.
std::string Production(const std::string& members) {
  return R"({"name": "tracks", "end": 10000, "window": {"width": 1024, "height": 768},
             "render_targets": {"count": 2, "width": 1024, "height": 512})" + members + "}";
}

// A time and the colour the window shows then, channel by channel (-1: not checked).
struct Expected {
  int32_t Time;
  Rgb Colour;
};

class TrackValues : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Window.Open(1024, 768)); }

  // Reads `text` as show.json and builds it; null (and the refusal in Error) when refused.
  std::unique_ptr<Script> Build(const std::string& text) {
    WriteText("show.json", text);
    ProductionDescription production;
    if (!ReadProductionFile("show.json", production, Error)) {
      ADD_FAILURE() << Error;
      return nullptr;
    }
    testing::internal::CaptureStdout();
    std::unique_ptr<Script> script = BuildScript(production, *Window.Window, [] {});
    Printed = testing::internal::GetCapturedStdout();
    Error = script->LooksError();
    return script;
  }

  // Renders each time (in the order given) and checks the window pixel at (x, row).
  void ExpectColours(Script& script, const std::vector<Expected>& expected, int x, int row) {
    for (const Expected& at : expected) {
      script.Render(at.Time);
      const Rgb shown = Window.Pixel(x, row);
      const Rgb& want = at.Colour;
      EXPECT_TRUE((want.r < 0 || std::abs(shown.r - want.r) <= 1) && (want.g < 0 || std::abs(shown.g - want.g) <= 1) &&
                  (want.b < 0 || std::abs(shown.b - want.b) <= 1))
          << "at " << at.Time << " ms pixel (" << x << ", " << row << ") is " << shown << ", expected " << want;
    }
  }

  TempFolder Folder;
  WorkingFolder Inside{Folder.Path};
  TestWindow Window;
  std::string Error;
  std::string Printed;
};

TEST_F(TrackValues, AShaderLayersColourIsItsTracksAtKeyedAndBetweenTimes) {
  // 120 bpm, 4 rows a beat: 8 rows a second, row 8 at 1 s, and 2 beats a second.
  WriteText("tracks.frag", R"(void mainImage(out vec4 c, in vec2 p) {
  c = vec4(flash, iBeat / 16.0, cam_shake, 1.0);
})");
  std::unique_ptr<Script> script = Build(Production(R"(,
      "tempo": {"bpm": 120, "rows_per_beat": 4},
      "tracks": {"flash": [{"row": 0, "value": 0, "interpolation": "linear"}, {"row": 8, "value": 1},
                           {"time": 2000, "value": 0.25}],
                 "cam:shake": [{"row": 0, "value": 0.2, "interpolation": "smooth"}, {"row": 8, "value": 0.6}]},
      "scenes": [], "layers": [{"start": 0, "end": 10000, "shader": "tracks.frag"}])"));
  ASSERT_TRUE(script && Error.empty()) << Error << Printed;
  EXPECT_EQ(script->TrackNames(), (std::vector<std::string>{"flash", "cam:shake"}));
  // red: flash; green: iBeat / 16; blue: cam:shake (smooth: t <- t^2 (3 - 2t)).
  ExpectColours(*script,
                {{1000, {255, 32, 153}},   // both at their second keys; beat 2
                 {0, {0, 0, 51}},          // the first keys
                 {250, {64, 8, 67}},       // row 2: linear 0.25; smooth 0.2 + 0.4 x 0.15625
                 {500, {128, 16, 102}},    // row 4: halfway
                 {2000, {64, 64, 153}},    // the key given by time; beat 4
                 {9000, {64, -1, 153}},    // after the last keys, their values
                 {1000, {255, 32, 153}}},  // the same time, the same picture
                512, 639 - 256);
  EXPECT_FLOAT_EQ(script->Beat(), 2.0f);  // at the last frame, 1 s
}

TEST_F(TrackValues, SceneLayerEffectsAndPostGetTheTracksToo) {
  Write(*PlainScene(Rgb{128, 128, 128}), "grey.vx8");
  // Without a tempo keys are given by time, and iBeat stays 0.
  WriteText("scene.frag", R"(void mainImage(out vec4 c, in vec2 p) {
  c = texture(iChannel0, p / iResolution.xy) * vec4(1.0, 1.0, scene_level, 1.0);
})");
  WriteText("post.frag", R"(void mainImage(out vec4 c, in vec2 p) {
  c = texture(iChannel0, p / iResolution.xy) + vec4(iBeat, post_level, 0.0, 0.0);
})");
  std::unique_ptr<Script> script = Build(Production(R"(,
      "tracks": {"scene:level": [{"time": 0, "value": 0}, {"time": 1000, "value": 1}],
                 "post.level": [{"time": 0, "value": 0.5}, {"time": 1000, "value": 0.25}]},
      "post": [{"shader": "post.frag"}],
      "scenes": [{"alias": "Grey", "file": "grey.vx8"}],
      "layers": [{"start": 0, "end": 10000, "scene": "Grey", "camera": "Camera01", "effects": [{"shader": "scene.frag"}]}])"));
  ASSERT_TRUE(script && Error.empty()) << Error << Printed;
  // In the picture: grey, its blue times scene:level, green plus post.level.
  ExpectColours(*script, {{0, {128, 255, 0}}, {1000, {128, 192, 128}}}, 512, 384);
  // In the black band above it, only the post chain's work.
  ExpectColours(*script, {{0, {0, 128, 0}}, {1000, {0, 64, 0}}}, 512, 20);
}

TEST_F(TrackValues, AnEffectNumberAndAnOpacityFollowTheirTracksClampedToTheirRanges) {
  WriteText("grey.frag", "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.5, 0.5, 0.5, 1.0); }\n");
  WriteText("white.frag", "void mainImage(out vec4 c, in vec2 p) { c = vec4(1.0, iLayerAlpha, 0.0, 1.0); }\n");
  // Two layers side by side would need two targets' worth of window; one production each
  // time instead: the grey layer graded by "stops", then the white one faded by "fade".
  std::unique_ptr<Script> graded = Build(Production(R"(,
      "tracks": {"stops": [{"time": 0, "value": -1}, {"time": 1000, "value": 1}, {"time": 2000, "value": -9}]},
      "scenes": [], "layers": [{"start": 0, "end": 10000, "shader": "grey.frag",
                                "effects": [{"effect": "grade", "exposure": "stops"}]}])"));
  ASSERT_TRUE(graded && Error.empty()) << Error << Printed;
  // 0.5 x 2^stops; -9 is held at exposure's lowest, -4 (0.5 / 16, not 0.5 / 512).
  ExpectColours(*graded, {{0, {64, 64, 64}}, {1000, {255, 255, 255}}, {2000, {8, 8, 8}}, {0, {64, 64, 64}}}, 512, 384);
  graded.reset();

  std::unique_ptr<Script> faded = Build(Production(R"(,
      "tracks": {"fade": [{"time": 0, "value": 0.25}, {"time": 1000, "value": 2}, {"time": 2000, "value": -1}]},
      "scenes": [], "layers": [{"start": 0, "end": 10000, "shader": "white.frag", "opacity": "fade"}])"));
  ASSERT_TRUE(faded && Error.empty()) << Error << Printed;
  // Red: the composite's alpha; green: iLayerAlpha, composited at that alpha too.
  ExpectColours(*faded, {{0, {64, 16, 0}}, {1000, {255, 255, 0}}, {2000, {0, 0, 0}}}, 512, 384);
}

// The track file is read again at the build; a name that went from it since the production
// file was read refuses the build with one line, as a shader that does not compile does.
TEST_F(TrackValues, ATrackThatLeftTheTrackFileRefusesTheBuildWithOneLine) {
  WriteText("white.frag", "void mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }\n");
  const struct {
    const char* Layer;
    const char* Error;
  } cases[] = {
      {R"("opacity": "fade")", "tracks: layers[0].opacity: no track \"fade\" in the production"},
      {R"("effects": [{"effect": "vignette", "strength": "fade"}])",
       "tracks: layers[0].effects[0].strength: no track \"fade\" in the production"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.Layer);
    WriteText("show.rocket", R"(<sync rows="8"><tracks><track name="fade"/></tracks></sync>)");
    WriteText("show.json", Production(R"(, "tempo": {"bpm": 120, "rows_per_beat": 4}, "track_file": "show.rocket",
        "scenes": [], "layers": [{"start": 0, "end": 10000, "shader": "white.frag", )" + std::string(row.Layer) + "}]"));
    ProductionDescription production;
    ASSERT_TRUE(ReadProductionFile("show.json", production, Error)) << Error;
    WriteText("show.rocket", R"(<sync rows="8"><tracks><track name="other"/></tracks></sync>)");
    testing::internal::CaptureStdout();
    std::unique_ptr<Script> script = BuildScript(production, *Window.Window, [] {});
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(script->LooksError(), row.Error);
    EXPECT_EQ(lines.empty() ? "" : lines.back(), row.Error);
  }
}

}  // namespace
