// GLWindow: the one on-screen window with its OpenGL context, display mode
// and event pump. Owned by the driver (InitOpenGL/KillOpenGL);
// the script, compositor and render targets use it without owning it.
#pragma once

#include <string>

#include "platform/Platform.h"

// The key presses a window does not act on itself (the player's keys), in the order they
// came: each an InputKey, with KeyWithShift when Shift was held, never KeyEscape (which
// quits) nor KeyNone; a held key comes
// again with each auto-repeat. Fixed size, so pumping allocates nothing; presses beyond
// Capacity in one pump are dropped.
struct KeyPresses {
  static constexpr int Capacity = 32;
  int Keys[Capacity] = {};
  int Count = 0;
};

class GLWindow {
 public:
  explicit GLWindow(Platform& platform);
  ~GLWindow();  // does not Close; the owner calls Close first

  // Opens the window (hidden, no context current on success): centred on the
  // desktop, or borderless at the origin with the display switched to the
  // first mode of its width at 32 bits per pixel.
  // Shows message boxes for every failure; false when the window cannot be used.
  bool Create(const char* title, int width, int height, int samples, bool fullscreen);
  bool MakeCurrent();
  bool ReleaseCurrent();
  void Show();
  // Clears the back buffer to transparent black (the window's context must be current).
  void ClearToBlank();
  // Handles every queued event; false once a quit request (Escape, closing the window) is
  // pending, which it stays. Other key presses are added to `keys` when one is given.
  bool PumpMessages(KeyPresses* keys = nullptr);
  void Swap();
  void Release();  // frees context and window; restores the display in fullscreen
  void Close();    // Release, then leaves the live-window count
  void SetTitle(const char* text);

  int Width() const { return ClientWidth; }
  int Height() const { return ClientHeight; }
  int Samples() const { return SampleCount; }
  bool IsFullscreen() const { return Fullscreen; }
  Platform& Host() { return Backend; }
  // The platform's handles, null while the window is not open. Render targets
  // make their contexts on this window's drawable.
  WindowHandle Drawable() const { return Window; }
  GLContextHandle GLContext() const { return Context; }

  // Number of windows opened and not yet closed in this process.
  static int LiveWindowCount();

 private:
  bool OpenWindow(const WindowRequest& request);
  bool FindDisplayMode(int width, int bitsPerPixel, DisplayMode& mode);
  void Handle(const Event& event, KeyPresses* keys);
  void FailStep(const char* format);

  Platform& Backend;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int SampleCount = 0;
  bool Fullscreen = false;
  bool QuitPending = false;
  std::string Title;
  WindowHandle Window = nullptr;
  GLContextHandle Context = nullptr;
  // True while this window is counted among the live windows, so that a
  // repeated Close, or a Close after a failed opening, leaves the count alone.
  bool Counted = false;
};
