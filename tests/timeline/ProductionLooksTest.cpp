// Production files with looks: shader layers with channels, scale, hidden and opacity, effect
// chains on layers and over the window, each read, refused with its one line, and written back
// with each kind of layer under its own keys; and nesting refused at once. Files live in a
// temporary folder that is the working folder while the test runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"
#include "timeline/ProductionFile.h"

namespace {

// Writes `text` byte for byte to `path`, relative to the working folder. The stream is a
// temporary, so it is destroyed, and so flushed and closed, at the end of the statement, before
// any read that follows.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each test runs in a fresh temporary folder that is made the working folder, so the bare names
// used below, such as show.json and tunnel.frag, resolve inside it.
class ProductionLooks : public testing::Test {
 protected:
  void SetUp() override {
    // Reading checks that named files exist: missing.frag, none.png and gone.frag are refused with
    // "no such file" while these three pass. The one-byte content "x" is never examined by these
    // tests.
    for (const char* file : {"tunnel.frag", "wobble.frag", "noise.png"}) WriteText(file, "x");
  }
  // Reads `text` as show.json; the error when it is refused.
  bool Read(const std::string& text, ProductionDescription& production, std::string& error) {
    // show.json is overwritten on every call, so each case in a loop is read from its own text
    // alone.
    WriteText("show.json", text);
    return ReadProductionFile("show.json", production, error);
  }

  // Members are constructed in declaration order, so Folder exists before Inside is given its
  // path, and Inside is destroyed before Folder.
  fixtures::TempFolder Folder;
  fixtures::WorkingFolder Inside{Folder.Path};
};

// One scene layer (index 0) and the given layers after it, and top-level members besides.
std::string Show(const std::string& layers, const std::string& top = "") {
  return R"({"name": "x", )" + top + R"("scenes": [{"alias": "A", "file": "a.vx8"}], "layers": [
    {"start": 0, "end": 1000, "scene": "A", "camera": "C", "transparent": true})" +
         (layers.empty() ? "" : ",\n    " + layers) + "]}";
}

// The object is left unclosed so each use can append more keys and then the closing brace. Order 1
// places this layer after layer 0, so a {"layer": 0} channel on it is allowed.
const std::string ShaderLayer = R"({"start": 0, "end": 1000, "shader": "tunnel.frag", "order": 1)";

TEST_F(ProductionLooks, ShaderLayersChannelsAndEffectsAreRead) {
  ProductionDescription production;
  std::string error;
  // The layer's keys go in the first argument; the top-level "post" chain goes in the second,
  // ending with ", " as Show requires.
  ASSERT_TRUE(Read(Show(ShaderLayer + R"(, "scale": 0.5, "hidden": true, "opacity": 0.75,
      "channels": [{"image": "noise.png"}, {"layer": 0}, {"previous": true}, {"music": "spectrum"}],
      "effects": [{"effect": "bloom", "threshold": 0.7, "intensity": 1.5},
                  {"shader": "wobble.frag", "params": {"amount": 0.3}}]})",
                        R"("post": [{"effect": "grade", "lift": [0.1, 0, -0.1]}, {"effect": "grain"}], )"),
                   production, error))
      << error;
  // Index 0 is the scene layer from Show, and index 1 is the shader layer under test.
  ASSERT_EQ(production.Layers.size(), 2u);
  const Layer& layer = production.Layers[1];
  EXPECT_TRUE(layer.IsShaderLayer());
  EXPECT_FALSE(production.Layers[0].IsShaderLayer());
  EXPECT_EQ(layer.ShaderFile, "tunnel.frag");
  // SceneAlias is compared as a C string, so a shader layer keeps it empty rather than absent.
  EXPECT_STREQ(layer.SceneAlias, "");
  EXPECT_EQ(layer.Scale, 0.5f);
  EXPECT_TRUE(layer.Hidden);
  EXPECT_EQ(layer.Opacity, 0.75f);
  ASSERT_EQ(layer.Channels.size(), 4u);
  EXPECT_EQ(layer.Channels[0].Type, LayerChannel::Kind::Image);
  EXPECT_EQ(layer.Channels[0].File, "noise.png");
  EXPECT_EQ(layer.Channels[1].Type, LayerChannel::Kind::Layer);
  EXPECT_EQ(layer.Channels[1].LayerIndex, 0);
  EXPECT_EQ(layer.Channels[2].Type, LayerChannel::Kind::Previous);
  EXPECT_EQ(layer.Channels[3].Type, LayerChannel::Kind::Spectrum);
  ASSERT_EQ(layer.Effects.size(), 2u);
  EXPECT_STREQ(layer.Effects[0].Kind->Name, "bloom");
  EXPECT_EQ(EffectValue(layer.Effects[0], "threshold"), 0.7f);
  // "radius" is not in the file, so its value comes from bloom's own default.
  EXPECT_EQ(EffectValue(layer.Effects[0], "radius"), 32.0f) << "a default";
  // A null Kind marks a shader effect. It keeps its own parameter names and values, side by side
  // and in file order.
  EXPECT_EQ(layer.Effects[1].Kind, nullptr);
  EXPECT_EQ(layer.Effects[1].ShaderFile, "wobble.frag");
  EXPECT_EQ(layer.Effects[1].ParameterNames, std::vector<std::string>{"amount"});
  EXPECT_EQ(layer.Effects[1].Values, std::vector<float>{0.3f});
  ASSERT_EQ(production.Post.size(), 2u);
  // The third component (index 2) of grade's three-number "lift".
  EXPECT_EQ(EffectValue(production.Post[0], "lift", 2), -0.1f);
}

