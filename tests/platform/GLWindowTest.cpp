// GLWindow logic on the scripted platform: style and placement, display-mode
// search, every failure path with its message boxes, live-window counting,
// multisample re-creation and the message pump.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Extensions.h"
#include "platform/FakePlatform.h"
#include "platform/GLWindow.h"

namespace {

using Lines = std::vector<std::string>;

// The call log without the extension loader's queries.
Lines WindowCalls(const FakePlatform& fake) {
  Lines lines;
  for (const std::string& line : fake.Calls) {
    if (line.rfind("GetProcAddress", 0) == 0 || line == "WindowSystemExtensions" || line == "GlExtensions") continue;
    lines.push_back(line);
  }
  return lines;
}

class GLWindowTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(GLWindow::LiveWindowCount(), 0) << "a test left a window counted"; }
  FakePlatform Fake;
};

TEST_F(GLWindowTest, WindowedBuildCallsInOrderAndClosesEverything) {
  GLWindow window(Fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
  EXPECT_EQ(GLWindow::LiveWindowCount(), 1);
  EXPECT_EQ(Fake.CurrentContext(), nullptr) << "no context is current after Create";
  window.Close();

  Lines expected = {
      "RegisterWindowClass VRX_OpenGL",
      "AdjustWindowRect 0 0 1024 768 style=0x80C80000",
      "DesktopSize",
      "CreateWindow VRX_OpenGL NOCTURNE style=0x80C80000 x=125 y=115 w=1030 h=793",
      "GetDC window1",
      "ChoosePixelFormat dc1 size=40 version=1 flags=0x202D type=0 color=32 alpha=8 depth=24 stencil=0 layer=0",
      "SetPixelFormat dc1 7",
      "CreateContext dc1",
      "MakeCurrent dc1 context1",
      "MakeCurrent null null",
      "ClientRect window1",
      // Close: no display-mode restore and no cursor in the windowed build.
      "MakeCurrent null null",
      "DeleteContext context1",
      "ReleaseDC window1 dc1",
      "DestroyWindow window1",
      "UnregisterWindowClass VRX_OpenGL",
  };
  EXPECT_EQ(WindowCalls(Fake), expected);
  EXPECT_EQ(Fake.LiveWindows(), 0u);
  EXPECT_EQ(Fake.LiveContexts(), 0u);
}

struct PlacementCase {
  const char* Name;
  int DesktopWidth;
  int DesktopHeight;
  bool Fullscreen;
  bool WithParent;
  const char* CreateLine;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.Name; }

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, StyleRectangleAndPosition) {
  const PlacementCase& c = GetParam();
  FakePlatform fake;
  fake.DesktopWidth = c.DesktopWidth;
  fake.DesktopHeight = c.DesktopHeight;
  fake.Modes.clear();  // no display-mode switch here
  GLWindow window(fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 40, 30, 1024, 768, 0, c.Fullscreen));
  Lines creates = fake.CallsStartingWith("CreateWindow");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0], c.CreateLine);
  // The client area is exactly the requested size whatever frame the style has.
  EXPECT_EQ(window.Width(), 1024);
  EXPECT_EQ(window.Height(), 768);
  window.Close();
}

// Frame of a captioned window on the fake: 3 left, 22 top, 3 right, 3 bottom.
INSTANTIATE_TEST_SUITE_P(
    Windows, PlacementTest,
    testing::Values(
        // (1280 - 3 - 1027) >> 1 = 125, (1024 - 22 - 771) >> 1 = 115
        PlacementCase{"Windowed", 1280, 1024, false, false,
                      "CreateWindow VRX_OpenGL NOCTURNE style=0x80C80000 x=125 y=115 w=1030 h=793"},
        // (800 - 1030) >> 1 = -115, (600 - 793) >> 1 = -97: negative, rounded down
        PlacementCase{"DesktopSmallerThanWindow", 800, 600, false, false,
                      "CreateWindow VRX_OpenGL NOCTURNE style=0x80C80000 x=-115 y=-97 w=1030 h=793"},
        PlacementCase{"Fullscreen", 1280, 1024, true, false,
                      "CreateWindow VRX_OpenGL NOCTURNE style=0x80000000 x=0 y=0 w=1024 h=768"}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.Name); });

