// The real window on SDL2: created on whatever video driver the environment
// names (offscreen/EGL in the suite, x11/GLX under Xvfb), extensions loaded
// from the live driver, the hidden back buffer readable, events mapped to the
// pump's quit semantics.
#include <SDL.h>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "platform/Extensions.h"
#include "platform/GLWindow.h"
#include "platform/SdlPlatform.h"
#include "ScopedEnvironment.h"

namespace {

class SdlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
    ASSERT_TRUE(Window.MakeCurrent());
  }
  void TearDown() override {
    Window.Close();
    EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
  }
  SdlPlatform Platform{SdlPlatform::MessageBoxes::StandardError};
  GLWindow Window{Platform};
};

TEST_F(SdlWindowTest, CreatesWindowWithRequestedClientSize) {
  EXPECT_EQ(Window.Width(), 1024);
  EXPECT_EQ(Window.Height(), 768);
  EXPECT_EQ(Window.PixelFormat(), SdlPlatform::StandardFormat);
  EXPECT_NE(Window.GetWindowHandle(), nullptr);
  EXPECT_NE(Window.GetGLContext(), nullptr);
  GLint depthBits = 0;
  GLint alphaBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  EXPECT_GE(depthBits, 24);
  EXPECT_EQ(alphaBits, 8);
  // The offscreen driver draws into a single-buffered EGL pbuffer; a real
  // window has the requested double buffer.
  if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(doubleBuffered, GL_TRUE);
  }
}

TEST_F(SdlWindowTest, ExtensionsLoadOnTheLiveDriver) {
  std::string message = "stale";
  EXPECT_TRUE(LoadExtensions(Platform, message));
  EXPECT_EQ(message, "");
  EXPECT_NE(ext::glLoadTransposeMatrixfARB, nullptr);
  EXPECT_NE(ext::glMultTransposeMatrixfARB, nullptr);
  EXPECT_NE(ext::glGenFramebuffers, nullptr);
  EXPECT_NE(Platform.WindowSystemExtensions(), nullptr) << "GLX or EGL answers its own string";

  // The transpose entry point loads a row-major matrix: translation in the last column.
  const GLfloat rowMajor[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
  glMatrixMode(GL_MODELVIEW);
  ext::glLoadTransposeMatrixfARB(rowMajor);
  GLfloat columnMajor[16] = {};
  glGetFloatv(GL_MODELVIEW_MATRIX, columnMajor);
  EXPECT_EQ(columnMajor[12], 5.0f);
  EXPECT_EQ(columnMajor[13], 6.0f);
  EXPECT_EQ(columnMajor[14], 7.0f);
  glLoadIdentity();
}

TEST_F(SdlWindowTest, HiddenBackBufferCanBeReadBack) {
  glViewport(0, 0, Window.Width(), Window.Height());
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The default read buffer is the one drawn into: the back buffer of a
  // double-buffered window, the single buffer of the offscreen driver.
  unsigned char pixel[4] = {};
  glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_NEAR(pixel[0], 64, 1);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_NEAR(pixel[2], 191, 1);
  EXPECT_TRUE(Window.Swap());
}

TEST_F(SdlWindowTest, ContextSwitchesAndTitle) {
  EXPECT_TRUE(Window.ReleaseCurrent());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  EXPECT_TRUE(Window.MakeCurrent());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), Window.GetGLContext());
  Window.SetTitle("NOCTURNE :: 60.00 FPS");
  EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(Window.GetWindowHandle())), "NOCTURNE :: 60.00 FPS");
  EXPECT_TRUE(Window.Show());
}

SDL_Event KeyDown(SDL_Keycode key, bool repeat) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.repeat = repeat ? 1 : 0;
  event.key.state = SDL_PRESSED;
  return event;
}

TEST_F(SdlWindowTest, EventsMapToQuitRequests) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EXPECT_TRUE(Window.PumpMessages()) << "an empty queue";

  SDL_Event other = KeyDown(SDLK_a, false);
  ASSERT_EQ(SDL_PushEvent(&other), 1);
  EXPECT_TRUE(Window.PumpMessages()) << "other keys do not quit";

  SDL_Event escape = KeyDown(SDLK_ESCAPE, true);
  ASSERT_EQ(SDL_PushEvent(&escape), 1);
  EXPECT_FALSE(Window.PumpMessages()) << "Escape, auto-repeat included, quits";
  EXPECT_FALSE(Window.PumpMessages()) << "and the quit stays pending";
}

TEST(SdlWindowClose, CloseRequestQuits) {
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 640, 480, 0, false));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.GetWindowHandle()));
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  EXPECT_FALSE(window.PumpMessages());
  EXPECT_FALSE(window.PumpMessages());
  window.Close();
}

TEST(SdlWindowFullscreen, FullscreenBuildOpensAndRestores) {
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, true));
  EXPECT_EQ(window.Width(), 1024);
  EXPECT_EQ(window.Height(), 768);
  window.Close();
  EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
}

TEST(SdlMessageBox, GoesToStandardErrorWhereNoDialogCanBeShown) {
  SdlPlatform quiet(SdlPlatform::MessageBoxes::StandardError);
  testing::internal::CaptureStderr();
  quiet.MessageBox("No Fullscreen support", "Warning", MessageBoxIconWarning);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: No Fullscreen support\n");

  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "a dialog would wait for a click";
  SdlPlatform platform;
  testing::internal::CaptureStderr();
  platform.MessageBox("createwindow failed", "error", MessageBoxOk);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: createwindow failed\n");
}

// With no display and no driver asked for, SDL would fall back to a driver
// that shows nothing; the start fails instead, with the usual boxes.
TEST(SdlNoDisplay, StartFailsUnlessHeadlessDriverRequested) {
  ScopedEnvironment environment({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
  window.Close();
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
  EXPECT_NE(errors.find("error: createwindow failed"), std::string::npos) << errors;
  EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the video subsystem is not left initialised";
}

}  // namespace