TEST_F(ProductionLooks, WrittenWithEachKindOfLayerUnderItsOwnKeysAndReadBackTheSame) {
  ProductionDescription production;
  std::string error;
  ASSERT_TRUE(Read(Show(ShaderLayer + R"(, "scale": 0.25, "channels": [{"layer": 0}, {"music": "spectrum"}],
      "effects": [{"effect": "grade", "gain": [1, 2, 3]}, {"shader": "wobble.frag", "params": {"a": 1, "b": -2.5}}]})",
                        R"("post": [{"effect": "vignette", "strength": 0.25}], )"),
                   production, error))
      << error;
  // Written to a second file so that show.json stays as it was read.
  ASSERT_TRUE(WriteProductionFile(production, "again.json", error)) << error;
  std::ifstream in("again.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(R"("shader": "tunnel.frag")"), std::string::npos) << text;
  // Each kind of layer is written under its own keys: a shader layer gets no empty "scene" or
  // "camera", which reading would refuse as "names both a scene and a shader".
  EXPECT_EQ(text.find(R"("scene": "")"), std::string::npos) << "a shader layer has no scene\n" << text;
  EXPECT_EQ(text.find(R"("camera": "")"), std::string::npos) << text;
  // The integers 1, 2, 3 in "gain" come back as 1.0, 2.0, 3.0, and the chain is written on one
  // line with this exact spacing.
  EXPECT_NE(text.find(R"("effects": [{"effect": "grade", "gain": [1.0, 2.0, 3.0]})"), std::string::npos) << text;

  ProductionDescription again;
  ASSERT_TRUE(ReadProductionFile("again.json", again, error)) << error << "\n" << text;
  ASSERT_EQ(again.Layers.size(), 2u);
  const Layer& layer = again.Layers[1];
  EXPECT_EQ(layer.ShaderFile, "tunnel.frag");
  EXPECT_EQ(layer.Scale, 0.25f);
  ASSERT_EQ(layer.Channels.size(), 2u);
  EXPECT_EQ(layer.Channels[0].LayerIndex, 0);
  EXPECT_EQ(layer.Channels[1].Type, LayerChannel::Kind::Spectrum);
  ASSERT_EQ(layer.Effects.size(), 2u);
  // Values are compared, not text, so the test holds whatever number format the writer uses.
  EXPECT_EQ(layer.Effects[0].Values, production.Layers[1].Effects[0].Values);
  EXPECT_EQ(layer.Effects[1].ParameterNames, production.Layers[1].Effects[1].ParameterNames);
  EXPECT_EQ(layer.Effects[1].Values, production.Layers[1].Effects[1].Values);
  ASSERT_EQ(again.Post.size(), 1u);
  EXPECT_EQ(again.Post[0].Values, production.Post[0].Values);
  EXPECT_STREQ(again.Layers[0].SceneAlias, "A");
}

