// GLWindow logic on the scripted platform: placement, display-mode search,
// every failure path with its message boxes, live-window counting,
// multisample re-creation and the event pump with its key forwarding.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Extensions.h"
#include "platform/GLWindow.h"
#include "support/FakePlatform.h"

namespace {

using Lines = std::vector<std::string>;

// The call log without the extension loader's queries.
Lines WindowCalls(const FakePlatform& fake) { return fake.CallsWithoutExtensionQueries(); }

class GLWindowTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(GLWindow::LiveWindowCount(), 0) << "a test left a window counted"; }
  FakePlatform Fake;
};

TEST_F(GLWindowTest, WindowedBuildCallsInOrderAndClosesEverything) {
  GLWindow window(Fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 1024, 768, 0, false));
  EXPECT_EQ(GLWindow::LiveWindowCount(), 1);
  EXPECT_EQ(Fake.CurrentContext(), nullptr) << "no context is current after Create";
  window.Close();

  Lines expected = {
      "StartVideo",
      "DesktopSize",
      "CreateWindow NOCTURNE x=128 y=128 w=1024 h=768 decorated samples=0",
      "CreateContext window1",
      "MakeCurrent window1 context1",
      "MakeCurrent null null",
      "DrawableSize window1",
      // Close: no display-mode restore and no cursor in the windowed build.
      "MakeCurrent null null",
      "DeleteContext context1",
      "DestroyWindow window1",
      "StopVideo",
  };
  EXPECT_EQ(WindowCalls(Fake), expected);
  EXPECT_EQ(Fake.LiveWindows(), 0u);
  EXPECT_EQ(Fake.LiveContexts(), 0u);
  EXPECT_FALSE(Fake.VideoRunning());
}

struct PlacementCase {
  const char* Name;
  int DesktopWidth;
  int DesktopHeight;
  int DrawableScale;
  bool Fullscreen;
  const char* CreateLine;
  int Width;  // what the window reports: its drawable
  int Height;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.Name; }

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PositionFrameAndDrawableSize) {
  const PlacementCase& c = GetParam();
  FakePlatform fake;
  fake.DesktopWidth = c.DesktopWidth;
  fake.DesktopHeight = c.DesktopHeight;
  fake.DrawableScale = c.DrawableScale;
  fake.Modes.clear();  // no display-mode switch here
  GLWindow window(fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 1024, 768, 0, c.Fullscreen));
  EXPECT_EQ(fake.CallsStartingWith("CreateWindow"), Lines{c.CreateLine});
  EXPECT_EQ(window.Width(), c.Width);
  EXPECT_EQ(window.Height(), c.Height);
  window.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlacementTest,
    testing::Values(
        // Centred: (1280 - 1024) >> 1 = 128, (1024 - 768) >> 1 = 128; the
        // window manager's frame lies outside the requested size.
        PlacementCase{"Windowed", 1280, 1024, 1, false,
                      "CreateWindow NOCTURNE x=128 y=128 w=1024 h=768 decorated samples=0", 1024, 768},
        // (801 - 1024) >> 1 = -112, (601 - 768) >> 1 = -84: rounded down, not towards zero.
        PlacementCase{"DesktopSmallerThanWindow", 801, 601, 1, false,
                      "CreateWindow NOCTURNE x=-112 y=-84 w=1024 h=768 decorated samples=0", 1024, 768},
        PlacementCase{"Fullscreen", 1280, 1024, 1, true,
                      "CreateWindow NOCTURNE x=0 y=0 w=1024 h=768 borderless samples=0", 1024, 768},
        // The window draws into its drawable, whatever density the display has.
        PlacementCase{"HighDensityDisplay", 2560, 2048, 2, false,
                      "CreateWindow NOCTURNE x=768 y=640 w=1024 h=768 decorated samples=0", 2048, 1536}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.Name); });

struct ModeCase {
  const char* Name;
  std::vector<DisplayMode> Modes;
  bool Refuse;
  const char* SwitchLine;  // null: no switch
  bool FullscreenAfter;
  Lines Boxes;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.Name; }

class DisplayModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(DisplayModeTest, SearchSwitchAndRestore) {
  const ModeCase& c = GetParam();
  FakePlatform fake;
  fake.Modes = c.Modes;
  if (c.Refuse) fake.Fail("SwitchDisplayMode", 8);
  GLWindow window(fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 1024, 768, 0, true));
  Lines switches = fake.CallsStartingWith("SwitchDisplayMode");
  if (c.SwitchLine) {
    EXPECT_EQ(switches, Lines{c.SwitchLine});
  } else {
    EXPECT_TRUE(switches.empty());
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
                 "SwitchDisplayMode window1 1024x600x32@85",
                 true,
                 {}},
        ModeCase{"NotSixtyHertz", {{800, 600, 32, 60}, {1024, 768, 32, 75}}, false,
                 "SwitchDisplayMode window1 1024x768x32@75", true, {}},
        // No mode: nothing switched, nothing shown, flag kept.
        ModeCase{"NoMatchingMode", {{1024, 768, 16, 60}, {1280, 1024, 32, 60}}, false, nullptr, true, {}},
        ModeCase{"SwitchRefused",
                 {{1024, 768, 32, 60}},
                 true,
                 "SwitchDisplayMode window1 1024x768x32@60",
                 false,
                 {"MessageBox [warning] Warning: No Fullscreen support"}}),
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
  EXPECT_EQ(window.Create("NOCTURNE", 1024, 768, 0, false), c.CreateResult);
  EXPECT_EQ(fake.CallsStartingWith("MessageBox"), c.Boxes);

  // The owner closes the window whatever Create returned (as KillOpenGL does),
  // and may close twice: the count must not go below zero.
  window.Close();
  window.Close();
  EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
  EXPECT_EQ(fake.LiveWindows(), 0u);
  EXPECT_EQ(fake.LiveContexts(), 0u);
  EXPECT_FALSE(fake.VideoRunning());
  EXPECT_EQ(fake.CountCalls("StartVideo") - (std::string(c.Operation) == "StartVideo" ? 1 : 0),
            fake.CountCalls("StopVideo"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailureTest,
    testing::Values(
        // No display: the start is reported, and the window step fails on its own.
        FailureCase{"StartVideo",
                    1,
                    false,
                    {"MessageBox [error] error: fucked up",
                     "MessageBox [error] error: CreateWindow failed with 3000",
                     "MessageBox [error] error: createwindow failed"}},
        FailureCase{"CreateWindow",
                    2,
                    false,
                    {"MessageBox [error] error: CreateWindow failed with 2",
                     "MessageBox [error] error: createwindow failed"}},
        FailureCase{"CreateContext",
                    6,
                    false,
                    {"MessageBox [error] error: wglCreateContext failed with 6",
                     "MessageBox [error] error: createwindow failed"}},
        FailureCase{"MakeCurrent",
                    7,
                    false,
                    {"MessageBox [error] error: wglMakeCurrent failed with 7",
                     "MessageBox [error] error: createwindow failed"}},
        // The window stays for the caller's Close.
        FailureCase{"ReleaseCurrent", 7, false, {"MessageBox [error] error: deactivate failed"}},
        // Without a drawable size the requested one stands; nothing is shown.
        FailureCase{"DrawableSize", 9, true, {}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Operation); });

TEST_F(GLWindowTest, FailedStepStopsLaterSteps) {
  Fake.Fail("CreateContext", 6);
  GLWindow window(Fake);
  EXPECT_FALSE(window.Create("NOCTURNE", 1024, 768, 0, false));
  EXPECT_EQ(Fake.CountCalls("MakeCurrent window1"), 0u);
  EXPECT_EQ(Fake.CountCalls("DrawableSize"), 0u);
  EXPECT_EQ(Fake.CountCalls("DestroyWindow window1"), 1u);
  EXPECT_EQ(window.Width(), 1024);
  window.Close();
}

TEST_F(GLWindowTest, MissingExtensionFailsTheStartAndAllowsAFreshOne) {
  Fake.GlExtensionString = "GL_ARB_multisample GL_ARB_framebuffer_object";
  GLWindow window(Fake);
  EXPECT_FALSE(window.Create("NOCTURNE", 1024, 768, 0, false));
  EXPECT_EQ(Fake.CallsStartingWith("MessageBox"), Lines{"MessageBox [error] error: No GL_ARB_transpose_matrix"});
  window.Close();
  EXPECT_EQ(Fake.LiveWindows(), 0u);
  EXPECT_FALSE(Fake.VideoRunning());

  // With the count back at zero, the next window starts video and loads again.
  Fake.GlExtensionString += " GL_ARB_transpose_matrix";
  Fake.Calls.clear();
  GLWindow second(Fake);
  EXPECT_TRUE(second.Create("NOCTURNE", 1024, 768, 0, false));
  EXPECT_EQ(Fake.CountCalls("StartVideo"), 1u);
  EXPECT_GT(Fake.CountCalls("GlExtensions"), 0u);
  second.Close();
}

TEST_F(GLWindowTest, SecondWindowSharesVideoAndExtensions) {
  GLWindow first(Fake);
  ASSERT_TRUE(first.Create("NOCTURNE", 1024, 768, 0, false));
  size_t extensionQueries = Fake.CountCalls("GlExtensions");
  GLWindow second(Fake);
  ASSERT_TRUE(second.Create("SECOND", 640, 480, 0, false));
  EXPECT_EQ(GLWindow::LiveWindowCount(), 2);
  EXPECT_EQ(Fake.CountCalls("StartVideo"), 1u);
  EXPECT_EQ(Fake.CountCalls("GlExtensions"), extensionQueries) << "extensions are loaded once";

  first.Close();
  EXPECT_EQ(Fake.CountCalls("StopVideo"), 0u) << "video runs while a window lives";
  first.Close();  // a repeated Close must not count the second window out
  EXPECT_EQ(GLWindow::LiveWindowCount(), 1);
  second.Close();
  EXPECT_EQ(Fake.CountCalls("StopVideo"), 1u);
}

TEST_F(GLWindowTest, SamplesZeroNeverRecreates) {
  ext::MultisampleFormats = true;
  GLWindow window(Fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 1024, 768, 0, false));
  EXPECT_EQ(Fake.CallsStartingWith("CreateWindow"),
            Lines{"CreateWindow NOCTURNE x=128 y=128 w=1024 h=768 decorated samples=0"});
  EXPECT_EQ(window.Samples(), 0);
  window.Close();
}

