// FakePlatform: in-memory window system with a call log and scripted failures.
#include "platform/FakePlatform.h"

#include <cstdio>

namespace {

// Uppercase hex with a 0x prefix, so 255 gives "0xFF"; the longest 32-bit value needs 11 of the 16
// bytes.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

FakePlatform::FakePlatform() {
  // 16-bit modes first, then two 1024-wide 32-bit modes, 75 Hz before 60 Hz.
  Modes = {{640, 480, 16, 60}, {1024, 768, 16, 60}, {1024, 768, 32, 75}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}};
  // The GL string lists GL_ARB_framebuffer_object and GL_ARB_transpose_matrix but no
  // GL_EXT_blend_func_separate, so HasGlExtension finds the first two and not the third.
  WindowSystemExtensionString = "GLX_ARB_create_context GLX_ARB_multisample GLX_EXT_visual_info";
  GlExtensionString =
      "GL_ARB_multisample GL_ARB_framebuffer_object GL_ARB_texture_non_power_of_two GL_ARB_transpose_matrix";
}

// A second call for the same operation replaces the earlier script and restarts its count of
// successes.
void FakePlatform::Fail(const std::string& operation, int errorCode, int successesFirst) {
  Failures[operation] = Failure{errorCode, successesFirst};
}

void FakePlatform::RefuseProc(const std::string& name) { RefusedProcs.insert(name); }

void FakePlatform::QueueMessage(const Message& message) { Queue.push_back(message); }

void FakePlatform::QueueKey(int key, bool repeat) {
  Message message;
  message.Type = Message::Kind::KeyDown;
  message.Key = key;
  message.Repeat = repeat;
  Queue.push_back(message);
}

// An empty prefix returns every call; a line shorter than the prefix never matches; "Create"
// matches both CreateWindow and CreateContext lines.
std::vector<std::string> FakePlatform::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : Calls) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

size_t FakePlatform::CountCalls(const std::string& prefix) const { return CallsStartingWith(prefix).size(); }

// Maps a handle to its slot array and a 1-based index, so &WindowSlots[0] is "window1"; addresses
// outside the three arrays, such as the proc slot, are "unknown".
std::string FakePlatform::Name(const void* handle) const {
  const char* p = static_cast<const char*>(handle);
  if (!p) return "null";
  if (p >= WindowSlots && p < WindowSlots + HandleSlots) return "window" + std::to_string(p - WindowSlots + 1);
  if (p >= DcSlots && p < DcSlots + HandleSlots) return "dc" + std::to_string(p - DcSlots + 1);
  if (p >= ContextSlots && p < ContextSlots + HandleSlots) return "context" + std::to_string(p - ContextSlots + 1);
  return "unknown";
}

// Fail("GetDC", 5, 2) lets calls 1 and 2 succeed, then call 3 and every later call fail with Error
// 5; a success leaves Error as it was.
bool FakePlatform::ShouldFail(const std::string& operation) {
  auto found = Failures.find(operation);
  if (found == Failures.end()) return false;
  if (found->second.SuccessesLeft > 0) {
    --found->second.SuccessesLeft;
    return false;
  }
  Error = found->second.ErrorCode;
  return true;
}

// Slots wrap modulo 64, so the 65th window gets the same address, and the same name, as the first.
void* FakePlatform::NewHandle(char (&slots)[HandleSlots], int& next) {
  void* handle = &slots[next % HandleSlots];
  ++next;
  return handle;
}

bool FakePlatform::RegisterWindowClass(const char* className, void*) {
  Record(std::string("RegisterWindowClass ") + className);
  return !ShouldFail("RegisterWindowClass");
}

void FakePlatform::UnregisterWindowClass(const char* className, void*) {
  Record(std::string("UnregisterWindowClass ") + className);
}

// The frame is added only when every bit of StyleCaption is set; client {0, 0, 640, 480} with the
// default frame becomes {-3, -22, 643, 483}.
Rect FakePlatform::AdjustWindowRect(const Rect& client, uint32_t style) {
  Record("AdjustWindowRect " + std::to_string(client.Left) + " " + std::to_string(client.Top) + " " +
         std::to_string(client.Right) + " " + std::to_string(client.Bottom) + " style=" + Hex(style));
  Rect outer = client;
  if ((style & StyleCaption) == StyleCaption) {
    outer.Left -= CaptionFrame.Left;
    outer.Top -= CaptionFrame.Top;
    outer.Right += CaptionFrame.Right;
    outer.Bottom += CaptionFrame.Bottom;
  }
  return outer;
}

