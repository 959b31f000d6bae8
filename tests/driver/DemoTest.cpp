// Tests of the demo's start-up and shutdown order, its console lines and exit statuses.
// The demo's session runs a real GLWindow over the scripted platform, with a scripted music
// and production; all three write into the platform's call log, so the log is the order of
// every step from the window's opening to its closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriverFakes.h"
#include "driver/Demo.h"
#include "platform/GLWindow.h"
#include "support/FakeMusic.h"
#include "support/FakePlatform.h"

namespace {

using Lines = std::vector<std::string>;

// One run of the demo over the fakes. The production's build logs its stages, checks
// that it runs in the window's current context and prints a line of its own, so its place
// in the console and in the call order can be checked.
struct DriverRig {
  FakePlatform platform;
  FakeMusic music{platform.Calls};
  std::ostringstream console;
  bool fullscreen = false;
  std::function<bool()> soundSupported;  // empty: no check
  bool buildSucceeds = true;
  int quitDuringFrame = 0;
  std::vector<uint32_t> positions = {221200};
  bool buildRanInCurrentContext = false;

  int Run() {
    music.Positions = positions;
    return RunDemo(DemoParts{
        platform,
        music,
        console,
        fullscreen,
        soundSupported,
        [this](const ProductionDescription&, GLWindow& window,
               const std::function<void()>& presentBlankFrame) -> std::unique_ptr<Script> {
          platform.Calls.push_back("build.Begin");
          buildRanInCurrentContext = window.GLContext() && platform.CurrentContext() == window.GLContext();
          console << "production build line" << std::endl;
          presentBlankFrame();
          platform.Calls.push_back("build.End");
          if (!buildSucceeds) return nullptr;
          // 60 ms frames: the title falls due in the second frame.
          auto production = std::make_unique<FakeProduction>(platform, 60, 10);
          production->QuitDuringFrame = quitDuringFrame;
          return production;
        },
    });
  }

