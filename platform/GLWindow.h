// GLWindow: the one on-screen window with its OpenGL context, pixel format,
// display mode and message pump. Owned by the driver (InitOpenGL/KillOpenGL);
// the script, compositor and render targets use it without owning it.
#pragma once

#include <string>

#include "platform/Platform.h"

// Receives the key presses a window does not act on itself (the player's keys).
class KeyListener {
 public:
  virtual ~KeyListener() = default;
  virtual void KeyPressed(int key) = 0;  // key: the platform's key code (Key* constants)
};

class GLWindow {
 public:
  explicit GLWindow(Platform& platform);
  ~GLWindow();  // does not Close; the owner calls Close first

  // Opens the window (hidden, no context current on success). Shows message
  // boxes for every failure; false when the window cannot be used.
  bool Create(const char* title, int x, int y, int width, int height, int samples, bool fullscreen);
  bool MakeCurrent();
  bool ReleaseCurrent();
  bool Show();
  // Clears the back buffer to transparent black (the window's context must be current).
  void ClearToBlank();
  // Handles every queued event; false once a quit request (Escape, closing the window) is
  // pending. Other key presses go to `keys` when one is given.
  bool PumpMessages(KeyListener* keys = nullptr);
  bool Swap();
  bool Release();  // frees context, device context, window; restores the display in fullscreen
  bool Close();    // Release, then leaves the live-window count
  void SetTitle(const char* text);

  int Width() const { return ClientWidth; }
  int Height() const { return ClientHeight; }
  int PixelFormat() const { return FormatIndex; }
  int Samples() const { return SampleCount; }
  bool IsFullscreen() const { return Fullscreen; }
  Platform& GetPlatform() { return Backend; }
  WindowHandle GetWindowHandle() const { return Window; }
  DeviceContext GetDeviceContext() const { return Dc; }
  GLContextHandle GetGLContext() const { return Context; }

  // Number of windows opened and not yet closed in this process.
  static int LiveWindowCount();

 private:
  static constexpr const char* ClassName = "VRX_OpenGL";

  bool OpenWindow(void* parent, const PixelFormatDescriptor& descriptor, int format, uint32_t style,
                  const Rect& rect, int x, int y);
  bool ChooseMultisampleFormat(int& format);
  bool FindDisplayMode(int width, int height, int bitsPerPixel, int frequency, DisplayMode& mode);
  void WindowProc(const Message& message);
  void FailStep(const char* format);

  Platform& Backend;
  int ColorBits = 0;
  int AlphaBits = 0;
  int DepthBits = 0;
  int StencilBits = 0;
  int FormatIndex = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int SampleCount = 0;
  bool Fullscreen = false;
  std::string Title;
  void* Instance = nullptr;
  WindowHandle Window = nullptr;
  DeviceContext Dc = nullptr;
  GLContextHandle Context = nullptr;
  // True while this window is counted among the live windows, so that a
  // repeated Close, or a Close after a failed opening, leaves the count alone.
  bool Counted = false;
};