void FakePlatform::DesktopSize(int& width, int& height) {
  Record("DesktopSize");
  width = DesktopWidth;
  height = DesktopHeight;
}

// The call is recorded before the scripted failure, so failed attempts still appear in Calls.
WindowHandle FakePlatform::CreateWindow(const char* className, const char* title, uint32_t style, int x, int y,
                                        int width, int height, WindowHandle parent, void*) {
  std::string line = std::string("CreateWindow ") + className + " " + title + " style=" + Hex(style) +
                     " x=" + std::to_string(x) + " y=" + std::to_string(y) + " w=" + std::to_string(width) +
                     " h=" + std::to_string(height);
  if (parent) line += " parent";
  Record(line);
  if (ShouldFail("CreateWindow")) return nullptr;
  void* window = NewHandle(WindowSlots, NextWindow);
  Windows.insert(window);
  // The client area is what remains inside the captioned frame.
  Rect client{0, 0, width, height};
  // Width and height are the outer size: 646 by 505 leaves a client area of 640 by 480 after the
  // 3+3 and 22+3 frame.
  if ((style & StyleCaption) == StyleCaption) {
    client.Right -= CaptionFrame.Left + CaptionFrame.Right;
    client.Bottom -= CaptionFrame.Top + CaptionFrame.Bottom;
  }
  ClientRects[window] = client;
  return window;
}

// The client rectangle stays in ClientRects; ClientRect refuses the window because it is no longer
// in Windows.
void FakePlatform::DestroyWindow(WindowHandle window) {
  Record("DestroyWindow " + Name(window));
  Windows.erase(window);
}

void FakePlatform::ShowWindow(WindowHandle window) { Record("ShowWindow " + Name(window)); }

bool FakePlatform::ClientRect(WindowHandle window, Rect& rect) {
  Record("ClientRect " + Name(window));
  auto found = ClientRects.find(window);
  if (found == ClientRects.end() || !Windows.count(window)) return false;
  rect = found->second;
  return true;
}

void FakePlatform::SetWindowText(WindowHandle window, const char* text) {
  Record("SetWindowText " + Name(window) + " " + text);
}

// The window is not checked for being live; each call hands out a new device-context slot.
DeviceContext FakePlatform::GetDC(WindowHandle window) {
  Record("GetDC " + Name(window));
  if (ShouldFail("GetDC")) return nullptr;
  return NewHandle(DcSlots, NextDc);
}

void FakePlatform::ReleaseDC(WindowHandle window, DeviceContext dc) {
  Record("ReleaseDC " + Name(window) + " " + Name(dc));
}

int FakePlatform::ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& d) {
  Record("ChoosePixelFormat " + Name(dc) + " size=" + std::to_string(d.Size) + " version=" + std::to_string(d.Version) +
         " flags=" + Hex(d.Flags) + " type=" + std::to_string(d.PixelType) + " color=" + std::to_string(d.ColorBits) +
         " alpha=" + std::to_string(d.AlphaBits) + " depth=" + std::to_string(d.DepthBits) +
         " stencil=" + std::to_string(d.StencilBits) + " layer=" + std::to_string(d.LayerType));
  if (ShouldFail("ChoosePixelFormat")) return 0;
  return StandardFormat;
}

bool FakePlatform::SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor&) {
  Record("SetPixelFormat " + Name(dc) + " " + std::to_string(format));
  return !ShouldFail("SetPixelFormat");
}

bool FakePlatform::ChooseMultisampleFormat(DeviceContext dc, const MultisampleRequest& r, int& format) {
  Record("ChooseMultisampleFormat " + Name(dc) + " color=" + std::to_string(r.ColorBits) +
         " alpha=" + std::to_string(r.AlphaBits) + " depth=" + std::to_string(r.DepthBits) +
         " stencil=" + std::to_string(r.StencilBits) + " samples=" + std::to_string(r.Samples) +
         " double=" + std::to_string(r.DoubleBuffer ? 1 : 0));
  if (ShouldFail("ChooseMultisampleFormat")) return false;
  format = MultisampleFormat;
  return true;
}

GLContextHandle FakePlatform::CreateContext(DeviceContext dc) {
  Record("CreateContext " + Name(dc));
  if (ShouldFail("CreateContext")) return nullptr;
  void* context = NewHandle(ContextSlots, NextContext);
  Contexts.insert(context);
  return context;
}

// The shared context is named in the log from Current before the new context replaces it.
GLContextHandle FakePlatform::CreateSharedContext(DeviceContext dc) {
  Record("CreateSharedContext " + Name(dc) + " sharing " + Name(Current));
  if (ShouldFail("CreateSharedContext")) return nullptr;
  void* context = NewHandle(ContextSlots, NextContext);
  Contexts.insert(context);
  Current = context;  // as SDL does: the new context becomes current
  return context;
}

