// SdlPlatform: the window-system operations of Platform performed with SDL2
// (video subsystem, GL contexts through GLX or EGL, events, message boxes).
// The driver and the tools create one and hand it to GLWindow.
//
// Mapping worth knowing:
// - the window class is SDL's video subsystem (initialised/quit with it);
// - a window is its own "device context"; the outer rectangle equals the
//   client rectangle (the window manager adds its frame);
// - SDL fixes a window's pixel format when the window is made, so the format
//   last chosen (the standard one until a multisampled format is chosen) is
//   set as SDL_GL attributes before SDL_CreateWindow, and again before the
//   context is made;
// - LastError() is a code naming the SDL operation that failed last (see
//   SdlError below); SDL's own text goes to standard error at the failure;
// - message boxes fall back to one line "caption: text" on standard error
//   where none can be shown (offscreen or dummy driver, no display).
#pragma once

#include <cstdint>

#include "platform/Platform.h"

struct SDL_Window;

// Codes returned by SdlPlatform::LastError(): the SDL operation that failed.
enum class SdlError : int {
  None = 0,
  InitVideo = 1,
  CreateWindow = 2,
  ChildWindow = 3,
  GetDC = 4,
  PixelFormat = 5,
  CreateContext = 6,
  MakeCurrent = 7,
  DisplayMode = 8,
  ClientRect = 9,
};

class SdlPlatform : public Platform {
 public:
  // Where message boxes go: a modal dialog where one can be shown (the demo),
  // or always standard error (tests and tools that must never wait for a click).
  enum class MessageBoxes { Dialog, StandardError };

  explicit SdlPlatform(MessageBoxes messageBoxes = MessageBoxes::Dialog);

  // For tools that render without being seen: chooses SDL's offscreen video
  // driver when no driver is named and there is no X or Wayland display.
  // Call before the first window. True when the offscreen driver was chosen.
  static bool UseOffscreenDriverWithoutDisplay();
  ~SdlPlatform() override;

  bool RegisterWindowClass(const char* className, void* instance) override;
  void UnregisterWindowClass(const char* className, void* instance) override;
  Rect AdjustWindowRect(const Rect& client, uint32_t style) override;
  void DesktopSize(int& width, int& height) override;
  WindowHandle CreateWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                            int height, WindowHandle parent, void* instance) override;
  void DestroyWindow(WindowHandle window) override;
  void ShowWindow(WindowHandle window) override;
  bool ClientRect(WindowHandle window, Rect& rect) override;
  void SetWindowText(WindowHandle window, const char* text) override;
  DeviceContext GetDC(WindowHandle window) override;
  void ReleaseDC(WindowHandle window, DeviceContext dc) override;
  int ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& descriptor) override;
  bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor& descriptor) override;
  bool ChooseMultisampleFormat(DeviceContext dc, const MultisampleRequest& request, int& format) override;
  GLContextHandle CreateContext(DeviceContext dc) override;
  GLContextHandle CreateSharedContext(DeviceContext dc) override;
  void DeleteContext(GLContextHandle context) override;
  bool MakeCurrent(DeviceContext dc, GLContextHandle context) override;
  void SwapBuffers(DeviceContext dc) override;
  bool EnumDisplayMode(int index, DisplayMode& mode) override;
  int ChangeDisplayMode(WindowHandle window, const DisplayMode& mode) override;
  void RestoreDisplayMode() override;
  void ShowCursor(bool show) override;
  bool PeekMessage(Message& message) override;
  bool GetMessage(Message& message) override;
  void PostQuitMessage(int exitCode) override;
  void MessageBox(const char* text, const char* caption, uint32_t style) override;
  int LastError() override;
  void* GetProcAddress(const char* name) override;
  const char* WindowSystemExtensions() override;
  const char* GlExtensions() override;
  const char* MultisampleExtensionName() override;
  uint32_t Ticks() override;
  void Sleep(uint32_t milliseconds) override;

  // Format indices this platform hands out.
  static constexpr int StandardFormat = 1;
  static constexpr int MultisampleFormat = 2;

 private:
  // The GL attributes of a pixel format.
  struct FormatAttributes {
    int ColorBits = 32;
    int AlphaBits = 8;
    int DepthBits = 24;
    int StencilBits = 0;
    bool DoubleBuffer = true;
    int Samples = 0;
  };

  void ApplyAttributes(const FormatAttributes& attributes);
  void Fail(SdlError code, const char* operation);
  bool UsesGlx();

  FormatAttributes Standard;           // format 1
  FormatAttributes Multisampled;       // format 2, once chosen
  FormatAttributes NextWindowFormat;   // what the next SDL_CreateWindow gets
  FormatAttributes CurrentFormat;      // the format set on the window, for its contexts
  MessageBoxes BoxTarget;
  SdlError LastFailure = SdlError::None;
  bool QuitPending = false;
  SDL_Window* FullscreenWindow = nullptr;  // the window that switched the display mode
};
