// GLWindow: window style and placement, pixel format, context, display-mode
// switch and message pump, written against Platform so that the same logic
// runs on SDL2 and on the scripted fake of the tests.
#include "platform/GLWindow.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "platform/Extensions.h"

namespace {

// Process-wide: windows opened and not yet closed, and whether the window
// class is registered. The class goes with the last window.
int LiveWindows = 0;
bool ClassRegistered = false;

constexpr uint32_t PixelFormatFlags = 0x202D;  // double buffer, window, bitmap, OpenGL, DirectDraw
constexpr int ModeSearchBitsPerPixel = 32;
constexpr int ModeSearchFrequency = 60;

}  // namespace

GLWindow::GLWindow(Platform& platform) : Backend(platform) {}

GLWindow::~GLWindow() = default;

int GLWindow::LiveWindowCount() { return LiveWindows; }

bool GLWindow::Create(const char* title, int x, int y, int width, int height, int samples, bool fullscreen) {
  void* instance = nullptr;
  void* parent = nullptr;
  ClientWidth = width;
  ClientHeight = height;
  SampleCount = samples;
  Instance = instance;
  Title = title ? title : "";
  Fullscreen = fullscreen;

  if (LiveWindows == 0 && !ClassRegistered) {
    if (Backend.RegisterWindowClass(ClassName, Instance)) {
      ClassRegistered = true;
    } else {
      Backend.MessageBox("fucked up", "error", MessageBoxOk);
    }
  }

  uint32_t style;
  if (parent) {
    style = StyleChild | StyleBorder;
  } else if (Fullscreen) {
    style = StylePopup;
  } else {
    style = StylePopup | StyleCaption | StyleSysMenu;
  }

  Rect rect;
  int left = x;
  int top = y;
  if (parent) {
    rect = Rect{x, y, x + width, y + height};
  } else {
    rect = Backend.AdjustWindowRect(Rect{0, 0, width, height}, style);
    if (Fullscreen) {
      left = 0;
      top = 0;
    } else {
      // Centred on the desktop; the shift is arithmetic, so a window larger
      // than the desktop gets a negative position rounded down.
      int desktopWidth = 0;
      int desktopHeight = 0;
      Backend.DesktopSize(desktopWidth, desktopHeight);
      left = (desktopWidth + rect.Left - rect.Right) >> 1;
      top = (desktopHeight + rect.Top - rect.Bottom) >> 1;
    }
  }

  ColorBits = 32;
  AlphaBits = 8;
  DepthBits = 24;
  StencilBits = 0;
  PixelFormatDescriptor descriptor;
  descriptor.Flags = PixelFormatFlags;
  descriptor.ColorBits = ColorBits;
  descriptor.AlphaBits = AlphaBits;
  descriptor.DepthBits = DepthBits;
  descriptor.StencilBits = StencilBits;

  if (!OpenWindow(parent, descriptor, 0, style, rect, left, top)) {
    Close();
    Backend.MessageBox("createwindow failed", "error", MessageBoxOk);
    return false;
  }

  int before = LiveWindows++;
  Counted = true;
  if (before == 0) {
    std::string message;
    if (!LoadExtensions(Backend, message)) {
      Backend.MessageBox(message.c_str(), "error", MessageBoxOk);
      Close();
      return false;
    }
  }

  int multisampleFormat = 0;
  if (ext::MultisampleFormats && SampleCount > 0 && ChooseMultisampleFormat(multisampleFormat)) {
    // Re-open with the multisampled format; this window stays counted.
    Release();
    if (!OpenWindow(parent, descriptor, multisampleFormat, style, rect, left, top)) {
      char text[512];
      std::snprintf(text, sizeof text, "%d", Backend.LastError());
      Backend.MessageBox(text, "error", MessageBoxOk);
      Close();
      return false;
    }
  }

  if (!ReleaseCurrent()) {
    Backend.MessageBox("deactivate failed", "error", MessageBoxOk);
    return false;
  }

  Rect client;
  if (Backend.ClientRect(Window, client)) {
    ClientWidth = client.Right - client.Left;
    ClientHeight = client.Bottom - client.Top;
  }

  if (Fullscreen) {
    DisplayMode mode;
    if (FindDisplayMode(ClientWidth, ClientHeight, ModeSearchBitsPerPixel, ModeSearchFrequency, mode)) {
      if (Backend.ChangeDisplayMode(Window, mode) != 0) {
        Backend.MessageBox("No Fullscreen support", "Warning", MessageBoxIconWarning);
        Fullscreen = false;
      }
    }
  }
  return true;
}