TEST_F(GLWindowTest, MultisampleRecreatesWindowWithItsSamples) {
  GLWindow window(Fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 1024, 768, 4, false));
  // Whether samples are offered is known only with the first window's context.
  EXPECT_EQ(Fake.CallsStartingWith("CreateWindow"),
            (Lines{"CreateWindow NOCTURNE x=128 y=128 w=1024 h=768 decorated samples=0",
                   "CreateWindow NOCTURNE x=128 y=128 w=1024 h=768 decorated samples=4"}));
  EXPECT_EQ(Fake.CountCalls("DestroyWindow window1"), 1u);
  EXPECT_EQ(Fake.CountCalls("MakeCurrent window2 context2"), 1u);
  EXPECT_EQ(Fake.CountCalls("StopVideo"), 0u) << "the re-opening keeps video running";
  EXPECT_EQ(Fake.Name(window.Drawable()), "window2");
  EXPECT_EQ(window.Samples(), 4);
  EXPECT_EQ(GLWindow::LiveWindowCount(), 1);
  window.Close();
  EXPECT_EQ(Fake.LiveWindows(), 0u);
}

TEST_F(GLWindowTest, MultisampleReopeningFailureShowsErrorNumber) {
  Fake.Fail("CreateWindow", 87, 1);
  GLWindow window(Fake);
  EXPECT_FALSE(window.Create("NOCTURNE", 1024, 768, 4, false));
  EXPECT_EQ(Fake.CallsStartingWith("MessageBox"),
            (Lines{"MessageBox [error] error: CreateWindow failed with 87", "MessageBox [error] error: 87"}));
  window.Close();
  EXPECT_EQ(Fake.LiveWindows(), 0u);
  EXPECT_FALSE(Fake.VideoRunning());
}

// --- Event pump ---

// The keys the window handed on, in order.
std::vector<int> Handed(const KeyPresses& presses) { return {presses.Keys, presses.Keys + presses.Count}; }

Event Of(Event::Kind kind) {
  Event event;
  event.Type = kind;
  return event;
}

Event Key(int key, bool repeat = false, bool shift = false) {
  Event event = Of(Event::Kind::KeyDown);
  event.Key = key;
  event.Repeat = repeat;
  event.Shift = shift;
  return event;
}