// Each error below is the text after the "production: show.json: " prefix. Paths name the
// offending member, e.g. layers[1].channels[0].layer. Unknown keys are reported as "unknown key
// ... in <path>" instead.
TEST_F(ProductionLooks, EachUnusableLookIsRefusedWithOneLine) {
  const struct {
    std::string Text;
    std::string Error;
  } cases[] = {
      {Show(R"({"start": 0, "end": 1, "shader": "tunnel.frag", "scene": "A"})"),
       "layers[1]: names both a scene and a shader"},
      {Show(R"({"start": 0, "end": 1, "shader": "tunnel.frag", "camera": "C"})"),
       "layers[1].camera: a shader layer has no camera"},
      {Show(R"({"start": 0, "end": 1})"), "layers[1]: missing \"scene\" or \"shader\""},
      {Show(R"({"start": 0, "end": 1, "shader": "missing.frag"})"), "layers[1].shader: no such file \"missing.frag\""},
      {Show(R"({"start": 0, "end": 1, "scene": "A", "camera": "C", "channels": []})"),
       "layers[1].channels: only a shader layer has channels"},
      {Show(R"({"start": 0, "end": 1, "scene": "A", "camera": "C", "scale": 0.5})"),
       "layers[1].scale: only a shader layer has a scale"},
      {Show(ShaderLayer + R"(, "scale": 0.2})"), "layers[1].scale: 0.2 is out of range (0.25 to 1)"},
      {Show(ShaderLayer + R"(, "opacity": 2})"), "layers[1].opacity: 2 is out of range (0 to 1)"},
      {Show(ShaderLayer + R"(, "hidden": 1})"), "layers[1].hidden: expected true or false"},
      {Show(ShaderLayer + R"(, "channels": [{}, {}, {}, {}, {}]})"), "layers[1].channels: 5 channels, at most 4"},
      {Show(ShaderLayer + R"(, "channels": [{"image": "noise.png", "layer": 0}]})"),
       R"(layers[1].channels[0]: expected one of {"image": FILE}, {"layer": N}, {"previous": true}, {"music": "spectrum"})"},
      {Show(ShaderLayer + R"(, "channels": [{"video": "a.mp4"}]})"), "unknown key \"video\" in layers[1].channels[0]"},
      {Show(ShaderLayer + R"(, "channels": [{"image": "none.png"}]})"),
       "layers[1].channels[0].image: no such file \"none.png\""},
      {Show(ShaderLayer + R"(, "channels": [{"previous": false}]})"), "layers[1].channels[0].previous: expected true"},
      {Show(ShaderLayer + R"(, "channels": [{"music": "waveform"}]})"),
       "layers[1].channels[0].music: expected \"spectrum\""},
      {Show(ShaderLayer + R"(, "channels": [{"layer": 5}]})"),
       "layers[1].channels[0].layer: no layer 5 (the production has 2)"},
      {Show(ShaderLayer + R"(, "channels": [{"layer": 1}]})"),
       "layers[1].channels[0].layer: a layer cannot read its own picture of this frame; use {\"previous\": true}"},
      // Layer 0 has order 0; this one at order -1 is drawn before it.
      {Show(R"({"start": 0, "end": 1, "shader": "tunnel.frag", "order": -1, "channels": [{"layer": 0}]})"),
       "layers[1].channels[0].layer: layer 0 (order 0) is not drawn before this one (order -1)"},
      {Show(ShaderLayer + R"(, "effects": [{"effect": "glow"}]})"), "layers[1].effects[0].effect: unknown effect \"glow\""},
      {Show(ShaderLayer + R"(, "effects": [{"effect": "bloom", "size": 3}]})"),
       "layers[1].effects[0]: unknown parameter 'size' of bloom"},
      {Show(ShaderLayer + R"(, "effects": [{"effect": "bloom", "threshold": 7}]})"),
       "layers[1].effects[0]: threshold 7 is out of range 0..4"},
      {Show(ShaderLayer + R"(, "effects": [{"effect": "grade", "lift": 0.1}]})"),
       "layers[1].effects[0]: lift: expected an array of 3 numbers"},
      {Show(ShaderLayer + R"(, "effects": [{"effect": "blur", "radius": "wide"}]})"),
       "layers[1].effects[0].radius: expected a number"},
      {Show(ShaderLayer + R"(, "effects": [{"radius": 3}]})"), "layers[1].effects[0]: missing \"effect\" or \"shader\""},
      {Show(ShaderLayer + R"(, "effects": [{"effect": "blur", "shader": "wobble.frag"}]})"),
       "layers[1].effects[0]: names both a built-in effect and a shader"},
      {Show(ShaderLayer + R"(, "effects": [{"shader": "gone.frag"}]})"),
       "layers[1].effects[0].shader: no such file \"gone.frag\""},
      {Show(ShaderLayer + R"(, "effects": [{"shader": "wobble.frag", "params": {"2x": 1}}]})"),
       "layers[1].effects[0].params.2x: \"2x\" cannot be a uniform's name"},
      {Show(ShaderLayer + R"(, "effects": [{"shader": "wobble.frag", "params": {"iTime": 1}}]})"),
       "layers[1].effects[0].params.iTime: \"iTime\" cannot be a uniform's name"},
      {Show(ShaderLayer + R"(, "effects": [{"shader": "wobble.frag", "params": {"gl_x": 1}}]})"),
       "layers[1].effects[0].params.gl_x: \"gl_x\" cannot be a uniform's name"},
      {Show(ShaderLayer + R"(, "effects": [{"shader": "wobble.frag", "params": {"a": "b"}}]})"),
       "layers[1].effects[0].params.a: expected a number"},
      {Show("", R"("post": [{"effect": "vignette", "strength": -1}], )"), "post[0]: strength -1 is out of range 0..1"},
      {Show("", R"("post": {"effect": "blur"}, )"), "post: expected an array"},
  };
  // A fresh production and error for each case, so one refusal cannot affect the next check.
  for (const auto& refused : cases) {
    ProductionDescription production;
    std::string error;
    EXPECT_FALSE(Read(refused.Text, production, error)) << refused.Text;
    EXPECT_EQ(error, "production: show.json: " + refused.Error) << refused.Text;
  }
}

