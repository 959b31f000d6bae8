// SdlPlatform: Platform performed with SDL2 (video subsystem, windows, GL
// contexts through GLX or EGL, display modes, events, message boxes). The
// driver and the tools create one and hand it to GLWindow.
//
// Worth knowing:
// - a window's GL attributes (samples among them) are fixed when SDL makes
//   it; they are set again before each of its contexts is made, since GLX
//   picks a context's configuration from them;
// - the window manager draws the frame outside the requested size;
// - LastError() is a code naming the SDL operation that failed last (see
//   SdlError below); SDL's own text goes to standard error at the failure;
// - message boxes fall back to one line "caption: text" on standard error
//   where none can be shown (offscreen or dummy driver, no display).
#pragma once

#include <cstdint>
#include <map>

#include "platform/Platform.h"

struct SDL_Window;

// Codes returned by SdlPlatform::LastError(): the SDL operation that failed.
// The numbers are shown to the user ("CreateWindow failed with 2") and stay.
enum class SdlError : int {
  None = 0,
  InitVideo = 1,
  CreateWindow = 2,
  CreateContext = 6,
  MakeCurrent = 7,
  DisplayMode = 8,
  DrawableSize = 9,
};

class SdlPlatform : public Platform {
 public:
  // Where message boxes go: a modal dialog where one can be shown (the demo),
  // or always standard error (tests and tools that must never wait for a click).
  enum class MessageBoxes { Dialog, StandardError };

  explicit SdlPlatform(MessageBoxes messageBoxes = MessageBoxes::Dialog);
  ~SdlPlatform() override;

  // For tools that render without being seen: chooses SDL's offscreen video
  // driver when no driver is named and there is no X or Wayland display.
  // Call before the first window. True when the offscreen driver was chosen.
  static bool UseOffscreenDriverWithoutDisplay();

  bool StartVideo() override;
  void StopVideo() override;
  void DesktopSize(int& width, int& height) override;
  WindowHandle CreateWindow(const WindowRequest& request) override;
  void DestroyWindow(WindowHandle window) override;
  void ShowWindow(WindowHandle window) override;
  bool DrawableSize(WindowHandle window, int& width, int& height) override;
  void SetTitle(WindowHandle window, const char* title) override;
  GLContextHandle CreateContext(WindowHandle window) override;
  GLContextHandle CreateSharedContext(WindowHandle window) override;
  void DeleteContext(GLContextHandle context) override;
  bool MakeCurrent(WindowHandle window, GLContextHandle context) override;
  void Swap(WindowHandle window) override;
  bool DisplayModeAt(int index, DisplayMode& mode) override;
  bool SwitchDisplayMode(WindowHandle window, const DisplayMode& mode) override;
  void RestoreDisplayMode() override;
  void ShowCursor(bool show) override;
  bool PollEvent(Event& event) override;
  void MessageBox(const char* text, const char* caption, MessageKind kind) override;
  int LastError() override;
  void* GetProcAddress(const char* name) override;
  const char* GlExtensions() override;
  bool MultisampleFormatsOffered() override;
  uint32_t Ticks() override;
  void Sleep(uint32_t milliseconds) override;

 private:
  GLContextHandle MakeContext(WindowHandle window, bool shared);
  void Fail(SdlError code, const char* operation);
  bool UsesGlx();
  const char* GlxExtensions();

  MessageBoxes BoxTarget;
  SdlError LastFailure = SdlError::None;
  std::map<SDL_Window*, int> WindowSamples;  // samples each live window was made with
  SDL_Window* FullscreenWindow = nullptr;    // the window that switched the display mode
};