  Lines Log() const { return platform.CallsWithoutExtensionQueries(); }
  // Timeline times of the frames rendered, from the log (the production is gone after the run).
  std::vector<int> RenderedTimes() const {
    const std::string prefix = "production.Render ";
    std::vector<int> times;
    for (const std::string& call : platform.CallsStartingWith(prefix)) times.push_back(std::stoi(call.substr(prefix.size())));
    return times;
  }
  bool Logged(const std::string& call) const { return IndexOf(call) != platform.Calls.size(); }
  // Index of the first log entry equal to call; the log's size when missing.
  size_t IndexOf(const std::string& call) const {
    return static_cast<size_t>(std::find(platform.Calls.begin(), platform.Calls.end(), call) - platform.Calls.begin());
  }
  // Everything the run opened is closed again.
  void ExpectNothingLeftOpen() const {
    EXPECT_EQ(platform.LiveWindows(), 0u);
    EXPECT_EQ(platform.LiveContexts(), 0u);
    EXPECT_FALSE(platform.VideoRunning());
    EXPECT_EQ(GLWindow::LiveWindowCount(), 0);
    EXPECT_FALSE(music.IsOpen());
  }
};

const std::string RunConsole = "Init OpenGL ... ok!\nproduction build line\nKill OpenGL ... ok!\n";

TEST(Demo, NormalRunStartsUpInOrderPlaysToTheEndAndTearsDownInReverse) {
  for (bool fullscreen : {false, true}) {
    SCOPED_TRACE(fullscreen ? "fullscreen build" : "windowed build");
    DriverRig rig;
    rig.fullscreen = fullscreen;
    rig.soundSupported = [] { return true; };
    rig.positions = {0, 100000, 221200};
    EXPECT_EQ(rig.Run(), ExitAfterRun);
    EXPECT_EQ(rig.console.str(), RunConsole);
    EXPECT_TRUE(rig.buildRanInCurrentContext);
    Lines expected = {
        "StartVideo",
        fullscreen ? "CreateWindow NOCTURNE x=0 y=0 w=1024 h=768 borderless samples=0"
                   : "DesktopSize",
    };
    if (!fullscreen) expected.push_back("CreateWindow NOCTURNE x=128 y=128 w=1024 h=768 decorated samples=0");
    const Lines opened = {"CreateContext window1", "MakeCurrent window1 context1", "MakeCurrent null null",
                          "DrawableSize window1"};
    expected.insert(expected.end(), opened.begin(), opened.end());
    if (fullscreen) {
      // The first 1024-wide 32-bit mode in the platform's order.
      const Lines modes = {"DisplayModeAt 0", "DisplayModeAt 1", "DisplayModeAt 2",
                           "SwitchDisplayMode window1 1024x768x32@75"};
      expected.insert(expected.end(), modes.begin(), modes.end());
    }
    const Lines run = {
        "MakeCurrent window1 context1",
        "ShowWindow window1",
        "Swap window1",  // blank frame after showing the window
        "music.Open data/nocturne.mp3 loop",
        "build.Begin",
        "Swap window1",  // the build's blank frame
        "build.End",
        "Sleep 10",
        "music.Play",
        "production.Render 50",
        "Swap window1",
        "production.Render 100050",
        "SetTitle window1 NOCTURNE :: 16.67 FPS, PATTERN 13, TIME 01:40, POLYCOUNT 10",  // 120 ms into playback
        "Swap window1",
        "production.Render 221250",
        "Swap window1",
        "production.Destroyed",
        "music.Stop",
        "MakeCurrent null null",
        "DeleteContext context1",
        "DestroyWindow window1",
    };
    expected.insert(expected.end(), run.begin(), run.end());
    if (fullscreen) {
      expected.push_back("RestoreDisplayMode");
      expected.push_back("ShowCursor 1");
    }
    expected.push_back("StopVideo");
    EXPECT_EQ(rig.Log(), expected);
    rig.ExpectNothingLeftOpen();
  }
}

TEST(Demo, WindowThatCannotBeOpenedEndsStartUpWithStatusZero) {
  for (const char* step : {"StartVideo", "CreateWindow", "CreateContext", "MakeCurrent", "ReleaseCurrent"}) {
    SCOPED_TRACE(step);
    DriverRig rig;
    rig.platform.Fail(step, 2);
    EXPECT_EQ(rig.Run(), ExitStartFailed);
    EXPECT_EQ(rig.console.str(), "Init OpenGL ... failed!\nKill OpenGL ... ok!\n");
    EXPECT_FALSE(rig.platform.CallsStartingWith("MessageBox [error]").empty()) << "the cause is shown";
    EXPECT_FALSE(rig.Logged("ShowWindow window1"));
    EXPECT_TRUE(rig.platform.CallsStartingWith("music.").empty());
    EXPECT_FALSE(rig.Logged("build.Begin"));
    rig.ExpectNothingLeftOpen();
  }
}

TEST(Demo, SoundLibrariesTooOldStopBeforeLoading) {
  struct Case {
    const char* Name;
    std::function<bool()> Check;
    bool Proceeds;
  } const cases[] = {
      {"no check", nullptr, true},
      {"new enough", [] { return true; }, true},
      {"too old", [] { return false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DriverRig rig;
    rig.soundSupported = c.Check;
    const int status = rig.Run();
    if (c.Proceeds) {
      EXPECT_EQ(status, ExitAfterRun);
      EXPECT_EQ(rig.RenderedTimes(), std::vector<int>{221250});
      EXPECT_EQ(rig.console.str(), RunConsole);
    } else {
      EXPECT_EQ(status, ExitStartFailed);
      EXPECT_EQ(rig.console.str(), "Init OpenGL ... ok!\nOld version of FMOD\nKill OpenGL ... ok!\n");
      EXPECT_FALSE(rig.Logged("music.Open data/nocturne.mp3 loop"));
      EXPECT_FALSE(rig.Logged("build.Begin"));
      // Nothing is left open: the music is stopped before the window closes.
      EXPECT_LT(rig.IndexOf("music.Stop"), rig.IndexOf("DestroyWindow window1"));
    }
    rig.ExpectNothingLeftOpen();
  }
}

TEST(Demo, QuitDuringLoadingFinishesLoadingThenShutsDownWithoutAFrame) {
  DriverRig rig;
  rig.platform.QueueKey(KeyEscape);  // pressed before the first blank frame
  rig.positions = {0};
  EXPECT_EQ(rig.Run(), ExitAfterRun);
  EXPECT_TRUE(rig.Logged("build.End"));
  EXPECT_TRUE(rig.Logged("music.Play"));
  EXPECT_TRUE(rig.RenderedTimes().empty());
  EXPECT_EQ(rig.music.PositionReads, 0);
  EXPECT_EQ(rig.console.str(), RunConsole);
  const Lines log = rig.Log();
  const Lines tail(log.end() - 7, log.end());
  EXPECT_EQ(tail, (Lines{"music.Play", "production.Destroyed", "music.Stop", "MakeCurrent null null",
                         "DeleteContext context1", "DestroyWindow window1", "StopVideo"}));
  rig.ExpectNothingLeftOpen();
}

TEST(Demo, EarlyQuitDuringPlaybackStillExitsWithOne) {
  DriverRig rig;
  rig.quitDuringFrame = 4;
  rig.positions = {0, 1000, 2000, 3000, 4000};
  EXPECT_EQ(rig.Run(), ExitAfterRun);
  EXPECT_EQ(rig.RenderedTimes(), (std::vector<int>{50, 1050, 2050, 3050}));
  EXPECT_EQ(rig.console.str(), RunConsole);
  rig.ExpectNothingLeftOpen();
}

TEST(Demo, ProductionThatCannotBeBuiltEndsStartUpAndReleasesEverything) {
  DriverRig rig;
  rig.buildSucceeds = false;
  EXPECT_EQ(rig.Run(), ExitStartFailed);
  EXPECT_EQ(rig.console.str(),
            "Init OpenGL ... ok!\nproduction build line\nProduction could not be built\nKill OpenGL ... ok!\n");
  EXPECT_FALSE(rig.Logged("music.Play"));
  EXPECT_LT(rig.IndexOf("music.Stop"), rig.IndexOf("DestroyWindow window1"));
  EXPECT_EQ(rig.platform.Calls.back(), "StopVideo");
  rig.ExpectNothingLeftOpen();
}

TEST(Demo, InitOpenGLOpensAHiddenWindowWithNoContextCurrentAndKillOpenGLClosesIt) {
  FakePlatform platform;
  std::ostringstream console;
  std::unique_ptr<GLWindow> window = InitOpenGL(platform, "Show", false, console, 640, 480);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(console.str(), "Init OpenGL ... ok!\n");
  EXPECT_EQ(platform.CallsStartingWith("CreateWindow"), Lines{"CreateWindow Show x=320 y=272 w=640 h=480 decorated samples=0"});
  EXPECT_EQ(platform.CountCalls("ShowWindow"), 0u);
  EXPECT_EQ(platform.CurrentContext(), nullptr);
  EXPECT_EQ(window->Width(), 640);
  EXPECT_EQ(window->Height(), 480);

  KillOpenGL(window, console);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(console.str(), "Init OpenGL ... ok!\nKill OpenGL ... ok!\n");
  EXPECT_EQ(platform.LiveWindows(), 0u);
  EXPECT_FALSE(platform.VideoRunning());

  KillOpenGL(window, console);  // nothing left to kill: prints nothing
  EXPECT_EQ(console.str(), "Init OpenGL ... ok!\nKill OpenGL ... ok!\n");
}

TEST(Demo, BlankFrameIsShownAndKeepsAQuitPending) {
  FakePlatform platform;
  std::ostringstream console;
  std::unique_ptr<GLWindow> window = InitOpenGL(platform, "NOCTURNE", false, console);
  ASSERT_NE(window, nullptr);
  window->MakeCurrent();
  platform.Calls.clear();
  platform.QueueKey(KeyEscape);
  platform.QueueKey(KeyRight);
  PresentBlankFrame(*window);
  EXPECT_EQ(platform.Calls, Lines{"Swap window1"});
  EXPECT_FALSE(window->PumpMessages()) << "the quit request stays pending for the loop";
  EXPECT_EQ(platform.PendingEvents(), 1u) << "nothing after the quit request is acted on";
  KillOpenGL(window, console);
}

}  // namespace
