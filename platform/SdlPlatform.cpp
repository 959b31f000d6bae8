// SdlPlatform: SDL2 performs the window, context, display-mode, event and
// message-box operations; GLX or EGL (whichever SDL's video driver uses)
// answers the window system's extension string.
#include "platform/SdlPlatform.h"

#include <SDL.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

// Xlib last: it defines short macros (None, Status, Bool) nothing above expects.
#include <EGL/egl.h>
#include <X11/Xlib.h>

namespace {

// Bits per pixel of an SDL pixel format; a 4-byte pixel counts as 32 bits
// even where SDL names 24 of them (RGB888).
int BitsPerPixel(uint32_t format) {
  if (SDL_BYTESPERPIXEL(format) == 4) return 32;
  return static_cast<int>(SDL_BITSPERPIXEL(format));
}

// Video drivers that have no screen to show a message box on.
bool HeadlessDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

Message Translate(const SDL_Event& event) {
  Message message;
  switch (event.type) {
    case SDL_QUIT:
      message.Type = Message::Kind::Close;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        message.Type = Message::Kind::Close;
      } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
        message.Type = Message::Kind::SetCursor;
      }
      break;
    case SDL_MOUSEMOTION:
      message.Type = Message::Kind::SetCursor;
      break;
    case SDL_KEYDOWN:
      message.Type = Message::Kind::KeyDown;
      message.Key = static_cast<int>(event.key.keysym.sym);  // SDLK_ESCAPE is KeyEscape
      message.Repeat = event.key.repeat != 0;
      break;
    default:
      break;
  }
  return message;
}

}  // namespace

SdlPlatform::SdlPlatform(MessageBoxes messageBoxes) : BoxTarget(messageBoxes) {}

SdlPlatform::~SdlPlatform() = default;

// A local X display ":N[.S]" is reachable only while its socket exists; a DISPLAY left over
// from a closed session names none. Remote displays are left for SDL to try.
static bool XDisplayReachable(const char* display) {
  if (!display || !*display) return false;
  if (display[0] != ':') return true;
  const char* number = display + 1;
  const size_t length = std::strcspn(number, ".");
  if (length == 0 || length > 8) return false;
  char socketPath[64];
  std::snprintf(socketPath, sizeof socketPath, "/tmp/.X11-unix/X%.*s", static_cast<int>(length), number);
  struct stat status;
  return stat(socketPath, &status) == 0 && S_ISSOCK(status.st_mode);
}

bool SdlPlatform::UseOffscreenDriverWithoutDisplay() {
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  if (named && *named) return false;
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((wayland && *wayland) || XDisplayReachable(SDL_getenv("DISPLAY"))) return false;
  return SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1) == 0;
}

void SdlPlatform::Fail(SdlError code, const char* operation) {
  LastFailure = code;
  std::fprintf(stderr, "platform: %s failed (%d): %s\n", operation, static_cast<int>(code), SDL_GetError());
  std::fflush(stderr);
}

bool SdlPlatform::RegisterWindowClass(const char*, void*) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Fail(SdlError::InitVideo, "SDL_InitSubSystem(SDL_INIT_VIDEO)");
    return false;
  }
  // Without a display SDL falls back to a driver that shows nothing; a window
  // nobody can see is a failed start unless that driver was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (HeadlessDriver(driver) && !(requested && std::strstr(requested, driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display (SDL_VIDEODRIVER=offscreen renders without one)");
    Fail(SdlError::InitVideo, "SDL_InitSubSystem(SDL_INIT_VIDEO)");
    return false;
  }
  return true;
}

void SdlPlatform::UnregisterWindowClass(const char*, void*) { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

// The window manager draws the frame outside the client area.
Rect SdlPlatform::AdjustWindowRect(const Rect& client, uint32_t) { return client; }

void SdlPlatform::DesktopSize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    Fail(SdlError::DisplayMode, "SDL_GetDesktopDisplayMode");
    width = 0;
    height = 0;
    return;
  }
  width = mode.w;
  height = mode.h;
}

void SdlPlatform::ApplyAttributes(const FormatAttributes& attributes) {
  int channelBits = attributes.ColorBits / 3 < 8 ? attributes.ColorBits / 3 : 8;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.AlphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.DepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.StencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, attributes.DoubleBuffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attributes.Samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.Samples);
}

