// Platform: the narrow set of window-system operations that GLWindow, the
// extension loader and RenderTarget need. The portable logic calls only this;
// SdlPlatform performs it with SDL2, FakePlatform scripts it for tests.
#pragma once

#include <cstdint>

// Opaque handles of the platform. Null means "not held".
using WindowHandle = void*;
using DeviceContext = void*;
using GLContextHandle = void*;

// A window-style bit set with the values the window logic uses.
constexpr uint32_t StylePopup = 0x80000000u;
constexpr uint32_t StyleChild = 0x40000000u;
constexpr uint32_t StyleCaption = 0x00C00000u;  // title bar and border
constexpr uint32_t StyleBorder = 0x00800000u;
constexpr uint32_t StyleSysMenu = 0x00080000u;

// Message-box styles.
constexpr uint32_t MessageBoxOk = 0x0u;
constexpr uint32_t MessageBoxIconWarning = 0x30u;

// Key codes (interim, until the seam's key list).
constexpr int KeyEscape = 0x1B;
constexpr int KeyBackspace = 0x08, KeyTab = 0x09, KeySpace = ' ', KeyBracketLeft = '[', KeyBracketRight = ']';
constexpr int KeyLeft = 0x100, KeyRight = 0x101, KeyPageUp = 0x104, KeyPageDown = 0x105, KeyHome = 0x106;

struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// What the window asks of its pixel format.
struct PixelFormatDescriptor {
  int Size = 40;
  int Version = 1;
  uint32_t Flags = 0;  // 0x202D: double-buffered, draw to window and bitmap, OpenGL, DirectDraw
  int PixelType = 0;   // RGBA
  int ColorBits = 0;
  int AlphaBits = 0;
  int DepthBits = 0;
  int StencilBits = 0;
  int LayerType = 0;   // main plane
};

// What the window asks of a multisampled pixel format.
struct MultisampleRequest {
  int ColorBits = 0;
  int AlphaBits = 0;
  int DepthBits = 0;
  int StencilBits = 0;
  int Samples = 0;
  bool DoubleBuffer = true;
};

struct DisplayMode {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  int RefreshRate = 0;
};

// One message of the window's queue, reduced to what the window logic acts on.
struct Message {
  enum class Kind { Quit, Close, KeyDown, SetCursor, Other };
  Kind Type = Kind::Other;
  int Key = 0;          // KeyDown: key code (KeyEscape for Escape)
  bool Repeat = false;  // KeyDown: auto-repeat
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Window class: registered while at least one window lives. False on failure.
  virtual bool RegisterWindowClass(const char* className, void* instance) = 0;
  virtual void UnregisterWindowClass(const char* className, void* instance) = 0;

  // Outer rectangle of a window of `style` whose client area is `client`.
  virtual Rect AdjustWindowRect(const Rect& client, uint32_t style) = 0;
  // Desktop size in pixels (0 x 0 when unknown).
  virtual void DesktopSize(int& width, int& height) = 0;

  // Window, hidden until ShowWindow. Null on failure (LastError tells why).
  virtual WindowHandle CreateWindow(const char* className, const char* title, uint32_t style, int x, int y,
                                    int width, int height, WindowHandle parent, void* instance) = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;
  virtual void ShowWindow(WindowHandle window) = 0;  // show, raise and focus
  virtual bool ClientRect(WindowHandle window, Rect& rect) = 0;
  virtual void SetWindowText(WindowHandle window, const char* text) = 0;

  virtual DeviceContext GetDC(WindowHandle window) = 0;
  virtual void ReleaseDC(WindowHandle window, DeviceContext dc) = 0;

  // Pixel format: index > 0 on success, 0 on failure.
  virtual int ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& descriptor) = 0;
  virtual bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor& descriptor) = 0;
  // True and `format` set when a multisampled format was found.
  virtual bool ChooseMultisampleFormat(DeviceContext dc, const MultisampleRequest& request, int& format) = 0;

  // GL contexts. CreateSharedContext shares textures and display lists with
  // the context current at the call. MakeCurrent(nullptr, nullptr) releases.
  virtual GLContextHandle CreateContext(DeviceContext dc) = 0;
  virtual GLContextHandle CreateSharedContext(DeviceContext dc) = 0;
  virtual void DeleteContext(GLContextHandle context) = 0;
  virtual bool MakeCurrent(DeviceContext dc, GLContextHandle context) = 0;
  virtual void SwapBuffers(DeviceContext dc) = 0;  // flushes GL first

  // Display modes: false past the last index.
  virtual bool EnumDisplayMode(int index, DisplayMode& mode) = 0;
  // 0 on success, else a failure code.
  virtual int ChangeDisplayMode(WindowHandle window, const DisplayMode& mode) = 0;
  virtual void RestoreDisplayMode() = 0;
  virtual void ShowCursor(bool show) = 0;

  // Message queue. PeekMessage leaves the message queued; false when empty.
  // GetMessage removes it; false for the quit message. A posted quit stays
  // pending: every later peek sees it.
  virtual bool PeekMessage(Message& message) = 0;
  virtual bool GetMessage(Message& message) = 0;
  virtual void PostQuitMessage(int exitCode) = 0;

  // Modal message box (or its text on standard error where none can be shown).
  virtual void MessageBox(const char* text, const char* caption, uint32_t style) = 0;
  // Error number of the last failed operation.
  virtual int LastError() = 0;

  // Extensions: entry point by name (null when not offered); the window
  // system's extension string (null when it has none); the GL extension
  // string (null without a current context); the window system's name of the
  // multisample extension (null when it has none).
  virtual void* GetProcAddress(const char* name) = 0;
  virtual const char* WindowSystemExtensions() = 0;
  virtual const char* GlExtensions() = 0;
  virtual const char* MultisampleExtensionName() = 0;

  // Wall clock in milliseconds and a pause; for statistics only.
  virtual uint32_t Ticks() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};