TEST_F(GLWindowTest, PumpWithEmptyQueueReturnsTrue) {
  GLWindow window(Fake);
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_TRUE(Fake.Calls.empty());
}

struct PumpCase {
  const char* Name;
  std::vector<Event> Queue;
  bool Result;
  std::vector<int> Forwarded;  // what the listener hears
  size_t CursorHides;
  size_t LeftQueued;  // events after a quit request stay unread
};

void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.Name; }

class PumpTest : public testing::TestWithParam<PumpCase> {};

TEST_P(PumpTest, QuitStaysPendingAndOtherKeysReachTheListener) {
  const PumpCase& c = GetParam();
  FakePlatform fake;
  for (const Event& event : c.Queue) fake.QueueEvent(event);
  GLWindow window(fake);
  KeyPresses listener;
  EXPECT_EQ(window.PumpMessages(&listener), c.Result);
  EXPECT_EQ(Handed(listener), c.Forwarded);
  EXPECT_EQ(fake.CountCalls("ShowCursor 0"), c.CursorHides);
  EXPECT_EQ(fake.PendingEvents(), c.LeftQueued);
  if (!c.Result) {
    // Pending quit: false on every later call, and new input is not read.
    fake.QueueKey('a');
    EXPECT_FALSE(window.PumpMessages(&listener));
    EXPECT_FALSE(window.PumpMessages(&listener));
    EXPECT_EQ(Handed(listener), c.Forwarded);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Queues, PumpTest,
    testing::Values(
        PumpCase{"CloseRequest", {Of(Event::Kind::CloseRequest)}, false, {}, 0, 0},
        PumpCase{"Escape", {Key(KeyEscape)}, false, {}, 0, 0},
        PumpCase{"EscapeRepeat", {Key(KeyEscape, true)}, false, {}, 0, 0},
        PumpCase{"KeysUpToEscape", {Key(KeyLeft), Key(KeyEscape), Key(KeyRight)}, false, {KeyLeft}, 0, 1},
        // Every key the player acts on, in the order pressed.
        PumpCase{"PlayerKeys",
                 {Key(KeySpace), Key(KeyLeft), Key(KeyRight), Key(KeyPageUp), Key(KeyPageDown), Key(KeyHome),
                  Key(KeyBracketLeft), Key(KeyBracketRight), Key(KeyBackspace), Key(KeyTab)},
                 true,
                 {KeySpace, KeyLeft, KeyRight, KeyPageUp, KeyPageDown, KeyHome, '[', ']', KeyBackspace, KeyTab},
                 0,
                 0},
        // Holding an arrow seeks on: repeats are forwarded like presses.
        PumpCase{"Repeats", {Key(KeyRight), Key(KeyRight, true), Key(KeyRight, true)}, true,
                 {KeyRight, KeyRight, KeyRight}, 0, 0},
        PumpCase{"UnnamedKeyNotForwarded", {Key(KeyNone), Key('a')}, true, {'a'}, 0, 0},
        PumpCase{"ShiftTravelsWithTheKey", {Key(KeyRight, false, true), Key(KeyRight), Key('[', true, true)}, true,
                 {KeyRight | KeyWithShift, KeyRight, '[' | KeyWithShift}, 0, 0},
        PumpCase{"PointerOver", {Of(Event::Kind::PointerOver), Of(Event::Kind::PointerOver)}, true, {}, 2, 0}),
    [](const testing::TestParamInfo<PumpCase>& info) { return std::string(info.param.Name); });

// A pump without a listener (the demo's) takes the keys and drops them: none is held over
// to a later pump that does listen.
TEST_F(GLWindowTest, KeysWithoutListenerAreDropped) {
  Fake.QueueKey(KeyLeft);
  Fake.QueueKey(KeySpace);
  GLWindow window(Fake);
  EXPECT_TRUE(window.PumpMessages());
  EXPECT_EQ(Fake.PendingEvents(), 0u);
  Fake.QueueKey(KeyRight);
  KeyPresses keys;
  EXPECT_TRUE(window.PumpMessages(&keys));
  ASSERT_EQ(keys.Count, 1);
  EXPECT_EQ(keys.Keys[0], KeyRight);
}

}  // namespace
