// SdlPlatform: SDL2 performs the video system, windows, contexts, display
// modes, events and message boxes; GLX, where SDL's video driver uses it,
// answers whether multisampled formats are offered.
#include "platform/SdlPlatform.h"

#include <SDL.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "platform/ExtensionList.h"

// Xlib last: it defines short macros (None, Status, Bool) nothing above expects.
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

// The GL attributes of every window: RGBA8, 24-bit depth, no stencil, double-buffered.
void ApplyAttributes(int samples) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

SDL_Window* ToSdl(WindowHandle window) { return static_cast<SDL_Window*>(window); }

// The engine's name for an SDL key. SDL names the keys that print, and
// Backspace, Tab, Return and Escape, by their ASCII code, as the engine does.
int ToInputKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: return KeyLeft;
    case SDLK_RIGHT: return KeyRight;
    case SDLK_UP: return KeyUp;
    case SDLK_DOWN: return KeyDown;
    case SDLK_PAGEUP: return KeyPageUp;
    case SDLK_PAGEDOWN: return KeyPageDown;
    case SDLK_HOME: return KeyHome;
    case SDLK_END: return KeyEnd;
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_RETURN:
    case SDLK_ESCAPE:
      return static_cast<int>(key);
    default:
      break;
  }
  if (key >= ' ' && key < 0x7F) return static_cast<int>(key);
  return KeyNone;
}

// The engine's event for an SDL event; false for events the engine does not act on.
bool Translate(const SDL_Event& sdlEvent, Event& event) {
  event = Event{};
  switch (sdlEvent.type) {
    case SDL_QUIT:
      event.Type = Event::Kind::CloseRequest;
      return true;
    case SDL_WINDOWEVENT:
      if (sdlEvent.window.event == SDL_WINDOWEVENT_CLOSE) {
        event.Type = Event::Kind::CloseRequest;
        return true;
      }
      if (sdlEvent.window.event == SDL_WINDOWEVENT_ENTER) {
        event.Type = Event::Kind::PointerOver;
        return true;
      }
      return false;
    case SDL_MOUSEMOTION:
      event.Type = Event::Kind::PointerOver;
      return true;
    case SDL_KEYDOWN:
      event.Type = Event::Kind::KeyDown;
      event.Key = ToInputKey(sdlEvent.key.keysym.sym);
      event.Repeat = sdlEvent.key.repeat != 0;
      event.Shift = (sdlEvent.key.keysym.mod & KMOD_SHIFT) != 0;
      return true;
    default:
      return false;
  }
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

bool SdlPlatform::StartVideo() {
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

void SdlPlatform::StopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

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

WindowHandle SdlPlatform::CreateWindow(const WindowRequest& request) {
  // SDL_CreateWindow would bring video up by itself, unbalanced and on
  // whatever driver it finds; without a started video system there is no window.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    SDL_SetError("the video subsystem is not initialised");
    Fail(SdlError::CreateWindow, "SDL_CreateWindow");
    return nullptr;
  }
  ApplyAttributes(request.Samples);
  uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (!request.Decorated) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* window = SDL_CreateWindow(request.Title, request.X, request.Y, request.Width, request.Height, flags);
  if (!window) {
    Fail(SdlError::CreateWindow, "SDL_CreateWindow");
    return nullptr;
  }
  WindowSamples[window] = request.Samples;
  return window;
}

void SdlPlatform::DestroyWindow(WindowHandle window) {
  // Destroying a fullscreen window gives the desktop its mode back.
  if (ToSdl(window) == FullscreenWindow) FullscreenWindow = nullptr;
  WindowSamples.erase(ToSdl(window));
  SDL_DestroyWindow(ToSdl(window));
}

void SdlPlatform::ShowWindow(WindowHandle window) {
  SDL_ShowWindow(ToSdl(window));
  SDL_RaiseWindow(ToSdl(window));
}

bool SdlPlatform::DrawableSize(WindowHandle window, int& width, int& height) {
  width = 0;
  height = 0;
  SDL_GL_GetDrawableSize(ToSdl(window), &width, &height);
  if (width <= 0 || height <= 0) {
    Fail(SdlError::DrawableSize, "SDL_GL_GetDrawableSize");
    return false;
  }
  return true;
}

void SdlPlatform::SetTitle(WindowHandle window, const char* title) { SDL_SetWindowTitle(ToSdl(window), title); }

GLContextHandle SdlPlatform::MakeContext(WindowHandle window, bool shared) {
  auto samples = WindowSamples.find(ToSdl(window));
  ApplyAttributes(samples != WindowSamples.end() ? samples->second : 0);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shared ? 1 : 0);
  SDL_GLContext context = SDL_GL_CreateContext(ToSdl(window));
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!context) Fail(SdlError::CreateContext, shared ? "SDL_GL_CreateContext (shared)" : "SDL_GL_CreateContext");
  return context;
}

