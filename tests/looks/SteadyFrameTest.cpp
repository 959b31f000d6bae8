// A steady frame of looks allocates nothing and makes no GL object: a transparent shader
// layer through every built-in effect and a file effect, a picture's effects over the render
// target, post effects over the window and the spectrum's upload, counted by the test
// program's operator new (tests/support/CountingAllocator) and by GL's object names.
#include <GL/gl.h>

#include <vector>

#include "LookTestSupport.h"
#include "render/GlFunctions.h"
#include "render/PictureEffects.h"
#include "render/SpectrumTexture.h"
#include "tests/support/CountingAllocator.h"

namespace {

using namespace looktest;

// The next name GL would give each kind of object. Mesa hands out names above the highest
// ever given, so a frame that made an object moves these on by more than the probe itself.
struct NextNames {
  GLuint Texture = 0, Framebuffer = 0, Buffer = 0, VertexArray = 0, Program = 0;
  static NextNames Probe() {
    NextNames next;
    glGenTextures(1, &next.Texture);
    glDeleteTextures(1, &next.Texture);
    gl33::glGenFramebuffers(1, &next.Framebuffer);
    gl33::glDeleteFramebuffers(1, &next.Framebuffer);
    gl33::glGenBuffers(1, &next.Buffer);
    gl33::glDeleteBuffers(1, &next.Buffer);
    gl33::glGenVertexArrays(1, &next.VertexArray);
    gl33::glDeleteVertexArrays(1, &next.VertexArray);
    next.Program = gl33::glCreateProgram();
    gl33::glDeleteProgram(next.Program);
    return next;
  }
};

TEST_F(LookTest, ASteadyFrameAllocatesNothingAndMakesNoGlObject) {
  std::vector<EffectSettings> everything;
  for (const EffectKind& kind : BuiltInEffects()) everything.push_back(DefaultEffect(kind));
  EffectSettings file;
  file.ShaderFile = "fx/dim.frag";
  file.ParameterNames = {"amount"};
  file.Values = {0.5f};
  everything.push_back(file);
  const std::vector<std::string> sources(everything.size(), "void mainImage(out vec4 o, in vec2 p) {\n"
                                                            "  o = texture(iChannel0, p / iResolution.xy) * amount;\n}\n");
  const std::vector<std::string> tracks = {"flash", "cam_shake"};

  ShaderLayer layer;
  ShaderLayerSetup setup;
  setup.FileName = "test.frag";
  setup.Source = "void mainImage(out vec4 o, in vec2 p) { o = vec4(p / iResolution.xy, flash, cam_shake); }";
  setup.Transparent = true;
  setup.Scale = 0.5f;
  setup.Effects = everything;
  setup.EffectSources = sources;
  setup.Tracks = &tracks;
  std::string error;
  ASSERT_TRUE(layer.Build(*Context, setup, error)) << error;
  PictureEffects sceneEffects;
  ASSERT_TRUE(sceneEffects.Build(everything, sources, TargetWidth, TargetHeight, true, &tracks, error)) << error;
  PictureEffects post;
  ASSERT_TRUE(post.BuildForWindow(everything, sources, WindowWidth, WindowHeight, &tracks, error)) << error;
  SpectrumTexture spectrum;
  spectrum.Create(512, 2);
  const std::vector<uint8_t> bytes(1024, 100);

  const float trackValues[2] = {0.25f, 0.75f};
  ShaderInputs inputs;
  inputs.TimeDelta = 1.0f / 60.0f;
  inputs.Tracks = trackValues;
  inputs.TrackCount = 2;
  const auto frame = [&] {
    inputs.TimelineMs += 16.0f;
    spectrum.Upload(bytes.data());
    ChannelInput channels[ChannelCount] = {layer.PreviousChannel(*Context), spectrum.Channel(*Context),
                                           Context->Black(), Context->Black()};
    Context->Begin();
    layer.Draw(*Context, inputs, channels);
    layer.Output(*Context, Target->Texture());
    Context->End();
    sceneEffects.ApplyToTexture(*Context, Target->Texture(), inputs);
    post.ApplyToWindow(*Context, inputs);
  };
  frame();  // the driver builds its code on first use
  frame();
  glFinish();

  const NextNames before = NextNames::Probe();
  const long allocations = counting::Allocations();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(counting::Allocations() - allocations, 0);
  glFinish();
  const NextNames after = NextNames::Probe();
  EXPECT_EQ(after.Texture, before.Texture + 1);
  EXPECT_EQ(after.Framebuffer, before.Framebuffer + 1);
  EXPECT_EQ(after.Buffer, before.Buffer + 1);
  EXPECT_EQ(after.VertexArray, before.VertexArray + 1);
  EXPECT_EQ(after.Program, before.Program + 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