// Creates window, device context, pixel format and context, and makes the
// context current. Each failing step shows its own text with the error
// number, closes what exists and stops.
bool GLWindow::OpenWindow(void* parent, const PixelFormatDescriptor& descriptor, int format, uint32_t style,
                          const Rect& rect, int x, int y) {
  Window = Backend.CreateWindow(ClassName, Title.c_str(), style, x, y, rect.Right - rect.Left,
                                rect.Bottom - rect.Top, parent, Instance);
  if (!Window) {
    FailStep("CreateWindow failed with %d");
    return false;
  }
  Dc = Backend.GetDC(Window);
  if (!Dc) {
    FailStep("GetDC failed with %d");
    return false;
  }
  if (format == 0) {
    format = Backend.ChoosePixelFormat(Dc, descriptor);
    if (format == 0) {
      FailStep("ChoosePixelFormat failed with %d");
      return false;
    }
  }
  FormatIndex = format;
  if (!Backend.SetPixelFormat(Dc, format, descriptor)) {
    FailStep("SetPixelFormat failed with %d");
    return false;
  }
  Context = Backend.CreateContext(Dc);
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
  Backend.MessageBox(text, "error", MessageBoxOk);
  Close();
}

bool GLWindow::ChooseMultisampleFormat(int& format) {
  MultisampleRequest request;
  request.ColorBits = ColorBits;
  request.AlphaBits = AlphaBits;
  request.DepthBits = DepthBits;
  request.StencilBits = StencilBits;
  request.Samples = SampleCount;
  request.DoubleBuffer = true;
  return Backend.ChooseMultisampleFormat(Dc, request, format);
}

// The first mode with the given width and bits per pixel, in the platform's
// order; height and frequency take no part in the search.
bool GLWindow::FindDisplayMode(int width, int /*height*/, int bitsPerPixel, int /*frequency*/, DisplayMode& mode) {
  DisplayMode candidate;
  for (int i = 0; Backend.EnumDisplayMode(i, candidate); ++i) {
    if (candidate.Width == width && candidate.BitsPerPixel == bitsPerPixel) {
      mode = candidate;
      return true;
    }
  }
  return false;
}

bool GLWindow::MakeCurrent() { return Backend.MakeCurrent(Dc, Context); }

bool GLWindow::ReleaseCurrent() { return Backend.MakeCurrent(nullptr, nullptr); }

bool GLWindow::Show() {
  if (Window) Backend.ShowWindow(Window);
  return true;
}

void GLWindow::ClearToBlank() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

bool GLWindow::PumpMessages(KeyListener* /*keys*/) {
  Message message;
  if (!Backend.PeekMessage(message)) return true;
  for (;;) {
    if (message.Type == Message::Kind::Quit) return false;
    if (!Backend.GetMessage(message)) return true;
    WindowProc(message);
    if (!Backend.PeekMessage(message)) return true;
  }
}

// A close request or Escape (auto-repeat included) asks to quit; the cursor is
// hidden whenever it is over the window.
void GLWindow::WindowProc(const Message& message) {
  switch (message.Type) {
    case Message::Kind::Close:
      Backend.PostQuitMessage(0);
      break;
    case Message::Kind::SetCursor:
      Backend.ShowCursor(false);
      break;
    case Message::Kind::KeyDown:
      if (message.Key == KeyEscape) Backend.PostQuitMessage(0);
      break;
    default:
      break;
  }
}

bool GLWindow::Swap() {
  Backend.SwapBuffers(Dc);
  return true;
}

bool GLWindow::Release() {
  if (Context) {
    ReleaseCurrent();
    Backend.DeleteContext(Context);
    Context = nullptr;
  }
  if (Dc) {
    Backend.ReleaseDC(Window, Dc);
    Dc = nullptr;
  }
  if (Window) {
    Backend.DestroyWindow(Window);
    Window = nullptr;
  }
  if (Fullscreen) {
    Backend.RestoreDisplayMode();
    Backend.ShowCursor(true);
  }
  return true;
}

bool GLWindow::Close() {
  Release();
  if (Counted) {
    --LiveWindows;
    Counted = false;
  }
  if (LiveWindows == 0 && ClassRegistered) {
    Backend.UnregisterWindowClass(ClassName, Instance);
    ClassRegistered = false;
  }
  return true;
}

void GLWindow::SetTitle(const char* text) {
  if (Window) Backend.SetWindowText(Window, text ? text : "");
}