GLContextHandle SdlPlatform::CreateContext(WindowHandle window) { return MakeContext(window, false); }

GLContextHandle SdlPlatform::CreateSharedContext(WindowHandle window) { return MakeContext(window, true); }

void SdlPlatform::DeleteContext(GLContextHandle context) { SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context)); }

bool SdlPlatform::MakeCurrent(WindowHandle window, GLContextHandle context) {
  if (SDL_GL_MakeCurrent(context ? ToSdl(window) : nullptr, static_cast<SDL_GLContext>(context)) != 0) {
    Fail(SdlError::MakeCurrent, "SDL_GL_MakeCurrent");
    return false;
  }
  return true;
}

void SdlPlatform::Swap(WindowHandle window) {
  glFlush();
  SDL_GL_SwapWindow(ToSdl(window));
}

bool SdlPlatform::DisplayModeAt(int index, DisplayMode& mode) {
  SDL_DisplayMode sdlMode;
  if (index < 0 || index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &sdlMode) != 0) return false;
  mode.Width = sdlMode.w;
  mode.Height = sdlMode.h;
  mode.BitsPerPixel = BitsPerPixel(sdlMode.format);
  mode.RefreshRate = sdlMode.refresh_rate;
  return true;
}

bool SdlPlatform::SwitchDisplayMode(WindowHandle window, const DisplayMode& mode) {
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode sdlMode;
    if (SDL_GetDisplayMode(0, i, &sdlMode) != 0) continue;
    if (sdlMode.w != mode.Width || sdlMode.h != mode.Height || BitsPerPixel(sdlMode.format) != mode.BitsPerPixel ||
        sdlMode.refresh_rate != mode.RefreshRate) {
      continue;
    }
    if (SDL_SetWindowDisplayMode(ToSdl(window), &sdlMode) != 0 ||
        SDL_SetWindowFullscreen(ToSdl(window), SDL_WINDOW_FULLSCREEN) != 0) {
      Fail(SdlError::DisplayMode, "SDL_SetWindowFullscreen");
      return false;
    }
    FullscreenWindow = ToSdl(window);
    return true;
  }
  SDL_SetError("display mode %dx%d is not offered", mode.Width, mode.Height);
  Fail(SdlError::DisplayMode, "ChangeDisplayMode");
  return false;
}

void SdlPlatform::RestoreDisplayMode() {
  if (FullscreenWindow) {
    SDL_SetWindowFullscreen(FullscreenWindow, 0);
    FullscreenWindow = nullptr;
  }
}

void SdlPlatform::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// Events the engine does not act on are taken and dropped on the way.
bool SdlPlatform::PollEvent(Event& event) {
  SDL_Event sdlEvent;
  while (SDL_PollEvent(&sdlEvent) != 0) {
    if (Translate(sdlEvent, event)) return true;
  }
  return false;
}

void SdlPlatform::MessageBox(const char* text, const char* caption, MessageKind kind) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  uint32_t flags = kind == MessageKind::Warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
  if (BoxTarget == MessageBoxes::Dialog && !HeadlessDriver(driver) &&
      SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0) {
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

int SdlPlatform::LastError() { return static_cast<int>(LastFailure); }

void* SdlPlatform::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

const char* SdlPlatform::GlExtensions() { return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)); }

// SDL's x11 driver uses GLX unless told to use EGL; its other drivers
// (offscreen, wayland, kmsdrm) use EGL.
bool SdlPlatform::UsesGlx() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0 && !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

// GLX's entry points are fetched by name so that it need not be linked, and
// only under its own driver (a GL lookup hands out stubs for any name it does
// not know). Null where GLX answers nothing.
const char* SdlPlatform::GlxExtensions() {
  using GetDisplayProc = Display* (*)();
  using QueryProc = const char* (*)(Display*, int);
  auto getDisplay = reinterpret_cast<GetDisplayProc>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  auto query = reinterpret_cast<QueryProc>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!getDisplay || !query) return nullptr;
  Display* display = getDisplay();
  if (!display) return nullptr;
  return query(display, DefaultScreen(display));
}

// GLX offers multisampled formats through its own extension; EGL has none of
// its own (its configs carry samples), so the GL one stands for it.
bool SdlPlatform::MultisampleFormatsOffered() {
  if (UsesGlx()) return WindowSystemHasExtension(GlxExtensions(), GlExtensions(), "GLX_ARB_multisample");
  return ExtensionListContains(GlExtensions(), "GL_ARB_multisample");
}

uint32_t SdlPlatform::Ticks() { return SDL_GetTicks(); }

void SdlPlatform::Sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }
