// Platform: what the engine asks of the machine, and nothing more: the video
// system, a GL window with its contexts, display modes, input events, message
// boxes, GL entry points and a millisecond clock. GLWindow, the extension
// loader and RenderTarget call only this; SdlPlatform performs it with SDL2,
// and the tests drive the same logic with a scripted fake (tests/support).
#pragma once

#include <cstdint>

// Opaque handles of the platform. Null means "not held".
using WindowHandle = void*;
using GLContextHandle = void*;

// Keys the engine names. A key that prints is its ASCII character (letters in
// lower case, digits, ' ', '[', ']' ...); keys that print nothing lie above
// the character range. KeyNone is a key the engine has no name for.
enum InputKey : int {
  KeyNone = 0,
  KeyBackspace = 0x08,
  KeyTab = 0x09,
  KeyReturn = 0x0D,
  KeyEscape = 0x1B,
  KeySpace = ' ',
  KeyBracketLeft = '[',
  KeyBracketRight = ']',
  KeyLeft = 0x100,
  KeyRight,
  KeyUp,
  KeyDown,
  KeyPageUp,
  KeyPageDown,
  KeyHome,
  KeyEnd,
};

// Set on a key press handed on to the program (KeyPresses) when Shift was held with it:
// key presses travel as one int, the InputKey with this bit.
constexpr int KeyWithShift = 0x10000;

// One input event, reduced to what the window acts on.
struct Event {
  enum class Kind { KeyDown, PointerOver, CloseRequest };
  Kind Type = Kind::KeyDown;  // with KeyNone: nothing to act on
  int Key = KeyNone;    // KeyDown: an InputKey
  bool Repeat = false;  // KeyDown: auto-repeat of a held key
  bool Shift = false;   // KeyDown: either Shift key was held
};

// A hidden window with a GL drawable of Width x Height pixels: RGBA8 colour,
// 24-bit depth, no stencil, double-buffered, `Samples` samples a pixel (0: none).
struct WindowRequest {
  const char* Title = "";
  int X = 0;  // top-left corner on the desktop
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool Decorated = true;  // title bar and frame; false: borderless (for a display-mode switch)
  int Samples = 0;
};

struct DisplayMode {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  int RefreshRate = 0;
};

enum class MessageKind { Error, Warning };

class Platform {
 public:
  virtual ~Platform() = default;

  // Video system: started while at least one window lives. False when it
  // cannot start, which on Linux means there is no display.
  virtual bool StartVideo() = 0;
  virtual void StopVideo() = 0;
  // Desktop size in pixels (0 x 0 when unknown).
  virtual void DesktopSize(int& width, int& height) = 0;

  // Window, hidden until ShowWindow. Null on failure (LastError tells why).
  virtual WindowHandle CreateWindow(const WindowRequest& request) = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;
  virtual void ShowWindow(WindowHandle window) = 0;  // show and raise
  // Size of the window's drawable in pixels; false when it has none.
  virtual bool DrawableSize(WindowHandle window, int& width, int& height) = 0;
  virtual void SetTitle(WindowHandle window, const char* title) = 0;

  // GL contexts on a window's drawable. CreateSharedContext shares textures
  // and display lists with the context current at the call, and leaves the new
  // one current. MakeCurrent with a null context releases the current one.
  virtual GLContextHandle CreateContext(WindowHandle window) = 0;
  virtual GLContextHandle CreateSharedContext(WindowHandle window) = 0;
  virtual void DeleteContext(GLContextHandle context) = 0;
  virtual bool MakeCurrent(WindowHandle window, GLContextHandle context) = 0;
  virtual void Swap(WindowHandle window) = 0;  // flushes GL first

  // Display modes, in the platform's order: false past the last index.
  virtual bool DisplayModeAt(int index, DisplayMode& mode) = 0;
  // Gives `window` the whole display in `mode`; false when refused.
  virtual bool SwitchDisplayMode(WindowHandle window, const DisplayMode& mode) = 0;
  virtual void RestoreDisplayMode() = 0;
  virtual void ShowCursor(bool show) = 0;

  // Takes the next input event; false when none is queued.
  virtual bool PollEvent(Event& event) = 0;

  // Modal message box (or its text on standard error where none can be shown).
  virtual void MessageBox(const char* text, const char* caption, MessageKind kind) = 0;
  // Error number of the last failed operation.
  virtual int LastError() = 0;

  // GL entry point by name (null when not offered); the GL extension string
  // (null without a current context); whether windows can be made with
  // multisampled formats (asked with a current context).
  virtual void* GetProcAddress(const char* name) = 0;
  virtual const char* GlExtensions() = 0;
  virtual bool MultisampleFormatsOffered() = 0;

  // Wall clock in milliseconds and a pause; for statistics only.
  virtual uint32_t Ticks() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};
