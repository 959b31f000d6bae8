// The real window on SDL2: created on whatever video driver the environment
// names (offscreen/EGL in the suite, x11/GLX under Xvfb), extensions loaded
// from the live driver, the hidden back buffer readable, SDL events mapped to
// the pump's quit, cursor and key forwarding.
#include <SDL.h>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "platform/Extensions.h"
#include "platform/GLWindow.h"
#include "platform/SdlPlatform.h"
#include "ScopedEnvironment.h"

namespace {

// One integer of the current context's state.
GLint GlInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

class SdlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Create("NOCTURNE", 1024, 768, 0, false));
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
  EXPECT_NE(Window.Drawable(), nullptr);
  EXPECT_NE(Window.GLContext(), nullptr);
  EXPECT_GE(GlInteger(GL_DEPTH_BITS), 24);
  EXPECT_EQ(GlInteger(GL_ALPHA_BITS), 8);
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
  EXPECT_TRUE(Platform.MultisampleFormatsOffered()) << "GLX's extension, or GL's under EGL";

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
  Window.Swap();
}

TEST_F(SdlWindowTest, ContextSwitchesAndTitle) {
  EXPECT_TRUE(Window.ReleaseCurrent());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  EXPECT_TRUE(Window.MakeCurrent());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), Window.GLContext());
  Window.SetTitle("NOCTURNE :: 60.00 FPS");
  EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(Window.Drawable())), "NOCTURNE :: 60.00 FPS");
  Window.Show();
  EXPECT_TRUE(SDL_GetWindowFlags(static_cast<SDL_Window*>(Window.Drawable())) & SDL_WINDOW_SHOWN);
}

SDL_Event SdlKeyDown(SDL_Keycode key, bool repeat, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  event.key.repeat = repeat ? 1 : 0;
  event.key.state = SDL_PRESSED;
  return event;
}

TEST_F(SdlWindowTest, EventsMapToQuitRequests) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EXPECT_TRUE(Window.PumpMessages()) << "an empty queue";

  SDL_Event other = SdlKeyDown(SDLK_a, false);
  ASSERT_EQ(SDL_PushEvent(&other), 1);
  EXPECT_TRUE(Window.PumpMessages()) << "other keys do not quit";

  SDL_Event escape = SdlKeyDown(SDLK_ESCAPE, true);
  ASSERT_EQ(SDL_PushEvent(&escape), 1);
  EXPECT_FALSE(Window.PumpMessages()) << "Escape, auto-repeat included, quits";
  EXPECT_FALSE(Window.PumpMessages()) << "and the quit stays pending";
}

// The keys the window handed on, in order.
std::vector<int> Handed(const KeyPresses& presses) { return {presses.Keys, presses.Keys + presses.Count}; }

struct SdlKeyCase {
  SDL_Keycode Sdl;
  int Engine;  // KeyNone: not forwarded
};

TEST_F(SdlWindowTest, KeysReachTheListenerInEngineTerms) {
  const SdlKeyCase cases[] = {
      {SDLK_SPACE, KeySpace},          {SDLK_LEFT, KeyLeft},         {SDLK_RIGHT, KeyRight},
      {SDLK_UP, KeyUp},                {SDLK_DOWN, KeyDown},         {SDLK_PAGEUP, KeyPageUp},
      {SDLK_PAGEDOWN, KeyPageDown},    {SDLK_HOME, KeyHome},         {SDLK_END, KeyEnd},
      {SDLK_LEFTBRACKET, '['},         {SDLK_RIGHTBRACKET, ']'},     {SDLK_BACKSPACE, KeyBackspace},
      {SDLK_TAB, KeyTab},              {SDLK_RETURN, KeyReturn},     {SDLK_a, 'a'},
      {SDLK_0, '0'},                   {SDLK_F1, KeyNone},           {SDLK_KP_ENTER, KeyNone},
  };
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::vector<int> expected;
  for (const SdlKeyCase& c : cases) {
    SDL_Event event = SdlKeyDown(c.Sdl, false);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    if (c.Engine != KeyNone) expected.push_back(c.Engine);
  }
  SDL_Event repeat = SdlKeyDown(SDLK_RIGHT, true);
  ASSERT_EQ(SDL_PushEvent(&repeat), 1);
  expected.push_back(KeyRight);
  // Either Shift key marks the press; other modifiers do not.
  for (int modifiers : {int{KMOD_LSHIFT}, int{KMOD_RSHIFT}, KMOD_LSHIFT | KMOD_CAPS}) {
    SDL_Event shifted = SdlKeyDown(SDLK_RIGHT, false, static_cast<Uint16>(modifiers));
    ASSERT_EQ(SDL_PushEvent(&shifted), 1);
    expected.push_back(KeyRight | KeyWithShift);
  }
  SDL_Event controlled = SdlKeyDown(SDLK_LEFT, false, KMOD_LCTRL | KMOD_CAPS);
  ASSERT_EQ(SDL_PushEvent(&controlled), 1);
  expected.push_back(KeyLeft);

  KeyPresses listener;
  EXPECT_TRUE(Window.PumpMessages(&listener));
  EXPECT_EQ(Handed(listener), expected);
}

