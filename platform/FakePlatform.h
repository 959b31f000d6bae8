// FakePlatform: a scripted Platform for tests. It keeps a plausible window
// system in memory (handles, a message queue, display modes, extension
// strings), records every call as one readable line and fails any operation
// on request. Used by the window, extension and render-target tests.
// Entry points it hands out are non-null stand-ins that must never be called:
// a test process that loads extensions through it draws no GL.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

class FakePlatform : public Platform {
 public:
  FakePlatform();

  // --- Script ---
  // Makes `operation` fail with `errorCode` after `successesFirst` successful
  // calls (0: the next call fails), and on every call after that. Names:
  // RegisterWindowClass, CreateWindow, GetDC, ChoosePixelFormat,
  // SetPixelFormat, ChooseMultisampleFormat, CreateContext,
  // CreateSharedContext, MakeCurrent (with a context), ReleaseCurrent
  // (MakeCurrent with none), ChangeDisplayMode.
  void Fail(const std::string& operation, int errorCode, int successesFirst = 0);
  void RefuseProc(const std::string& name);  // GetProcAddress answers null
  void QueueMessage(const Message& message);
  void QueueKey(int key, bool repeat = false);

  int DesktopWidth = 1280;
  int DesktopHeight = 1024;
  // Frame that AdjustWindowRect adds around the client area of a captioned
  // style (left, top, right, bottom grow outwards).
  Rect CaptionFrame{3, 22, 3, 3};
  std::vector<DisplayMode> Modes;
  bool HasWindowSystemExtensions = true;
  std::string WindowSystemExtensionString;
  bool HasGlExtensions = true;
  std::string GlExtensionString;
  const char* MultisampleName = "GLX_ARB_multisample";  // null: the window system has none

  // --- Observation ---
  std::vector<std::string> Calls;
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  size_t CountCalls(const std::string& prefix) const;
  size_t LiveWindows() const { return Windows.size(); }
  size_t LiveContexts() const { return Contexts.size(); }
  GLContextHandle CurrentContext() const { return Current; }
  size_t PendingMessages() const { return Queue.size(); }
  std::string Name(const void* handle) const;  // "window1", "dc1", "context2", "null"

  // --- Platform ---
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

  static constexpr int StandardFormat = 7;
  static constexpr int MultisampleFormat = 9;

 private:
  struct Failure {
    int ErrorCode = 0;
    int SuccessesLeft = 0;
  };
  static constexpr int HandleSlots = 64;

  bool ShouldFail(const std::string& operation);
  void Record(const std::string& line) { Calls.push_back(line); }
  void* NewHandle(char (&slots)[HandleSlots], int& next);

  std::map<std::string, Failure> Failures;
  std::set<std::string> RefusedProcs;
  std::deque<Message> Queue;
  bool QuitPending = false;
  int Error = 0;
  uint32_t Clock = 0;
  // Handles are addresses inside these arrays, so each is distinct and non-null.
  char WindowSlots[HandleSlots] = {};
  char DcSlots[HandleSlots] = {};
  char ContextSlots[HandleSlots] = {};
  int NextWindow = 0;
  int NextDc = 0;
  int NextContext = 0;
  std::set<const void*> Windows;
  std::set<const void*> Contexts;
  std::map<const void*, Rect> ClientRects;
  GLContextHandle Current = nullptr;
  char ProcSlot = 0;
};
