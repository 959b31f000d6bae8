// FakePlatform: a scripted Platform for tests. It keeps a plausible machine in
// memory (a video system, windows and contexts, an event queue, display modes,
// a GL extension string), records every call as one readable line and fails
// any operation on request. Used by the window, extension and render-target tests, and
// by the driver tests, which add their music and production lines to the same log.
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
  // StartVideo, CreateWindow, DrawableSize, CreateContext, CreateSharedContext,
  // MakeCurrent (with a context), ReleaseCurrent (MakeCurrent with none),
  // SwitchDisplayMode.
  void Fail(const std::string& operation, int errorCode, int successesFirst = 0);
  void RefuseProc(const std::string& name);  // GetProcAddress answers null
  void QueueEvent(const Event& event);
  void QueueKey(int key, bool repeat = false, bool shift = false);
  // The clock Ticks() reads: it starts at 0 and moves only by Sleep (recorded) and by
  // AdvanceClock (not recorded: the time a frame's work takes).
  void SetClock(uint32_t ms) { Clock = ms; }
  void AdvanceClock(uint32_t ms) { Clock += ms; }

  // Error numbers the fake gives on its own, as a real machine would.
  static constexpr int VideoNotStarted = 3000;  // CreateWindow before StartVideo
  static constexpr int NoSuchHandle = 3001;     // a context on no window, or no such context

  int DesktopWidth = 1280;
  int DesktopHeight = 1024;
  int DrawableScale = 1;  // drawable pixels per requested pixel (2 on a high-density display)
  std::vector<DisplayMode> Modes;
  bool HasGlExtensions = true;
  std::string GlExtensionString;
  bool OffersMultisample = true;

  // --- Observation ---
  std::vector<std::string> Calls;
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  size_t CountCalls(const std::string& prefix) const;
  // The call log without the extension loader's queries (GetProcAddress, GlExtensions,
  // MultisampleFormatsOffered), which every first window makes.
  std::vector<std::string> CallsWithoutExtensionQueries() const;
  bool VideoRunning() const { return Video; }
  size_t LiveWindows() const { return Windows.size(); }
  size_t LiveContexts() const { return Contexts.size(); }
  GLContextHandle CurrentContext() const { return Current; }
  size_t PendingEvents() const { return Queue.size(); }
  std::string Name(const void* handle) const;  // "window1", "context2", "null"

  // --- Platform ---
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
  struct Failure {
    int ErrorCode = 0;
    int SuccessesLeft = 0;
  };
  struct WindowState {
    int Width = 0;
    int Height = 0;
  };
  static constexpr int HandleSlots = 64;

  bool ShouldFail(const std::string& operation);
  void Record(const std::string& line) { Calls.push_back(line); }
  void* NewHandle(char (&slots)[HandleSlots], int& next);
  GLContextHandle NewContext(WindowHandle window, const char* operation);

  std::map<std::string, Failure> Failures;
  std::set<std::string> RefusedProcs;
  std::deque<Event> Queue;
  bool Video = false;
  int Error = 0;
  uint32_t Clock = 0;
  // Handles are addresses inside these arrays, so each is distinct and non-null.
  char WindowSlots[HandleSlots] = {};
  char ContextSlots[HandleSlots] = {};
  int NextWindow = 0;
  int NextContext = 0;
  std::map<const void*, WindowState> Windows;
  std::set<const void*> Contexts;
  GLContextHandle Current = nullptr;
  char ProcSlot = 0;
};