WindowHandle SdlPlatform::CreateWindow(const char*, const char* title, uint32_t style, int x, int y, int width,
                                       int height, WindowHandle parent, void*) {
  if (parent) {
    SDL_SetError("SDL has no child windows");
    Fail(SdlError::ChildWindow, "CreateWindow");
    return nullptr;
  }
  // SDL_CreateWindow would bring video up by itself, unbalanced and on
  // whatever driver it finds; without a registered class there is no window.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    SDL_SetError("the video subsystem is not initialised");
    Fail(SdlError::CreateWindow, "SDL_CreateWindow");
    return nullptr;
  }
  ApplyAttributes(NextWindowFormat);
  uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if ((style & StylePopup) && !(style & StyleCaption)) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
  if (!window) {
    Fail(SdlError::CreateWindow, "SDL_CreateWindow");
    return nullptr;
  }
  return window;
}

void SdlPlatform::DestroyWindow(WindowHandle window) {
  SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
  // Destroying a fullscreen window gives the desktop its mode back.
  if (sdlWindow == FullscreenWindow) FullscreenWindow = nullptr;
  SDL_DestroyWindow(sdlWindow);
}

void SdlPlatform::ShowWindow(WindowHandle window) {
  SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
  SDL_ShowWindow(sdlWindow);
  SDL_RaiseWindow(sdlWindow);
}

bool SdlPlatform::ClientRect(WindowHandle window, Rect& rect) {
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &width, &height);
  if (width <= 0 || height <= 0) {
    Fail(SdlError::ClientRect, "SDL_GL_GetDrawableSize");
    return false;
  }
  rect = Rect{0, 0, width, height};
  return true;
}

void SdlPlatform::SetWindowText(WindowHandle window, const char* text) {
  SDL_SetWindowTitle(static_cast<SDL_Window*>(window), text);
}

// The window itself serves as device context.
DeviceContext SdlPlatform::GetDC(WindowHandle window) {
  if (!window) {
    SDL_SetError("no window");
    Fail(SdlError::GetDC, "GetDC");
  }
  return window;
}

void SdlPlatform::ReleaseDC(WindowHandle, DeviceContext) {}

int SdlPlatform::ChoosePixelFormat(DeviceContext, const PixelFormatDescriptor& descriptor) {
  Standard.ColorBits = descriptor.ColorBits;
  Standard.AlphaBits = descriptor.AlphaBits;
  Standard.DepthBits = descriptor.DepthBits;
  Standard.StencilBits = descriptor.StencilBits;
  Standard.DoubleBuffer = (descriptor.Flags & 0x1) != 0;  // PFD_DOUBLEBUFFER
  Standard.Samples = 0;
  return StandardFormat;
}

bool SdlPlatform::SetPixelFormat(DeviceContext, int format, const PixelFormatDescriptor&) {
  if (format == StandardFormat) {
    CurrentFormat = Standard;
  } else if (format == MultisampleFormat) {
    CurrentFormat = Multisampled;
  } else {
    SDL_SetError("unknown pixel format %d", format);
    Fail(SdlError::PixelFormat, "SetPixelFormat");
    return false;
  }
  return true;
}

// Multisampled formats are only known to SDL when a window is made with them;
// the window logic re-creates its window with the index returned here.
bool SdlPlatform::ChooseMultisampleFormat(DeviceContext, const MultisampleRequest& request, int& format) {
  Multisampled.ColorBits = request.ColorBits;
  Multisampled.AlphaBits = request.AlphaBits;
  Multisampled.DepthBits = request.DepthBits;
  Multisampled.StencilBits = request.StencilBits;
  Multisampled.DoubleBuffer = request.DoubleBuffer;
  Multisampled.Samples = request.Samples;
  NextWindowFormat = Multisampled;
  format = MultisampleFormat;
  return true;
}

GLContextHandle SdlPlatform::CreateContext(DeviceContext dc) {
  ApplyAttributes(CurrentFormat);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(dc));
  if (!context) Fail(SdlError::CreateContext, "SDL_GL_CreateContext");
  return context;
}

GLContextHandle SdlPlatform::CreateSharedContext(DeviceContext dc) {
  ApplyAttributes(CurrentFormat);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(dc));
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!context) Fail(SdlError::CreateContext, "SDL_GL_CreateContext (shared)");
  return context;
}

void SdlPlatform::DeleteContext(GLContextHandle context) { SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context)); }

bool SdlPlatform::MakeCurrent(DeviceContext dc, GLContextHandle context) {
  SDL_Window* window = context ? static_cast<SDL_Window*>(dc) : nullptr;
  if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) != 0) {
    Fail(SdlError::MakeCurrent, "SDL_GL_MakeCurrent");
    return false;
  }
  return true;
}

void SdlPlatform::SwapBuffers(DeviceContext dc) {
  glFlush();
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(dc));
}

