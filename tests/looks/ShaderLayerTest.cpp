// Shader layers on the headless driver: the uniforms arrive with their values (iTime at
// several times and speeds, fragCoord at the window pixels the compositor puts them on),
// alpha is forced or carried, the scale, the history (iFrame, previous), channels (image,
// spectrum, another layer) and the one-line compile errors on the file's own lines.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "LookTestSupport.h"
#include "render/ChannelImage.h"
#include "render/Compositing.h"
#include "render/ShaderProgram.h"
#include "render/SpectrumTexture.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace looktest;

// Red: the column mod 256, green: the row halved, blue: iTime in tenths of a second mod 256,
// each as a byte; so every pixel says where it was drawn and when.
const char* const CoordinateShader = R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 p = floor(fragCoord);
  fragColor = vec4(mod(p.x, 256.0) / 255.0, floor(p.y / 2.0) / 255.0, mod(round(iTime * 10.0), 256.0) / 255.0, 1.0);
}
)";

struct TimeCase {
  const char* Name;
  int32_t Timeline;
  int32_t Start;
  float Speed;
  int32_t Offset;
  int Tenths;  // expected iTime x 10
};

class ShaderLayerTime : public LookTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ShaderLayerTime, ITimeAndFragCoordShowAtTheirWindowPixels) {
  const TimeCase c = GetParam();
  ShaderLayer layer;
  ASSERT_TRUE(BuildLayer(layer, CoordinateShader));
  ShaderInputs inputs;
  inputs.Time = LayerSeconds(c.Timeline, c.Start, c.Speed, c.Offset);
  DrawLayer(layer, inputs);
  Window->MakeCurrent();
  BeginComposite(WindowWidth, WindowHeight);
  CompositeLayer(*Target, WindowHeight, 1.0f);
  const BytePixels window = ReadWindow();
  // fragCoord (x + .5, y + .5) shows at window pixel (x, 639 - y), rows from the top.
  for (int x : {0, 1, 255, 256, 700, 1023}) {
    for (int y : {0, 1, 2, 254, 255, 510, 511}) {
      const auto pixel = window.At(x, 639 - y);
      ASSERT_EQ(pixel[0], x % 256) << "x " << x << " y " << y;
      ASSERT_EQ(pixel[1], y / 2) << "x " << x << " y " << y;
      ASSERT_EQ(pixel[2], c.Tenths) << "x " << x << " y " << y;
    }
  }
  // The bands above and below the picture stay black.
  EXPECT_EQ(window.At(500, 127)[0] + window.At(500, 127)[1] + window.At(500, 640)[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Times, ShaderLayerTime,
                         ::testing::Values(TimeCase{"AtStart", 1000, 1000, 1.0f, 0, 0},
                                           TimeCase{"TwoSecondsIn", 3000, 1000, 1.0f, 0, 20},
                                           TimeCase{"DoubleSpeed", 3000, 1000, 2.0f, 0, 40},
                                           TimeCase{"HalfSpeedWithOffset", 5000, 1000, 0.5f, 500, 25},
                                           TimeCase{"NoLoopPastTwoMinutes", 130000, 0, 1.0f, 0, 1300 % 256}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct AlphaCase {
  const char* Name;
  bool Transparent;
  int Alpha;  // expected in the target
  int Red;    // expected in the target
};

class ShaderLayerAlpha : public LookTest, public ::testing::WithParamInterface<AlphaCase> {};

// A pasted shader writes alpha 0.25: forced to 1 on an opaque layer, kept as coverage on a
// transparent one (with its colour, not darkened by the premultiplied trip through the chain).
TEST_P(ShaderLayerAlpha, ForcedOrCarried) {
  const AlphaCase c = GetParam();
  ShaderLayer layer;
  ASSERT_TRUE(BuildLayer(layer, "void mainImage(out vec4 o, in vec2 p) { o = vec4(0.8, 0.2, 0.4, 0.25); }",
                         c.Transparent, 1.0f, {Effect("blur", {{"radius", {4}}})}));
  DrawLayer(layer, ShaderInputs{});
  const auto pixel = ReadTexture(Target->Texture(), TargetWidth, TargetHeight).At(300, 200);
  EXPECT_NEAR(pixel[3], c.Alpha, 1);
  EXPECT_NEAR(pixel[0], c.Red, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderLayerAlpha,
                         ::testing::Values(AlphaCase{"Opaque", false, 255, 204},
                                           AlphaCase{"Transparent", true, 64, 204}),
                         [](const auto& info) { return std::string(info.param.Name); });

// At scale 0.5 the shader draws 512 x 256 pixels, which the output spreads over the target.
TEST_F(LookTest, ScaleDrawsSmallerAndFillsTheTarget) {
  ShaderLayer layer;
  ASSERT_TRUE(BuildLayer(layer, R"(
void mainImage(out vec4 o, in vec2 p) {
  o = vec4(iResolution.x / 1024.0, iResolution.y / 1024.0, p.x < iResolution.x * 0.5 ? 1.0 : 0.0, 1.0);
})",
                         false, 0.5f));
  EXPECT_EQ(layer.Width(), 512);
  EXPECT_EQ(layer.Height(), 256);
  DrawLayer(layer, ShaderInputs{});
  const BytePixels target = ReadTexture(Target->Texture(), TargetWidth, TargetHeight);
  EXPECT_NEAR(target.At(10, 10)[0], 128, 1);
  EXPECT_NEAR(target.At(10, 10)[1], 64, 1);
  EXPECT_EQ(target.At(400, 500)[2], 255) << "left half";
  EXPECT_EQ(target.At(700, 20)[2], 0) << "right half";
}

// iFrame counts the frames since the history was cleared, and {"previous": true} reads the
// frame before: adding 0.1 to the previous picture each frame climbs by 0.1 a frame.
TEST_F(LookTest, HistoryCountsFramesAndKeepsThePreviousPicture) {
  ShaderLayer layer;
  ASSERT_TRUE(BuildLayer(layer, R"(
void mainImage(out vec4 o, in vec2 p) {
  vec4 last = texture(iChannel0, p / iResolution.xy);
  o = vec4(last.r + 0.1, float(iFrame) / 255.0, 0.0, 1.0);
})"));
  ShaderInputs inputs;
  for (int frame = 0; frame < 5; ++frame) {
    ChannelInput channels[ChannelCount] = {layer.PreviousChannel(*Context), Context->Black(), Context->Black(),
                                           Context->Black()};
    DrawLayer(layer, inputs, channels);
    EXPECT_NEAR(Read(layer.Picture()).At(40, 40)[0], 0.1f * (frame + 1), 0.002f) << "frame " << frame;
    EXPECT_EQ(ReadTexture(Target->Texture(), TargetWidth, TargetHeight).At(40, 40)[1], frame);
  }
  EXPECT_EQ(layer.Frame(), 5);
  Context->Begin();
  layer.Clear(*Context);
  Context->End();
  EXPECT_EQ(layer.Frame(), 0);
  ChannelInput channels[ChannelCount] = {layer.PreviousChannel(*Context), Context->Black(), Context->Black(),
                                         Context->Black()};
  DrawLayer(layer, inputs, channels);
  EXPECT_NEAR(Read(layer.Picture()).At(40, 40)[0], 0.1f, 0.002f) << "starts again from nothing";
}

// Channels: an image upright and repeated, the spectrum's two rows read nearest, another
// layer's picture, and black for what is not bound.
TEST_F(LookTest, ChannelsReadImagesSpectrumAndOtherLayers) {
  fixtures::TempFolder folder;
  // 2 x 2: top-left red, top-right green, bottom-left blue, bottom-right white (rows from the top).
  const unsigned char quadrants[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const std::string png = folder.File("quadrants.png");
  ASSERT_TRUE(stbi_write_png(png.c_str(), 2, 2, 4, quadrants, 8));
  ChannelImage image;
  std::string error;
  ASSERT_TRUE(image.Load(png, error)) << error;
  EXPECT_FALSE(image.Load(folder.File("missing.png"), error));
  EXPECT_NE(error.find("image: " + folder.File("missing.png") + ": "), std::string::npos) << error;

  SpectrumTexture spectrum;
  spectrum.Create(512, 2);
  std::vector<uint8_t> bytes(1024);
  for (int i = 0; i < 1024; ++i) bytes[i] = static_cast<uint8_t>(i < 512 ? i / 2 : 255 - (i - 512) / 2);
  spectrum.Upload(bytes.data());

  ShaderLayer source;
  ASSERT_TRUE(BuildLayer(source, "void mainImage(out vec4 o, in vec2 p) { o = vec4(0.0, 0.0, 0.0, 1.0); "
                                 "o.g = p.x < 512.0 ? 0.6 : 0.2; }"));
  DrawLayer(source, ShaderInputs{});

  ShaderLayer reader;
  ASSERT_TRUE(BuildLayer(reader, R"(
void mainImage(out vec4 o, in vec2 p) {
  // Texel centres of the image sampled at a quarter and three quarters, one repeat over.
  vec4 topLeft = texture(iChannel0, vec2(1.25, 0.75));
  vec4 bottomRight = texture(iChannel0, vec2(0.75, 0.25));
  float fft = texture(iChannel1, vec2((100.0 + 0.5) / 512.0, 0.25)).r;
  float wave = texture(iChannel1, vec2((100.0 + 0.5) / 512.0, 0.75)).r;
  float other = texture(iChannel2, p / iResolution.xy).g;
  float none = texture(iChannel3, p / iResolution.xy).a;
  if (p.y < 100.0) o = vec4(topLeft.rgb, 1.0);
  else if (p.y < 200.0) o = vec4(bottomRight.rgb, 1.0);
  else o = vec4(fft, wave, other + none, 1.0);
})"));
  ChannelInput channels[ChannelCount] = {image.Channel(*Context), spectrum.Channel(*Context),
                                         source.PictureChannel(*Context), Context->Black()};
  DrawLayer(reader, ShaderInputs{}, channels);
  const BytePixels target = ReadTexture(Target->Texture(), TargetWidth, TargetHeight);
  const auto topLeft = target.At(10, 511 - 50);
  const auto bottomRight = target.At(10, 511 - 150);
  EXPECT_EQ(topLeft[0], 255);
  EXPECT_EQ(topLeft[1] + topLeft[2], 0);
  EXPECT_EQ(bottomRight[0] + bottomRight[1] + bottomRight[2], 3 * 255);
  const auto left = target.At(100, 10);
  const auto right = target.At(900, 10);
  EXPECT_EQ(left[0], 50);
  EXPECT_EQ(left[1], 205);
  EXPECT_EQ(left[2], 153);
  EXPECT_EQ(right[2], 51);
}

struct ErrorCase {
  const char* Name;
  const char* Source;
  const char* Expected;  // the start of the one line
};

class ShaderErrors : public LookTest, public ::testing::WithParamInterface<ErrorCase> {};

// The driver's messages name the file's own lines: the engine's declarations before them do
// not count.
TEST_P(ShaderErrors, NameTheFileAndItsOwnLine) {
  const ErrorCase c = GetParam();
  ShaderLayer layer;
  ShaderLayerSetup setup;
  setup.FileName = "shaders/tunnel.frag";
  setup.Source = c.Source;
  std::string error;
  ASSERT_FALSE(layer.Build(*Context, setup, error));
  EXPECT_EQ(error.rfind(c.Expected, 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderErrors,
    ::testing::Values(
        ErrorCase{"UndeclaredOnLine3", "void mainImage(out vec4 o, in vec2 p) {\n  o = vec4(1.0);\n  o.r = foo;\n}\n",
                  "shader: shaders/tunnel.frag:3: error: "},
        ErrorCase{"SyntaxOnLine1", "void mainImage(out vec4 o, in vec2 p) { o = ; }\n",
                  "shader: shaders/tunnel.frag:1: error: "},
        ErrorCase{"NoMainImage", "void main2() {}\n", "shader: shaders/tunnel.frag: error: "}),
    [](const auto& info) { return std::string(info.param.Name); });

struct LogCase {
  const char* Name;
  const char* Log;
  const char* Line;
};

class ShaderErrorLines : public ::testing::TestWithParam<LogCase> {};

TEST_P(ShaderErrorLines, MapMesasPrefix) {
  EXPECT_EQ(ShaderErrorLine("a.frag", GetParam().Log), GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ShaderErrorLines,
    ::testing::Values(LogCase{"Prefix", "0:12(5): error: `foo' undeclared\n", "shader: a.frag:12: error: `foo' undeclared"},
                      LogCase{"FirstErrorAfterWarning",
                              "0:2(1): warning: unused\n0:7(10): error: syntax error\n0:9(1): error: later\n",
                              "shader: a.frag:7: error: syntax error"},
                      LogCase{"LinkError", "error: unresolved reference\n", "shader: a.frag: error: unresolved reference"},
                      LogCase{"Empty", "", "shader: a.frag: error: the driver gave no reason"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