struct ModeCase {
  const char* Name;
  std::vector<DisplayMode> Modes;
  bool Refuse;
  const char* ChangeLine;  // null: no switch
  bool FullscreenAfter;
  Lines Boxes;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.Name; }

class DisplayModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(DisplayModeTest, SearchSwitchAndRestore) {
  const ModeCase& c = GetParam();
  FakePlatform fake;
  fake.Modes = c.Modes;
  if (c.Refuse) fake.Fail("ChangeDisplayMode", -2);
  GLWindow window(fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, true));
  Lines changes = fake.CallsStartingWith("ChangeDisplayMode");
  if (c.ChangeLine) {
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], c.ChangeLine);
  } else {
    EXPECT_TRUE(changes.empty());
  }
  EXPECT_EQ(window.IsFullscreen(), c.FullscreenAfter);
  EXPECT_EQ(fake.CallsStartingWith("MessageBox"), c.Boxes);

  window.Close();
  // The desktop mode is restored (and the cursor shown) exactly when the flag stayed set.
  EXPECT_EQ(fake.CountCalls("RestoreDisplayMode"), c.FullscreenAfter ? 1u : 0u);
  EXPECT_EQ(fake.CountCalls("ShowCursor 1"), c.FullscreenAfter ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fullscreen, DisplayModeTest,
    testing::Values(
        // The first 1024-wide 32-bit mode wins with its own height and rate.
        ModeCase{"FirstMatchingMode",
                 {{1024, 768, 16, 60}, {1024, 600, 32, 85}, {1024, 768, 32, 60}},
                 false,
                 "ChangeDisplayMode window1 1024x600x32@85",
                 true,
                 {}},
        ModeCase{"NotSixtyHertz", {{800, 600, 32, 60}, {1024, 768, 32, 75}}, false,
                 "ChangeDisplayMode window1 1024x768x32@75", true, {}},
        // No mode: nothing switched, nothing shown, flag kept.
        ModeCase{"NoMatchingMode", {{1024, 768, 16, 60}, {1280, 1024, 32, 60}}, false, nullptr, true, {}},
        ModeCase{"SwitchRefused",
                 {{1024, 768, 32, 60}},
                 true,
                 "ChangeDisplayMode window1 1024x768x32@60",
                 false,
                 {"MessageBox Warning/0x30 No Fullscreen support"}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.Name); });