// Brackets nested beyond what a production uses are refused as soon as the limit is met,
// whatever the depth of the rest; just under the limit the file parses (and is refused for
// its shape, not its depth).
TEST_F(ProductionLooks, DeepNestingIsRefusedAtOnce) {
  // MaxNesting + 1 is the shallowest depth that is refused. The 200000 case shows the refusal
  // comes when the limit is reached, not after the whole file is parsed.
  for (size_t depth : {size_t{MaxNesting + 1}, size_t{200000}}) {
    ProductionDescription production;
    std::string error;
    EXPECT_FALSE(Read(std::string(depth, '[') + std::string(depth, ']'), production, error));
    // rfind(prefix, 0) == 0 is a prefix check: the place after "in " is not compared. The message
    // names 32 levels.
    EXPECT_EQ(error.rfind("production: show.json: nested deeper than 32 levels in ", 0), 0u) << error;
  }
  ProductionDescription production;
  std::string error;
  // At exactly MaxNesting brackets the parse succeeds, and the file is refused only because its
  // top level is an array, not an object.
  EXPECT_FALSE(Read(std::string(MaxNesting, '[') + std::string(MaxNesting, ']'), production, error));
  EXPECT_EQ(error, "production: show.json: expected an object at the top level");
}

}  // namespace