TEST_F(SdlWindowTest, PointerOverTheWindowHidesTheCursor) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Window.Drawable()));
  ASSERT_EQ(SDL_PushEvent(&motion), 1);
  EXPECT_TRUE(Window.PumpMessages());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  SDL_ShowCursor(SDL_ENABLE);
}

TEST(SdlWindowClose, CloseRequestQuits) {
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  ASSERT_TRUE(window.Create("NOCTURNE", 640, 480, 0, false));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.Drawable()));
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  EXPECT_FALSE(window.PumpMessages());
  EXPECT_FALSE(window.PumpMessages());
  window.Close();
}

TEST(SdlWindowFullscreen, FullscreenBuildOpensAndRestores) {
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  ASSERT_TRUE(window.Create("NOCTURNE", 1024, 768, 0, true));
  EXPECT_EQ(window.Width(), 1024);
  EXPECT_EQ(window.Height(), 768);
  window.Close();
  EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
}

// Whether samples are offered is known once the first window has a context;
// the window is then made again with them.
TEST(SdlWindowMultisample, ReopenedWindowHasItsSamples) {
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  ASSERT_TRUE(window.Create("NOCTURNE", 640, 480, 4, false));
  ASSERT_TRUE(window.MakeCurrent());
  EXPECT_EQ(GlInteger(GL_SAMPLE_BUFFERS), 1);
  EXPECT_EQ(GlInteger(GL_SAMPLES), 4);
  EXPECT_EQ(window.Samples(), 4);
  window.Close();
  EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
}

TEST(SdlMessageBox, GoesToStandardErrorWhereNoDialogCanBeShown) {
  SdlPlatform quiet(SdlPlatform::MessageBoxes::StandardError);
  testing::internal::CaptureStderr();
  quiet.MessageBox("No Fullscreen support", "Warning", MessageKind::Warning);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: No Fullscreen support\n");

  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "a dialog would wait for a click";
  SdlPlatform platform;
  testing::internal::CaptureStderr();
  platform.MessageBox("createwindow failed", "error", MessageKind::Error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: createwindow failed\n");
}

// With no display and no driver asked for, SDL would fall back to a driver
// that shows nothing; the start fails instead, with the usual boxes.
TEST(SdlNoDisplay, StartFailsUnlessHeadlessDriverRequested) {
  ScopedEnvironment environment({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(window.Create("NOCTURNE", 1024, 768, 0, false));
  window.Close();
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
  // The boxes a user meets, in order, each on a line of its own.
  size_t at = 0;
  for (const char* box : {"\nerror: fucked up\n", "\nerror: CreateWindow failed with 2\n", "\nerror: createwindow failed\n"}) {
    at = errors.find(box, at);
    ASSERT_NE(at, std::string::npos) << box << " missing or out of order in:\n" << errors;
  }
  EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the video subsystem is not left initialised";
}

}  // namespace