struct FailureCase {
  const char* Operation;
  int Code;
  bool CreateResult;
  Lines Boxes;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Operation; }

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, MessageBoxesInOrderAndNothingLeftOver) {
  const FailureCase& c = GetParam();
  FakePlatform fake;
  fake.Fail(c.Operation, c.Code);
  GLWindow window(fake);
  EXPECT_EQ(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false), c.CreateResult);
  EXPECT_EQ(fake.CallsStartingWith("MessageBox"), c.Boxes);

  // The owner closes the window whatever Create returned (as KillOpenGL does),
  // and may close twice: the count must not go below zero.
  window.Close();
  window.Close();
  EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
  EXPECT_EQ(fake.LiveWindows(), 0u);
  EXPECT_EQ(fake.LiveContexts(), 0u);
  EXPECT_EQ(fake.CountCalls("RegisterWindowClass") - (std::string(c.Operation) == "RegisterWindowClass" ? 1 : 0),
            fake.CountCalls("UnregisterWindowClass"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailureTest,
    testing::Values(
        // A failed registration is reported and creation goes on.
        FailureCase{"RegisterWindowClass", 1, true, {"MessageBox error/0x0 fucked up"}},
        FailureCase{"CreateWindow",
                    1400,
                    false,
                    {"MessageBox error/0x0 CreateWindow failed with 1400", "MessageBox error/0x0 createwindow failed"}},
        FailureCase{"GetDC", 6, false,
                    {"MessageBox error/0x0 GetDC failed with 6", "MessageBox error/0x0 createwindow failed"}},
        FailureCase{"ChoosePixelFormat",
                    2000,
                    false,
                    {"MessageBox error/0x0 ChoosePixelFormat failed with 2000",
                     "MessageBox error/0x0 createwindow failed"}},
        FailureCase{"SetPixelFormat",
                    2001,
                    false,
                    {"MessageBox error/0x0 SetPixelFormat failed with 2001", "MessageBox error/0x0 createwindow failed"}},
        FailureCase{"CreateContext",
                    2002,
                    false,
                    {"MessageBox error/0x0 wglCreateContext failed with 2002",
                     "MessageBox error/0x0 createwindow failed"}},
        FailureCase{"MakeCurrent",
                    2003,
                    false,
                    {"MessageBox error/0x0 wglMakeCurrent failed with 2003", "MessageBox error/0x0 createwindow failed"}},
        // The window stays for the caller's Close.
        FailureCase{"ReleaseCurrent", 5, false, {"MessageBox error/0x0 deactivate failed"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Operation); });

TEST_F(GLWindowTest, FailedStepStopsLaterSteps) {
  Fake.Fail("GetDC", 6);
  GLWindow window(Fake);
  EXPECT_FALSE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
  EXPECT_EQ(Fake.CountCalls("ChoosePixelFormat"), 0u);
  EXPECT_EQ(Fake.CountCalls("CreateContext"), 0u);
  EXPECT_EQ(Fake.CountCalls("DestroyWindow window1"), 1u);
  window.Close();
}

TEST_F(GLWindowTest, MissingExtensionFailsTheStartAndAllowsAFreshOne) {
  Fake.GlExtensionString = "GL_ARB_multisample GL_ARB_framebuffer_object";
  GLWindow window(Fake);
  EXPECT_FALSE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
  EXPECT_EQ(Fake.CallsStartingWith("MessageBox"), Lines{"MessageBox error/0x0 No GL_ARB_transpose_matrix"});
  window.Close();
  EXPECT_EQ(Fake.LiveWindows(), 0u);

  // With the count back at zero, the next window registers and loads again.
  Fake.GlExtensionString += " GL_ARB_transpose_matrix";
  Fake.Calls.clear();
  GLWindow second(Fake);
  EXPECT_TRUE(second.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
  EXPECT_EQ(Fake.CountCalls("RegisterWindowClass"), 1u);
  EXPECT_GT(Fake.CountCalls("GlExtensions"), 0u);
  second.Close();
}

TEST_F(GLWindowTest, SecondWindowSharesClassAndExtensions) {
  GLWindow first(Fake);
  ASSERT_TRUE(first.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
  size_t extensionQueries = Fake.CountCalls("GlExtensions");
  GLWindow second(Fake);
  ASSERT_TRUE(second.Create("SECOND", 0, 0, 640, 480, 0, false));
  EXPECT_EQ(GLWindow::LiveWindowCount(), 2);
  EXPECT_EQ(Fake.CountCalls("RegisterWindowClass"), 1u);
  EXPECT_EQ(Fake.CountCalls("GlExtensions"), extensionQueries) << "extensions are loaded once";

  first.Close();
  EXPECT_EQ(Fake.CountCalls("UnregisterWindowClass"), 0u) << "the class lives while a window does";
  first.Close();  // a repeated Close must not count the second window out
  EXPECT_EQ(GLWindow::LiveWindowCount(), 1);
  second.Close();
  EXPECT_EQ(Fake.CountCalls("UnregisterWindowClass"), 1u);
}

TEST_F(GLWindowTest, SamplesZeroNeverRecreates) {
  ext::MultisampleFormats = true;
  GLWindow window(Fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
  EXPECT_EQ(Fake.CountCalls("ChooseMultisampleFormat"), 0u);
  EXPECT_EQ(Fake.CountCalls("CreateWindow"), 1u);
  EXPECT_EQ(window.PixelFormat(), FakePlatform::StandardFormat);
  window.Close();
}

TEST_F(GLWindowTest, MultisampleRecreatesWindowWithItsFormat) {
  GLWindow window(Fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 1024, 768, 4, false));
  EXPECT_EQ(Fake.CallsStartingWith("ChooseMultisampleFormat"),
            Lines{"ChooseMultisampleFormat dc1 color=32 alpha=8 depth=24 stencil=0 samples=4 double=1"});
  EXPECT_EQ(Fake.CountCalls("CreateWindow"), 2u);
  EXPECT_EQ(Fake.CountCalls("ChoosePixelFormat"), 1u) << "the second opening keeps the chosen format";
  EXPECT_EQ(Fake.CountCalls("SetPixelFormat dc2 9"), 1u);
  EXPECT_EQ(Fake.CountCalls("DestroyWindow window1"), 1u);
  EXPECT_EQ(window.PixelFormat(), FakePlatform::MultisampleFormat);
  EXPECT_EQ(window.Samples(), 4);
  EXPECT_EQ(GLWindow::LiveWindowCount(), 1);
  window.Close();
}

TEST_F(GLWindowTest, MultisampleFormatNotFoundKeepsFirstWindow) {
  Fake.Fail("ChooseMultisampleFormat", 0);
  GLWindow window(Fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 1024, 768, 4, false));
  EXPECT_EQ(Fake.CountCalls("CreateWindow"), 1u);
  EXPECT_EQ(window.PixelFormat(), FakePlatform::StandardFormat);
  window.Close();
}

TEST_F(GLWindowTest, MultisampleReopeningFailureShowsErrorNumber) {
  Fake.Fail("CreateWindow", 87, 1);
  GLWindow window(Fake);
  EXPECT_FALSE(window.Create("NOCTURNE", 0, 0, 1024, 768, 4, false));
  EXPECT_EQ(Fake.CallsStartingWith("MessageBox"),
            (Lines{"MessageBox error/0x0 CreateWindow failed with 87", "MessageBox error/0x0 87"}));
  window.Close();
  EXPECT_EQ(Fake.LiveWindows(), 0u);
}

// --- Message pump ---

Message Of(Message::Kind kind) {
  Message message;
  message.Type = kind;
  return message;
}

TEST_F(GLWindowTest, PumpWithEmptyQueueReturnsTrue) {
  GLWindow window(Fake);
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_EQ(Fake.CountCalls("PostQuitMessage"), 0u);
}

struct PumpCase {
  const char* Name;
  std::vector<Message> Queue;
  bool Result;
};

void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.Name; }

class PumpTest : public testing::TestWithParam<PumpCase> {};

TEST_P(PumpTest, QuitRequestsStayPending) {
  const PumpCase& c = GetParam();
  FakePlatform fake;
  for (const Message& message : c.Queue) fake.QueueMessage(message);
  GLWindow window(fake);
  EXPECT_EQ(window.PumpMessages(), c.Result);
  if (c.Result) {
    EXPECT_EQ(fake.PendingMessages(), 0u) << "every message is handled in one pump";
    EXPECT_EQ(fake.CountCalls("PostQuitMessage"), 0u);
  } else {
    // Pending quit: false on every later call, even with new input queued.
    fake.QueueKey('A');
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_EQ(fake.CountCalls("PostQuitMessage 0"), 1u);
  }
}

Message Key(int key, bool repeat = false) {
  Message message = Of(Message::Kind::KeyDown);
  message.Key = key;
  message.Repeat = repeat;
  return message;
}

INSTANTIATE_TEST_SUITE_P(
    Queues, PumpTest,
    testing::Values(PumpCase{"CloseRequest", {Of(Message::Kind::Close)}, false},
                    PumpCase{"Escape", {Key(KeyEscape)}, false},
                    PumpCase{"EscapeRepeat", {Key(KeyEscape, true)}, false},
                    PumpCase{"OtherKeysThenEscape", {Key('A'), Key(' '), Key(KeyEscape)}, false},
                    PumpCase{"OtherKeys", {Key('A'), Key(0x1C), Key(0x40000029)}, true},
                    PumpCase{"OtherMessages", {Of(Message::Kind::Other), Of(Message::Kind::SetCursor)}, true}),
    [](const testing::TestParamInfo<PumpCase>& info) { return std::string(info.param.Name); });

TEST_F(GLWindowTest, CursorHiddenOverWindow) {
  Fake.QueueMessage(Of(Message::Kind::SetCursor));
  Fake.QueueMessage(Of(Message::Kind::SetCursor));
  GLWindow window(Fake);
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_EQ(Fake.CallsStartingWith("ShowCursor"), (Lines{"ShowCursor 0", "ShowCursor 0"}));
}

}  // namespace