bool SdlPlatform::EnumDisplayMode(int index, DisplayMode& mode) {
  SDL_DisplayMode sdlMode;
  if (index < 0 || index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &sdlMode) != 0) return false;
  mode.Width = sdlMode.w;
  mode.Height = sdlMode.h;
  mode.BitsPerPixel = BitsPerPixel(sdlMode.format);
  mode.RefreshRate = sdlMode.refresh_rate;
  return true;
}

int SdlPlatform::ChangeDisplayMode(WindowHandle window, const DisplayMode& mode) {
  SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode sdlMode;
    if (SDL_GetDisplayMode(0, i, &sdlMode) != 0) continue;
    if (sdlMode.w != mode.Width || sdlMode.h != mode.Height || BitsPerPixel(sdlMode.format) != mode.BitsPerPixel ||
        sdlMode.refresh_rate != mode.RefreshRate) {
      continue;
    }
    if (SDL_SetWindowDisplayMode(sdlWindow, &sdlMode) != 0 ||
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0) {
      Fail(SdlError::DisplayMode, "SDL_SetWindowFullscreen");
      return static_cast<int>(SdlError::DisplayMode);
    }
    FullscreenWindow = sdlWindow;
    return 0;
  }
  SDL_SetError("display mode %dx%d is not offered", mode.Width, mode.Height);
  Fail(SdlError::DisplayMode, "ChangeDisplayMode");
  return static_cast<int>(SdlError::DisplayMode);
}

void SdlPlatform::RestoreDisplayMode() {
  if (FullscreenWindow) {
    SDL_SetWindowFullscreen(FullscreenWindow, 0);
    FullscreenWindow = nullptr;
  }
}

void SdlPlatform::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool SdlPlatform::PeekMessage(Message& message) {
  if (QuitPending) {
    message = Message{};
    message.Type = Message::Kind::Quit;
    return true;
  }
  SDL_PumpEvents();
  SDL_Event event;
  if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return false;
  message = Translate(event);
  return true;
}

bool SdlPlatform::GetMessage(Message& message) {
  if (QuitPending) {
    message = Message{};
    message.Type = Message::Kind::Quit;
    return false;
  }
  SDL_Event event;
  if (SDL_PollEvent(&event) == 0) {
    message = Message{};
    return true;
  }
  message = Translate(event);
  return true;
}

void SdlPlatform::PostQuitMessage(int) { QuitPending = true; }

void SdlPlatform::MessageBox(const char* text, const char* caption, uint32_t style) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  uint32_t flags = (style & MessageBoxIconWarning) ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
  if (BoxTarget == MessageBoxes::Dialog && !HeadlessDriver(driver) &&
      SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0) {
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

int SdlPlatform::LastError() { return static_cast<int>(LastFailure); }

void* SdlPlatform::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

// SDL's x11 driver uses GLX unless told to use EGL; its other drivers
// (offscreen, wayland, kmsdrm) use EGL.
bool SdlPlatform::UsesGlx() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0 && !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

// The window system's entry points are fetched by name so that GLX and EGL
// need not both be linked; each is called only under its own driver (a GL
// lookup hands out stubs for any name it does not know).
const char* SdlPlatform::WindowSystemExtensions() {
  if (UsesGlx()) {
    using GetDisplayProc = Display* (*)();
    using QueryProc = const char* (*)(Display*, int);
    auto getDisplay = reinterpret_cast<GetDisplayProc>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto query = reinterpret_cast<QueryProc>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!getDisplay || !query) return nullptr;
    Display* display = getDisplay();
    if (!display) return nullptr;
    return query(display, DefaultScreen(display));
  }
  using GetDisplayProc = EGLDisplay (*)();
  using QueryProc = const char* (*)(EGLDisplay, EGLint);
  auto getDisplay = reinterpret_cast<GetDisplayProc>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
  auto query = reinterpret_cast<QueryProc>(SDL_GL_GetProcAddress("eglQueryString"));
  if (!getDisplay || !query) return nullptr;
  EGLDisplay display = getDisplay();
  if (display == EGL_NO_DISPLAY) return nullptr;
  return query(display, EGL_EXTENSIONS);
}

const char* SdlPlatform::GlExtensions() { return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)); }

// EGL has no multisample extension of its own: its configs carry samples.
const char* SdlPlatform::MultisampleExtensionName() { return UsesGlx() ? "GLX_ARB_multisample" : nullptr; }

uint32_t SdlPlatform::Ticks() { return SDL_GetTicks(); }

void SdlPlatform::Sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }
