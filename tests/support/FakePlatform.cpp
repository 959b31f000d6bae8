// FakePlatform: in-memory machine with a call log and scripted failures.
#include "support/FakePlatform.h"

FakePlatform::FakePlatform() {
  // 16-bit modes first, then two 1024-wide 32-bit modes, 75 Hz before 60 Hz.
  Modes = {{640, 480, 16, 60}, {1024, 768, 16, 60}, {1024, 768, 32, 75}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}};
  GlExtensionString =
      "GL_ARB_multisample GL_ARB_framebuffer_object GL_ARB_texture_non_power_of_two GL_ARB_transpose_matrix";
}

// Replaces any earlier script for the same operation: the first successesFirst calls succeed, and
// every later one fails with errorCode.
void FakePlatform::Fail(const std::string& operation, int errorCode, int successesFirst) {
  Failures[operation] = Failure{errorCode, successesFirst};
}

void FakePlatform::RefuseProc(const std::string& name) { RefusedProcs.insert(name); }

void FakePlatform::QueueEvent(const Event& event) { Queue.push_back(event); }

void FakePlatform::QueueKey(int key, bool repeat, bool shift) {
  Queue.push_back(Event{Event::Kind::KeyDown, key, repeat, shift});
}

std::vector<std::string> FakePlatform::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : Calls) {
    // Prefix match; an empty prefix matches every line.
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

size_t FakePlatform::CountCalls(const std::string& prefix) const { return CallsStartingWith(prefix).size(); }

std::vector<std::string> FakePlatform::CallsWithoutExtensionQueries() const {
  std::vector<std::string> lines;
  for (const std::string& line : Calls) {
    // Leaves out extension and proc queries, so a test can compare the window and context steps
    // however many procs were looked up.
    if (line.rfind("GetProcAddress", 0) == 0 || line == "GlExtensions" || line == "MultisampleFormatsOffered") continue;
    lines.push_back(line);
  }
  return lines;
}

std::string FakePlatform::Name(const void* handle) const {
  // Handles are addresses inside WindowSlots or ContextSlots; the offset gives a 1-based number,
  // e.g. the second window is "window2".
  const char* p = static_cast<const char*>(handle);
  if (!p) return "null";
  if (p >= WindowSlots && p < WindowSlots + HandleSlots) return "window" + std::to_string(p - WindowSlots + 1);
  if (p >= ContextSlots && p < ContextSlots + HandleSlots) return "context" + std::to_string(p - ContextSlots + 1);
  return "unknown";
}

bool FakePlatform::ShouldFail(const std::string& operation) {
  auto found = Failures.find(operation);
  if (found == Failures.end()) return false;
  // With successesFirst = 1, the first call succeeds and the second and every later call fail,
  // setting Error each time.
  if (found->second.SuccessesLeft > 0) {
    --found->second.SuccessesLeft;
    return false;
  }
  Error = found->second.ErrorCode;
  return true;
}

void* FakePlatform::NewHandle(char (&slots)[HandleSlots], int& next) {
  // The index wraps modulo HandleSlots, so once more than HandleSlots handles are made, an earlier
  // address (and name) comes back.
  void* handle = &slots[next % HandleSlots];
  ++next;
  return handle;
}

bool FakePlatform::StartVideo() {
  Record("StartVideo");
  if (ShouldFail("StartVideo")) return false;
  Video = true;
  return true;
}

void FakePlatform::StopVideo() {
  Record("StopVideo");
  Video = false;
}

void FakePlatform::DesktopSize(int& width, int& height) {
  Record("DesktopSize");
  width = DesktopWidth;
  height = DesktopHeight;
}

WindowHandle FakePlatform::CreateWindow(const WindowRequest& request) {
  Record(std::string("CreateWindow ") + request.Title + " x=" + std::to_string(request.X) +
         " y=" + std::to_string(request.Y) + " w=" + std::to_string(request.Width) +
         " h=" + std::to_string(request.Height) + (request.Decorated ? " decorated" : " borderless") +
         " samples=" + std::to_string(request.Samples));
  // Every call is logged before any failure, and a scripted failure takes precedence over the
  // VideoNotStarted check.
  if (ShouldFail("CreateWindow")) return nullptr;
  if (!Video) {
    Error = VideoNotStarted;
    return nullptr;
  }
  void* window = NewHandle(WindowSlots, NextWindow);
  // The drawable size is the requested size times DrawableScale, e.g. 1024x768 at scale 2 reads
  // 2048x1536.
  Windows[window] = WindowState{request.Width * DrawableScale, request.Height * DrawableScale};
  return window;
}

void FakePlatform::DestroyWindow(WindowHandle window) {
  Record("DestroyWindow " + Name(window));
  Windows.erase(window);
}

void FakePlatform::ShowWindow(WindowHandle window) { Record("ShowWindow " + Name(window)); }

bool FakePlatform::DrawableSize(WindowHandle window, int& width, int& height) {
  Record("DrawableSize " + Name(window));
  auto found = Windows.find(window);
  // ShouldFail runs first, so a call for an unknown window still uses up one of the scripted
  // successes.
  if (ShouldFail("DrawableSize") || found == Windows.end()) return false;
  width = found->second.Width;
  height = found->second.Height;
  return true;
}

void FakePlatform::SetTitle(WindowHandle window, const char* title) { Record("SetTitle " + Name(window) + " " + title); }

GLContextHandle FakePlatform::NewContext(WindowHandle window, const char* operation) {
  // The operation name lets CreateContext and CreateSharedContext be scripted to fail separately.
  if (ShouldFail(operation)) return nullptr;
  if (!Windows.count(window)) {
    Error = NoSuchHandle;
    return nullptr;
  }
  void* context = NewHandle(ContextSlots, NextContext);
  Contexts.insert(context);
  return context;
}

GLContextHandle FakePlatform::CreateContext(WindowHandle window) {
  Record("CreateContext " + Name(window));
  return NewContext(window, "CreateContext");
}

GLContextHandle FakePlatform::CreateSharedContext(WindowHandle window) {
  // Logs the context that was current when the call came, before the new one replaces it.
  Record("CreateSharedContext " + Name(window) + " sharing " + Name(Current));
  GLContextHandle context = NewContext(window, "CreateSharedContext");
  if (context) Current = context;  // as SDL does: the new context becomes current
  return context;
}

void FakePlatform::DeleteContext(GLContextHandle context) {
  Record("DeleteContext " + Name(context));
  Contexts.erase(context);
  // Deleting the current context leaves no context current.
  if (Current == context) Current = nullptr;
}

bool FakePlatform::MakeCurrent(WindowHandle window, GLContextHandle context) {
  Record("MakeCurrent " + Name(window) + " " + Name(context));
  // A null context is a release, scripted as "ReleaseCurrent", and it skips the handle checks.
  if (ShouldFail(context ? "MakeCurrent" : "ReleaseCurrent")) return false;
  if (context && (!Contexts.count(context) || !Windows.count(window))) {
    Error = NoSuchHandle;
    return false;
  }
  Current = context;
  return true;
}

void FakePlatform::Swap(WindowHandle window) { Record("Swap " + Name(window)); }

bool FakePlatform::DisplayModeAt(int index, DisplayMode& mode) {
  Record("DisplayModeAt " + std::to_string(index));
  // Any index outside Modes answers false and leaves mode untouched.
  if (index < 0 || index >= static_cast<int>(Modes.size())) return false;
  mode = Modes[static_cast<size_t>(index)];
  return true;
}

bool FakePlatform::SwitchDisplayMode(WindowHandle window, const DisplayMode& mode) {
  Record("SwitchDisplayMode " + Name(window) + " " + std::to_string(mode.Width) + "x" + std::to_string(mode.Height) +
         "x" + std::to_string(mode.BitsPerPixel) + "@" + std::to_string(mode.RefreshRate));
  return !ShouldFail("SwitchDisplayMode");
}

void FakePlatform::RestoreDisplayMode() { Record("RestoreDisplayMode"); }

void FakePlatform::ShowCursor(bool show) { Record(std::string("ShowCursor ") + (show ? "1" : "0")); }

bool FakePlatform::PollEvent(Event& event) {
  if (Queue.empty()) return false;
  event = Queue.front();
  // Events come out first in, first out, and polling is not logged.
  Queue.pop_front();
  return true;
}

void FakePlatform::MessageBox(const char* text, const char* caption, MessageKind kind) {
  Record(std::string("MessageBox ") + (kind == MessageKind::Warning ? "[warning] " : "[error] ") + caption + ": " +
         text);
}

int FakePlatform::LastError() { return Error; }

void* FakePlatform::GetProcAddress(const char* name) {
  Record(std::string("GetProcAddress ") + name);
  if (RefusedProcs.count(name)) return nullptr;
  // Refused names answer null; every other name answers the same address.
  return &ProcSlot;  // never called: tests on the fake draw nothing
}

const char* FakePlatform::GlExtensions() {
  Record("GlExtensions");
  // With HasGlExtensions false, the answer is a null string.
  return HasGlExtensions ? GlExtensionString.c_str() : nullptr;
}

bool FakePlatform::MultisampleFormatsOffered() {
  Record("MultisampleFormatsOffered");
  return OffersMultisample;
}

// Time moves only through Sleep, so anything following this clock stands still unless code sleeps.
uint32_t FakePlatform::Ticks() { return Clock; }

void FakePlatform::Sleep(uint32_t milliseconds) {
  Record("Sleep " + std::to_string(milliseconds));
  // Time advances by exactly the amount slept.
  Clock += milliseconds;
}
