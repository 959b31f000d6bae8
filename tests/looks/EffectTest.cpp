// The built-in effects against hand-worked expectations, on float pictures read back as
// floats: blur of a step edge, grade of known colours, vignette centre and corner, feedback's
// geometric sum, grain's repeatability, bloom glowing over the layer beneath, chromatic's
// split; and a file effect with its parameters.
#include <GL/gl.h>

#include <cmath>
#include <string>

#include "LookTestSupport.h"
#include "render/Compositing.h"
#include "render/EffectChain.h"
#include "render/PictureEffects.h"

namespace {

using namespace looktest;

constexpr int W = 1024;
constexpr int H = 512;

Colour Grey(float v, float a = 1.0f) { return {v, v, v, a}; }

class EffectTest : public LookTest {
 protected:
  // Runs `effects` once over `input` and reads the result at the input's size, scaled as a
  // reader of a reduced result (the layer's output) scales it.
  FloatPixels Run(const std::vector<EffectSettings>& effects, const FloatPicture& input, const ShaderInputs& inputs = {}) {
    EffectChain chain;
    std::string error;
    EXPECT_TRUE(chain.Build(effects, {}, input.Width(), input.Height(), nullptr, error)) << error;
    FloatPicture full;
    full.Create(input.Width(), input.Height());
    Context->Begin();
    const PassPicture result = chain.Run(*Context, input, inputs);
    Context->Target(full);
    Context->Output(Context->Channel(result), OutputAlpha::Copy, full.Width(), full.Height());
    Context->End();
    return Read(full);
  }
};

struct BlurCase {
  const char* Name;
  float Radius;
};

class BlurOfAStep : public EffectTest, public ::testing::WithParamInterface<BlurCase> {};

// Black left of column 512, white from it: the blurred edge is symmetric about the edge,
// never falls, reaches its ends within the radius (3 sigma) and follows a gaussian's
// integral on the way (the reduced-size working widens it a little).
TEST_P(BlurOfAStep, IsSymmetricMonotonicAndAsWideAsItsRadius) {
  const float radius = GetParam().Radius;
  FloatPicture input;
  FillPicture(input, W, H, [](int x, int) { return Grey(x < W / 2 ? 0.0f : 1.0f); });
  const FloatPixels out = Run({Effect("blur", {{"radius", {radius}}})}, input);
  const int y = H / 2;
  const float sigma = radius / 3.0f;
  for (int k = 0; k < 3 * static_cast<int>(radius); ++k) {
    const float right = out.At(W / 2 + k, y)[0];
    const float left = out.At(W / 2 - 1 - k, y)[0];
    ASSERT_NEAR(left + right, 1.0f, 0.01f) << "symmetric at " << k;
    ASSERT_GE(out.At(W / 2 + k + 1, y)[0] + 1e-3f, right) << "monotonic at " << k;
  }
  EXPECT_LT(out.At(W / 2 - 1 - static_cast<int>(radius) - 1, y)[0], 0.01f);
  EXPECT_GT(out.At(W / 2 + static_cast<int>(radius) + 1, y)[0], 0.99f);
  for (int k = 0; k < static_cast<int>(radius); ++k) {
    // Pixel 512 + k has its centre k + 0.5 from the edge.
    const double expected = 0.5 * std::erfc(-(k + 0.5) / sigma / std::sqrt(2.0));
    EXPECT_NEAR(out.At(W / 2 + k, y)[0], expected, 0.03) << "at " << k;
  }
  // Far from the edge nothing changes, alpha included.
  EXPECT_NEAR(out.At(100, y)[0], 0.0f, 1e-3f);
  EXPECT_NEAR(out.At(900, 100)[0], 1.0f, 1e-3f);
  EXPECT_NEAR(out.At(300, 300)[3], 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Radii, BlurOfAStep,
                         ::testing::Values(BlurCase{"Narrow", 4.5f}, BlurCase{"Default", 8.0f}, BlurCase{"Wide", 24.0f},
                                           BlurCase{"Widest", 64.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct GradeCase {
  const char* Name;
  ParameterValues Values;
  Colour In;
  Colour Expected;
};

class GradeOfColours : public EffectTest, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(GradeOfColours, MatchesTheWorkedValue) {
  const GradeCase& c = GetParam();
  FloatPicture input;
  FillPicture(input, 64, 32, [&](int, int) { return c.In; });
  const Colour out = Run({Effect("grade", c.Values)}, input).At(10, 10);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.Expected[i], 0.004f) << "component " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, GradeOfColours,
    ::testing::Values(
        GradeCase{"Defaults", {}, {0.2f, 0.5f, 0.7f, 1.0f}, {0.2f, 0.5f, 0.7f, 1.0f}},
        // One stop up doubles.
        GradeCase{"ExposurePlusOne", {{"exposure", {1}}}, {0.2f, 0.1f, 0.3f, 1.0f}, {0.4f, 0.2f, 0.6f, 1.0f}},
        // (c - 0.5) x 2 + 0.5.
        GradeCase{"ContrastTwo", {{"contrast", {2}}}, {0.3f, 0.5f, 0.6f, 1.0f}, {0.1f, 0.5f, 0.7f, 1.0f}},
        // Rec. 709 luma of (1, 0, 0) is 0.2126.
        GradeCase{"SaturationZero", {{"saturation", {0}}}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.2126f, 0.2126f, 0.2126f, 1.0f}},
        // 0.25 x 2 = 0.5 on red; lift 0.5 on blue: 0.25 + 0.5 x 0.75 = 0.625.
        GradeCase{"GainAndLift", {{"gain", {2, 1, 1}}, {"lift", {0, 0, 0.5f}}}, Grey(0.25f), {0.5f, 0.25f, 0.625f, 1.0f}},
        // 0.25^(1/2) = 0.5 on green.
        GradeCase{"GammaTwoOnGreen", {{"gamma", {1, 2, 1}}}, Grey(0.25f), {0.25f, 0.5f, 0.25f, 1.0f}},
        // Premultiplied: the colour behind half coverage (0.2 / 0.5 = 0.4) is doubled, 0.8,
        // and multiplied back, 0.4; the coverage stays.
        GradeCase{"PremultipliedHalfCoverage", {{"exposure", {1}}}, {0.2f, 0.2f, 0.2f, 0.5f}, {0.4f, 0.4f, 0.4f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Strength 0.6 from radius 0.5: the centre keeps its colour, the corners keep 40 %, and the
// middle of an edge (0.71 of the way to a corner) lies between.
TEST_F(EffectTest, VignetteKeepsTheCentreAndDarkensTheCorners) {
  FloatPicture input;
  FillPicture(input, W, H, [](int, int) { return Grey(0.8f); });
  const FloatPixels out = Run({Effect("vignette", {{"strength", {0.6f}}, {"radius", {0.5f}}})}, input);
  EXPECT_NEAR(out.At(W / 2, H / 2)[0], 0.8f, 1e-3f);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{W - 1, 0}, std::pair{0, H - 1}, std::pair{W - 1, H - 1}}) {
    EXPECT_NEAR(out.At(x, y)[0], 0.8f * 0.4f, 0.003f) << x << ", " << y;
    EXPECT_NEAR(out.At(x, y)[3], 1.0f, 1e-3f);
  }
  // d = 0.7071: t = 0.414, smoothstep = 0.373, factor 1 - 0.6 x 0.373 = 0.776.
  EXPECT_NEAR(out.At(W / 2, 0)[0], 0.8f * 0.776f, 0.005f);
}

// Constant input c over N frames at a fixed step: c (1 + d + ... + d^(N-1)), d = decay^dt.
TEST_F(EffectTest, FeedbackAddsUpTheGeometricSum) {
  FloatPicture input;
  FillPicture(input, 256, 128, [](int, int) { return Colour{0.05f, 0.1f, 0.0f, 0.1f}; });
  const float decay = 0.2f;
  const float dt = 0.5f;  // d = 0.447
  EffectChain chain;
  std::string error;
  ASSERT_TRUE(chain.Build({Effect("feedback", {{"decay", {decay}}})}, {}, 256, 128, nullptr, error)) << error;
  ShaderInputs inputs;
  inputs.TimeDelta = dt;
  const double d = std::pow(decay, dt);
  for (int n = 1; n <= 6; ++n) {
    Context->Begin();
    const PassPicture result = chain.Run(*Context, input, inputs);
    Context->End();
    const double sum = (1.0 - std::pow(d, n)) / (1.0 - d);
    const Colour out = Read(result).At(100, 60);
    EXPECT_NEAR(out[0], 0.05 * sum, 0.002) << "frame " << n;
    EXPECT_NEAR(out[1], 0.1 * sum, 0.002) << "frame " << n;
    EXPECT_NEAR(out[3], 0.1 * sum, 0.002) << "frame " << n;
  }
  // Cleared, it starts over.
  Context->Begin();
  chain.Clear(*Context);
  const PassPicture result = chain.Run(*Context, input, inputs);
  Context->End();
  EXPECT_NEAR(Read(result).At(100, 60)[1], 0.1f, 0.001f);
}

// Grain at one timeline time gives the same pixels every time; another time other pixels;
// its mean stays the picture's; transparent pixels stay transparent.
TEST_F(EffectTest, GrainIsTheSameAtTheSameTime) {
  FloatPicture input;
  FillPicture(input, 256, 128, [](int x, int) { return x < 128 ? Grey(0.5f) : Colour{0, 0, 0, 0}; });
  const EffectSettings grain = Effect("grain", {{"amount", {0.2f}}});
  ShaderInputs at1000;
  at1000.TimelineMs = 1000;
  ShaderInputs at1040;
  at1040.TimelineMs = 1040;
  const FloatPixels first = Run({grain}, input, at1000);
  const FloatPixels again = Run({grain}, input, at1000);
  const FloatPixels later = Run({grain}, input, at1040);
  EXPECT_EQ(first.Values, again.Values);
  EXPECT_NE(first.Values, later.Values);
  double sum = 0;
  int varied = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      sum += first.At(x, y)[0];
      varied += std::fabs(first.At(x, y)[0] - 0.5f) > 0.01f;
      ASSERT_LE(std::fabs(first.At(x, y)[0] - 0.5f), 0.1f + 1e-3f);
    }
  }
  EXPECT_NEAR(sum / (128 * 128), 0.5, 0.005);
  EXPECT_GT(varied, 128 * 128 * 8 / 10);
  EXPECT_EQ(first.At(200, 50)[0], 0.0f);
  EXPECT_EQ(first.At(200, 50)[3], 0.0f);
}

// Red toward the edges comes from farther out, blue from nearer the centre: a white square
// right of centre gains a red fringe on its outer side and a blue one on its inner side.
TEST_F(EffectTest, ChromaticSplitsRedAndBlueAwayFromTheCentre) {
  FloatPicture input;
  FillPicture(input, W, H, [](int x, int y) { return (x >= 800 && x < 900 && y >= 200 && y < 312) ? Grey(1) : Grey(0); });
  const FloatPixels out = Run({Effect("chromatic", {{"amount", {8.0f}}})}, input);
  EXPECT_NEAR(out.At(850, 256)[0], 1.0f, 1e-3f) << "inside stays white";
  const Colour outer = out.At(902, 256);
  EXPECT_GT(outer[0], 0.5f);
  EXPECT_LT(outer[2], 0.01f);
  const Colour inner = out.At(797, 256);
  EXPECT_GT(inner[2], 0.5f);
  EXPECT_LT(inner[0], 0.01f);
  EXPECT_NEAR(out.At(W / 2, H / 2)[1], 0.0f, 1e-3f);
}

// A transparent layer holding a small white square over an opaque red layer: bloom adds
// glow with its own coverage, so around the square the window shows red brightened, not red
// alone; far away the red is untouched.
TEST_F(EffectTest, TransparentBloomGlowsOverTheLayerBeneath) {
  ShaderLayer red;
  ASSERT_TRUE(BuildLayer(red, "void mainImage(out vec4 o, in vec2 p) { o = vec4(0.5, 0.0, 0.0, 1.0); }"));
  ShaderLayer square;
  ASSERT_TRUE(BuildLayer(square, R"(
void mainImage(out vec4 o, in vec2 p) {
  bool inside = abs(p.x - 512.0) < 20.0 && abs(p.y - 256.0) < 20.0;
  o = inside ? vec4(1.0) : vec4(0.0);
})",
                         true, 1.0f, {Effect("bloom", {{"threshold", {0.5f}}, {"intensity", {2.0f}}, {"radius", {32.0f}}})}));
  BeginComposite(WindowWidth, WindowHeight);
  DrawLayer(red, ShaderInputs{});
  Window->MakeCurrent();
  CompositeLayer(*Target, WindowHeight, 1.0f);
  DrawLayer(square, ShaderInputs{});
  CompositeLayer(*Target, WindowHeight, 1.0f);
  const BytePixels window = ReadWindow();
  // Picture row y (from the bottom) is window row 639 - y.
  const auto near = window.At(512 + 30, 639 - 256);
  const auto far = window.At(100, 639 - 100);
  const auto centre = window.At(512, 639 - 256);
  EXPECT_NEAR(far[0], 128, 1);
  EXPECT_EQ(far[1], 0);
  EXPECT_GT(near[1], 20) << "the glow shows over the red";
  EXPECT_GE(near[0], 128);
  EXPECT_EQ(centre[0] + centre[1] + centre[2], 3 * 255);
}

// A file effect: the picture as iChannel0, its parameters as float uniforms by name.
TEST_F(EffectTest, FileEffectReadsItsInputAndParameters) {
  FloatPicture input;
  FillPicture(input, 64, 32, [](int, int) { return Colour{0.25f, 0.5f, 0.0f, 1.0f}; });
  EffectSettings file;
  file.ShaderFile = "fx/tint.frag";
  file.ParameterNames = {"amount", "lift"};
  file.Values = {0.5f, 0.125f};
  EffectChain chain;
  std::string error;
  ASSERT_TRUE(chain.Build({file}, {"void mainImage(out vec4 o, in vec2 p) {\n"
                                   "  o = texture(iChannel0, p / iResolution.xy) * amount + lift;\n}\n"},
                          64, 32, nullptr, error))
      << error;
  Context->Begin();
  const PassPicture result = chain.Run(*Context, input, ShaderInputs{});
  Context->End();
  const Colour out = Read(result).At(5, 5);
  EXPECT_NEAR(out[0], 0.25f, 1e-3f);
  EXPECT_NEAR(out[1], 0.375f, 1e-3f);
  chain.Values(0)[0] = 1.0f;
  Context->Begin();
  const PassPicture again = chain.Run(*Context, input, ShaderInputs{});
  Context->End();
  EXPECT_NEAR(Read(again).At(5, 5)[1], 0.625f, 1e-3f) << "a value set for the frame is used";

  EffectSettings broken = file;
  EXPECT_FALSE(chain.Build({broken}, {"void mainImage(out vec4 o, in vec2 p) {\n  o = nothing;\n}\n"}, 64, 32,
                           nullptr, error));
  EXPECT_EQ(error.rfind("shader: fx/tint.frag:2: error: ", 0), 0u) << error;
}

// Post effects run over the whole window, the black bands included: a lift raises the bands'
// black as well as the picture.
TEST_F(EffectTest, PostEffectsCoverTheWholeWindow) {
  ShaderLayer grey;
  ASSERT_TRUE(BuildLayer(grey, "void mainImage(out vec4 o, in vec2 p) { o = vec4(0.5, 0.5, 0.5, 1.0); }"));
  PictureEffects post;
  std::string error;
  ASSERT_TRUE(post.BuildForWindow({Effect("grade", {{"lift", {0.2f, 0.2f, 0.2f}}})}, {}, WindowWidth, WindowHeight,
                                  nullptr, error))
      << error;
  BeginComposite(WindowWidth, WindowHeight);
  DrawLayer(grey, ShaderInputs{});
  CompositeLayer(*Target, WindowHeight, 1.0f);
  post.ApplyToWindow(*Context, ShaderInputs{});
  const BytePixels window = ReadWindow();
  EXPECT_NEAR(window.At(10, 10)[0], 51, 1) << "band: 0 + 0.2 x 1";
  EXPECT_NEAR(window.At(512, 384)[0], 153, 1) << "picture: 0.5 + 0.2 x 0.5";
}

}  // namespace
