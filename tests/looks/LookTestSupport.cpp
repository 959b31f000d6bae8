// Test support for the looks: the fixture declared in LookTestSupport.h.
#include "LookTestSupport.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace looktest {

// Shared by every test in the suite: built once in SetUpTestSuite and released in
// TearDownTestSuite, so each test draws into the same window, target and context.
std::unique_ptr<SdlPlatform> LookTest::Platform;
std::unique_ptr<GLWindow> LookTest::Window;
std::unique_ptr<RenderTarget> LookTest::Target;
std::unique_ptr<LookContext> LookTest::Context;

Colour FloatPixels::At(int x, int y) const {
  // Four floats per pixel, rows in the order the texture returns them; in a width-10 picture, (3,
  // 2) starts at (2 × 10 + 3) × 4 = 92.
  const size_t offset = (static_cast<size_t>(y) * Width + x) * 4;
  return {Values[offset], Values[offset + 1], Values[offset + 2], Values[offset + 3]};
}

std::array<int, 4> BytePixels::At(int x, int yFromTop) const {
  // glReadPixels stores the bottom row first, so the row is flipped to let callers count from the
  // top; with Height 640, yFromTop 0 reads stored row 639.
  const size_t offset = (static_cast<size_t>(Height - 1 - yFromTop) * Width + x) * 4;
  return {Values[offset], Values[offset + 1], Values[offset + 2], Values[offset + 3]};
}

void LookTest::SetUpTestSuite() {
  Platform = std::make_unique<SdlPlatform>();
  Window = std::make_unique<GLWindow>(*Platform);
  // A failed ASSERT here returns from setup early and leaves Context null, which SetUp then
  // reports for each test.
  ASSERT_TRUE(Window->Create("look test", WindowWidth, WindowHeight, 0, false));
  ASSERT_TRUE(Window->MakeCurrent());
  Target = std::make_unique<RenderTarget>();
  Target->SetWidth(TargetWidth);
  Target->SetHeight(TargetHeight);
  ASSERT_TRUE(Target->Create(*Window, static_cast<float>(GL_NEAREST)));
  Window->MakeCurrent();
  Context = std::make_unique<LookContext>();
  std::string error;
  ASSERT_TRUE(Context->Create(*Platform, error)) << error;
}

void LookTest::TearDownTestSuite() {
  // The context is made current first so the context's and target's GL objects are released while
  // the window that owns them is still open.
  if (Window) Window->MakeCurrent();
  Context.reset();
  Target.reset();
  if (Window) Window->Close();
  Window.reset();
  Platform.reset();
}

void LookTest::SetUp() {
  // Guards every test against a suite setup that stopped before creating the context.
  ASSERT_TRUE(Context) << "the fixture could not open its window";
  Window->MakeCurrent();
}

void LookTest::Upload(FloatPicture& picture, const std::vector<float>& values) {
  glBindTexture(GL_TEXTURE_2D, picture.Texture());
  // Replaces the whole of level 0, so values must hold Width × Height × 4 floats.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.Width(), picture.Height(), GL_RGBA, GL_FLOAT, values.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

FloatPixels LookTest::Read(const PassPicture& picture) {
  FloatPixels pixels;
  pixels.Width = picture.Width;
  pixels.Height = picture.Height;
  pixels.Values.resize(static_cast<size_t>(pixels.Width) * pixels.Height * 4);
  glBindTexture(GL_TEXTURE_2D, picture.Texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.Values.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

BytePixels LookTest::ReadTexture(unsigned texture, int width, int height) {
  BytePixels pixels;
  pixels.Width = width;
  pixels.Height = height;
  pixels.Values.resize(static_cast<size_t>(width) * height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.Values.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

BytePixels LookTest::ReadWindow() {
  BytePixels pixels;
  pixels.Width = WindowWidth;
  pixels.Height = WindowHeight;
  pixels.Values.resize(static_cast<size_t>(WindowWidth) * WindowHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads what has been drawn into the back buffer.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, WindowWidth, WindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.Values.data());
  return pixels;
}

EffectSettings LookTest::Effect(const char* kind,
                                const ParameterValues& values) {
  const EffectKind* found = FindEffectKind(kind);
  EXPECT_TRUE(found) << kind;
  EffectSettings settings = DefaultEffect(*found);
  // Each named parameter is set over the kind's defaults; a bad name or count records a failure
  // but the rest are still applied.
  for (const auto& [name, numbers] : values) {
    std::string error;
    EXPECT_TRUE(SetEffectParameter(settings, name, numbers.data(), static_cast<int>(numbers.size()), error)) << error;
  }
  return settings;
}

::testing::AssertionResult LookTest::BuildLayer(ShaderLayer& layer, const std::string& source, bool transparent,
                                                float scale, std::vector<EffectSettings> effects) {
  ShaderLayerSetup setup;
  setup.FileName = "test.frag";
  setup.Source = source;
  setup.TargetWidth = TargetWidth;
  setup.TargetHeight = TargetHeight;
  setup.Scale = scale;
  setup.Transparent = transparent;
  setup.Effects = std::move(effects);
  std::string error;
  // Returning an AssertionResult lets a caller's ASSERT_TRUE show the build error.
  if (!layer.Build(*Context, setup, error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

void LookTest::DrawLayer(ShaderLayer& layer, const ShaderInputs& inputs, const ChannelInput* channels) {
  // Channels the caller does not supply read as black.
  ChannelInput black[ChannelCount];
  for (ChannelInput& channel : black) channel = Context->Black();
  Context->Begin();
  layer.Draw(*Context, inputs, channels ? channels : black);
  // The layer's result goes to the shared target, from which CompositeLayer puts it on the window.
  layer.Output(*Context, Target->Texture());
  Context->End();
}

}  // namespace looktest
