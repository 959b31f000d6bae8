// Test support for the renderer: the window-and-target fixture and picture
// read-back declared in RenderTestSupport.h.
#include "RenderTestSupport.h"

#include <GL/gl.h>

namespace rendertest {

// Suite-wide objects shared by every test. They stay null until SetUpTestSuite makes them, and
// they also stay null if one of its assertions returns early.
std::unique_ptr<SdlPlatform> RenderTest::Platform;
std::unique_ptr<GLWindow> RenderTest::Window;
std::unique_ptr<RenderTarget> RenderTest::Target;
std::unique_ptr<TextureList> RenderTest::Textures;
std::unique_ptr<SceneRenderer> RenderTest::Renderer;

::testing::AssertionResult ColourNear(const Rgba& actual, const Rgba& expected, int tolerance,
                                      bool compareAlpha) {
  // Each channel passes when its absolute difference is within the tolerance. Alpha counts only if
  // compareAlpha is set, so with tolerance 3, 250 against 255 fails.
  bool near = std::abs(actual.R - expected.R) <= tolerance && std::abs(actual.G - expected.G) <= tolerance &&
              std::abs(actual.B - expected.B) <= tolerance &&
              (!compareAlpha || std::abs(actual.A - expected.A) <= tolerance);
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << actual.R << ", " << actual.G << ", " << actual.B << ", "
                                       << actual.A << "), expected (" << expected.R << ", " << expected.G << ", "
                                       << expected.B << ", " << expected.A << ") within " << tolerance;
}

Rgba Picture::At(int x, int y) const {
  // GL hands rows back bottom first, so top row y = 0 reads stored row Height - 1, which is 511
  // here.
  const int row = Height - 1 - y;
  const size_t offset = (static_cast<size_t>(row) * Width + x) * 4;
  return {Pixels[offset], Pixels[offset + 1], Pixels[offset + 2], Pixels[offset + 3]};
}

PixelPosition ScreenPixel(float right, float up, float depth) {
  // The half angle is 22.5 degrees, so at depth 100 halfHeight is 41.42 and halfWidth is 82.84. A
  // point with right = 20 lands at floor(512 * 1.2414) = 635.
  const double halfHeight = depth * std::tan(22.5 * Pi / 180.0);
  const double halfWidth = halfHeight * TargetWidth / TargetHeight;
  PixelPosition position;
  // Y is flipped, because screen rows count down while up counts up.
  position.X = static_cast<int>(std::floor(TargetWidth / 2.0 * (1.0 + right / halfWidth)));
  position.Y = static_cast<int>(std::floor(TargetHeight / 2.0 * (1.0 - up / halfHeight)));
  return position;
}

void RenderTest::SetUpTestSuite() {
  Platform = std::make_unique<SdlPlatform>();
  Window = std::make_unique<GLWindow>(*Platform);
  ASSERT_TRUE(Window->Create("render test", 320, 240, 0, false));
  ASSERT_TRUE(Window->MakeCurrent());
  Target = std::make_unique<RenderTarget>();
  Target->SetWidth(TargetWidth);
  Target->SetHeight(TargetHeight);
  // The window must be current before the target is made. The target keeps its own 1024 x 512
  // size, whatever the window's size.
  ASSERT_TRUE(Target->Create(*Window, static_cast<float>(GL_NEAREST)));
  Textures = std::make_unique<TextureList>();
  Renderer = std::make_unique<SceneRenderer>();
  Renderer->SetTextureList(Textures.get());
}

void RenderTest::TearDownTestSuite() {
  Renderer.reset();
  // The window's context is made current again, so the target and the textures are released inside
  // it. The window is closed only after that.
  if (Window) Window->MakeCurrent();
  Target.reset();
  Textures.reset();
  if (Window) Window->Close();
  Window.reset();
  Platform.reset();
}

void RenderTest::Render(Scene& scene, bool transparentBackground) {
  ASSERT_TRUE(Target) << "the fixture could not open its window and render target";
  Window->MakeCurrent();
  Renderer->SetScene(&scene);
  // Prepare runs before every pass.
  Renderer->Prepare();
  Renderer->RenderScene(*Target, transparentBackground);
}

Picture RenderTest::ReadTarget() {
  Picture picture;
  picture.Width = TargetWidth;
  picture.Height = TargetHeight;
  picture.Pixels.assign(static_cast<size_t>(TargetWidth) * TargetHeight * 4, 0);
  Window->MakeCurrent();
  Target->BindTexture();
  // Packing alignment 1 keeps the rows tight, matching the stride of Width * 4 that At assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.Pixels.data());
  return picture;
}

Picture RenderTest::RenderPicture(Scene& scene, bool transparentBackground) {
  Render(scene, transparentBackground);
  return ReadTarget();
}

}  // namespace rendertest