// Deleting the current context also clears Current, so CurrentContext reports null afterwards.
void FakePlatform::DeleteContext(GLContextHandle context) {
  Record("DeleteContext " + Name(context));
  Contexts.erase(context);
  if (Current == context) Current = nullptr;
}

bool FakePlatform::MakeCurrent(DeviceContext dc, GLContextHandle context) {
  Record("MakeCurrent " + Name(dc) + " " + Name(context));
  // A null context is scripted as "ReleaseCurrent", so releasing and binding can fail separately.
  if (ShouldFail(context ? "MakeCurrent" : "ReleaseCurrent")) return false;
  // An unknown or deleted context fails with 2000 and leaves Current unchanged.
  if (context && !Contexts.count(context)) {
    Error = 2000;  // no such context
    return false;
  }
  Current = context;
  return true;
}

void FakePlatform::SwapBuffers(DeviceContext dc) { Record("SwapBuffers " + Name(dc)); }

bool FakePlatform::EnumDisplayMode(int index, DisplayMode& mode) {
  Record("EnumDisplayMode " + std::to_string(index));
  // Answers false from index Modes.size() on, which ends a caller's enumeration loop.
  if (index < 0 || index >= static_cast<int>(Modes.size())) return false;
  mode = Modes[static_cast<size_t>(index)];
  return true;
}

int FakePlatform::ChangeDisplayMode(WindowHandle window, const DisplayMode& mode) {
  Record("ChangeDisplayMode " + Name(window) + " " + std::to_string(mode.Width) + "x" + std::to_string(mode.Height) +
         "x" + std::to_string(mode.BitsPerPixel) + "@" + std::to_string(mode.RefreshRate));
  // A scripted failure returns its error code, success returns 0.
  if (ShouldFail("ChangeDisplayMode")) return Error;
  return 0;
}

void FakePlatform::RestoreDisplayMode() { Record("RestoreDisplayMode"); }

void FakePlatform::ShowCursor(bool show) { Record(std::string("ShowCursor ") + (show ? "1" : "0")); }

// The message stays queued; a pending quit takes precedence over the queue and is reported again
// by every call.
bool FakePlatform::PeekMessage(Message& message) {
  if (QuitPending) {
    message = Message{};
    message.Type = Message::Kind::Quit;
    return true;
  }
  if (Queue.empty()) return false;
  message = Queue.front();
  return true;
}

// An empty queue gives a default message and true at once instead of waiting; after a quit it
// answers false with a Quit message.
bool FakePlatform::GetMessage(Message& message) {
  if (QuitPending) {
    message = Message{};
    message.Type = Message::Kind::Quit;
    return false;
  }
  if (Queue.empty()) {
    message = Message{};
    return true;
  }
  message = Queue.front();
  Queue.pop_front();
  return true;
}

// Once set, QuitPending is never cleared; the exit code is only logged.
void FakePlatform::PostQuitMessage(int exitCode) {
  Record("PostQuitMessage " + std::to_string(exitCode));
  QuitPending = true;
}

void FakePlatform::MessageBox(const char* text, const char* caption, uint32_t style) {
  Record(std::string("MessageBox ") + caption + "/" + Hex(style) + " " + text);
}

int FakePlatform::LastError() { return Error; }

// Every name that is not refused gets the same address.
void* FakePlatform::GetProcAddress(const char* name) {
  Record(std::string("GetProcAddress ") + name);
  if (RefusedProcs.count(name)) return nullptr;
  return &ProcSlot;  // never called: tests on the fake draw nothing
}

// With HasWindowSystemExtensions false this answers null, which makes WindowSystemHasExtension
// search the GL list instead.
const char* FakePlatform::WindowSystemExtensions() {
  Record("WindowSystemExtensions");
  return HasWindowSystemExtensions ? WindowSystemExtensionString.c_str() : nullptr;
}

const char* FakePlatform::GlExtensions() {
  Record("GlExtensions");
  return HasGlExtensions ? GlExtensionString.c_str() : nullptr;
}

// This call, like Ticks and LastError, leaves nothing in Calls.
const char* FakePlatform::MultisampleExtensionName() { return MultisampleName; }

// The clock advances only through Sleep, so time in a test is fully determined by the calls made.
uint32_t FakePlatform::Ticks() { return Clock; }

void FakePlatform::Sleep(uint32_t milliseconds) {
  Record("Sleep " + std::to_string(milliseconds));
  Clock += milliseconds;
}
