// GLWindow: placement, context, display-mode switch and event pump, written
// against Platform so that the same logic runs on SDL2 and on the scripted
// fake of the tests.
#include "platform/GLWindow.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "platform/Extensions.h"

namespace {

// Process-wide: windows opened and not yet closed, and whether the video
// system is started. It stops with the last window.
int LiveWindows = 0;
bool VideoStarted = false;

constexpr int ModeSearchBitsPerPixel = 32;

}  // namespace

GLWindow::GLWindow(Platform& platform) : Backend(platform) {}

GLWindow::~GLWindow() = default;

int GLWindow::LiveWindowCount() { return LiveWindows; }

bool GLWindow::Create(const char* title, int width, int height, int samples, bool fullscreen) {
  ClientWidth = width;
  ClientHeight = height;
  SampleCount = samples;
  Title = title ? title : "";
  Fullscreen = fullscreen;

  // A failed start is reported and creation goes on: the window step then
  // fails with its own message.
  if (LiveWindows == 0 && !VideoStarted) {
    if (Backend.StartVideo()) {
      VideoStarted = true;
    } else {
      Backend.MessageBox("fucked up", "error", MessageKind::Error);
    }
  }

  WindowRequest request;
  request.Title = Title.c_str();
  request.Width = width;
  request.Height = height;
  request.Decorated = !Fullscreen;
  if (!Fullscreen) {
    // Centred on the desktop; the shift is arithmetic, so a window larger
    // than the desktop gets a negative position rounded down.
    int desktopWidth = 0;
    int desktopHeight = 0;
    Backend.DesktopSize(desktopWidth, desktopHeight);
    request.X = (desktopWidth - width) >> 1;
    request.Y = (desktopHeight - height) >> 1;
  }

  if (!OpenWindow(request)) {
    Close();
    Backend.MessageBox("createwindow failed", "error", MessageKind::Error);
    return false;
  }

  int before = LiveWindows++;
  Counted = true;
  if (before == 0) {
    std::string message;
    if (!LoadExtensions(Backend, message)) {
      Backend.MessageBox(message.c_str(), "error", MessageKind::Error);
      Close();
      return false;
    }
  }

  // The samples of a window are fixed when it is made, and whether they are
  // offered is only known with a context: re-open with them. This window stays counted.
  if (ext::MultisampleFormats && SampleCount > 0) {
    Release();
    request.Samples = SampleCount;
    if (!OpenWindow(request)) {
      char text[512];
      std::snprintf(text, sizeof text, "%d", Backend.LastError());
      Backend.MessageBox(text, "error", MessageKind::Error);
      Close();
      return false;
    }
  }

  if (!ReleaseCurrent()) {
    Backend.MessageBox("deactivate failed", "error", MessageKind::Error);
    return false;
  }

  int drawableWidth = 0;
  int drawableHeight = 0;
  if (Backend.DrawableSize(Window, drawableWidth, drawableHeight)) {
    ClientWidth = drawableWidth;
    ClientHeight = drawableHeight;
  }

  if (Fullscreen) {
    DisplayMode mode;
    if (FindDisplayMode(ClientWidth, ModeSearchBitsPerPixel, mode) && !Backend.SwitchDisplayMode(Window, mode)) {
      Backend.MessageBox("No Fullscreen support", "Warning", MessageKind::Warning);
      Fullscreen = false;
    }
  }
  return true;
}

// Creates the window and its context and makes the context current. Each
// failing step shows its own text with the error number, closes what exists
// and stops.
bool GLWindow::OpenWindow(const WindowRequest& request) {
  Window = Backend.CreateWindow(request);
  if (!Window) {
    FailStep("CreateWindow failed with %d");
    return false;
  }
  Context = Backend.CreateContext(Window);
  if (!Context) {
    FailStep("wglCreateContext failed with %d");
    return false;
  }
  if (!MakeCurrent()) {
    FailStep("wglMakeCurrent failed with %d");
    return false;
  }
  return true;
}

void GLWindow::FailStep(const char* format) {
  char text[512];
  std::snprintf(text, sizeof text, format, Backend.LastError());
  Backend.MessageBox(text, "error", MessageKind::Error);
  Close();
}

// The first mode with the given width and bits per pixel, in the platform's
// order; height and refresh rate take no part in the search.
bool GLWindow::FindDisplayMode(int width, int bitsPerPixel, DisplayMode& mode) {
  DisplayMode candidate;
  for (int i = 0; Backend.DisplayModeAt(i, candidate); ++i) {
    if (candidate.Width == width && candidate.BitsPerPixel == bitsPerPixel) {
      mode = candidate;
      return true;
    }
  }
  return false;
}

bool GLWindow::MakeCurrent() { return Backend.MakeCurrent(Window, Context); }

bool GLWindow::ReleaseCurrent() { return Backend.MakeCurrent(nullptr, nullptr); }

void GLWindow::Show() {
  if (Window) Backend.ShowWindow(Window);
}

void GLWindow::ClearToBlank() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Events after a quit request stay queued: nothing more is acted on.
bool GLWindow::PumpMessages(KeyPresses* keys) {
  Event event;
  while (!QuitPending && Backend.PollEvent(event)) Handle(event, keys);
  return !QuitPending;
}

// A close request or Escape (auto-repeat included) asks to quit; the cursor is
// hidden whenever it is over the window; other named keys, repeats included
// (the player seeks by holding an arrow), are handed on.
void GLWindow::Handle(const Event& event, KeyPresses* keys) {
  switch (event.Type) {
    case Event::Kind::CloseRequest:
      QuitPending = true;
      break;
    case Event::Kind::PointerOver:
      Backend.ShowCursor(false);
      break;
    case Event::Kind::KeyDown:
      if (event.Key == KeyEscape) {
        QuitPending = true;
      } else if (keys && event.Key != KeyNone && keys->Count < KeyPresses::Capacity) {
        keys->Keys[keys->Count++] = event.Key | (event.Shift ? KeyWithShift : 0);
      }
      break;
  }
}

void GLWindow::Swap() { Backend.Swap(Window); }

void GLWindow::Release() {
  if (Context) {
    ReleaseCurrent();
    Backend.DeleteContext(Context);
    Context = nullptr;
  }
  if (Window) {
    Backend.DestroyWindow(Window);
    Window = nullptr;
  }
  if (Fullscreen) {
    Backend.RestoreDisplayMode();
    Backend.ShowCursor(true);
  }
}

void GLWindow::Close() {
  Release();
  if (Counted) {
    --LiveWindows;
    Counted = false;
  }
  if (LiveWindows == 0 && VideoStarted) {
    Backend.StopVideo();
    VideoStarted = false;
  }
}

void GLWindow::SetTitle(const char* text) {
  if (Window) Backend.SetTitle(Window, text ? text : "");
}
