// Tests of the driver's start-up and shutdown order, its console lines and exit statuses,
// with a fake window, clock, music and production recording every call in one log.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "DriverFakes.h"
#include "driver/DemoDriver.h"

namespace {

constexpr int NoQuit = 1 << 30;

// One run of the driver over fakes. The production's build logs its stages and prints a
// line of its own, so its place in the console and in the call order can be checked.
struct DriverRig {
  CallLog log;
  std::ostringstream console;
  FakeClock clock{log};
  FakeMusic music{log};
  bool windowCreateOk = true;
  int pumpsBeforeQuit = NoQuit;
  bool fullscreen = false;
  FakeWindow* window = nullptr;  // owned by the driver while it lives

  int Run() {
    DemoDriver driver(DemoDriver::Parts{
        [this] {
          auto made = std::make_unique<FakeWindow>(log, windowCreateOk, pumpsBeforeQuit);
          window = made.get();
          return made;
        },
        music,
        clock,
        [this](DemoWindow&, const std::function<void()>& presentBlankFrame) {
          log.push_back("build.Begin");
          console << "production build line" << std::endl;
          presentBlankFrame();
          log.push_back("build.End");
          // 60 ms frames: the title falls due in the second frame.
          return std::unique_ptr<Production>(std::make_unique<FakeProduction>(log, clock, 60, 10));
        },
        console,
        fullscreen,
    });
    return driver.Run();
  }
  // Timeline times of the frames rendered, from the log (the production is gone after the run).
  std::vector<int> RenderedTimes() const {
    const std::string prefix = "production.Render ";
    std::vector<int> times;
    for (const std::string& call : log) {
      if (call.compare(0, prefix.size(), prefix) == 0) times.push_back(std::stoi(call.substr(prefix.size())));
    }
    return times;
  }
  bool Logged(const std::string& call) const { return std::find(log.begin(), log.end(), call) != log.end(); }
  // Index of the first log entry equal to call; log.size() when missing.
  size_t IndexOf(const std::string& call) const {
    return static_cast<size_t>(std::find(log.begin(), log.end(), call) - log.begin());
  }
};

TEST(DemoDriver, NormalRunStartsUpInOrderPlaysToTheEndAndTearsDownInReverse) {
  for (bool fullscreen : {false, true}) {
    SCOPED_TRACE(fullscreen ? "fullscreen build" : "windowed build");
    DriverRig rig;
    rig.fullscreen = fullscreen;
    rig.music.positions = {0, 100000, 221200};
    EXPECT_EQ(rig.Run(), ExitAfterRun);
    EXPECT_EQ(rig.console.str(), "Init OpenGL ... ok!\nproduction build line\nKill OpenGL ... ok!\n");
    const CallLog expected = {
        std::string("window.Create NOCTURNE 0,0 1024x768 samples 0") + (fullscreen ? " fullscreen" : " windowed"),
        "window.MakeCurrent",
        "window.Show",
        "window.ClearToBlank",  // blank frame after showing the window
        "window.Pump",
        "window.Swap",
        "music.Create",
        "music.LibrariesSupported",
        "music.Init 1 0",
        "music.OpenStream data/nocturne.mp3 42",  // looping 2D stream, mode 0x2A
        "build.Begin",
        "window.ClearToBlank",  // the build's blank frame
        "window.Pump",
        "window.Swap",
        "build.End",
        "Sleep 10",
        "music.Play",
        "window.Pump",  // quit check before the first frame
        "production.Render 50",
        "window.Swap",
        "music.Update",
        "window.Pump",
        "production.Render 100050",
        "window.SetTitle",  // 120 ms into playback
        "window.Swap",
        "music.Update",
        "window.Pump",
        "production.Render 221250",
        "window.Swap",
        "music.Update",
        "window.Pump",
        "production.Destroyed",
        "music.Release",
        "window.Close",
        "window.Destroyed",
    };
    EXPECT_EQ(rig.log, expected);
  }
}

TEST(DemoDriver, WindowThatCannotBeCreatedEndsStartUpWithStatusZero) {
  DriverRig rig;
  rig.windowCreateOk = false;
  EXPECT_EQ(rig.Run(), ExitStartFailed);
  EXPECT_EQ(rig.console.str(), "Init OpenGL ... failed!\nKill OpenGL ... ok!\n");
  EXPECT_TRUE(rig.Logged("window.Close"));
  EXPECT_TRUE(rig.Logged("window.Destroyed"));
  EXPECT_FALSE(rig.Logged("window.Show"));
  EXPECT_FALSE(rig.Logged("music.Create"));
  EXPECT_FALSE(rig.Logged("build.Begin"));
}

// Which versions count as too old is the sound layer's own test (tests/sound/MusicTest.cpp);
// here, what the driver does with the answer.
TEST(DemoDriver, SoundLibrariesTooOldStopStartUpBeforeLoading) {
  for (const bool supported : {true, false}) {
    SCOPED_TRACE(supported);
    DriverRig rig;
    rig.music.librariesSupported = supported;
    rig.music.positions = {221200};
    const int status = rig.Run();
    if (supported) {
      EXPECT_EQ(status, ExitAfterRun);
      EXPECT_TRUE(rig.Logged("production.Render 221250"));
      EXPECT_EQ(rig.console.str().find("Old version of FMOD"), std::string::npos);
    } else {
      EXPECT_EQ(status, ExitStartFailed);
      EXPECT_EQ(rig.console.str(), "Init OpenGL ... ok!\nOld version of FMOD\nKill OpenGL ... ok!\n");
      EXPECT_FALSE(rig.Logged("music.Init 1 0"));
      EXPECT_FALSE(rig.Logged("build.Begin"));
      // Nothing is left open: sound released before the window closes.
      EXPECT_LT(rig.IndexOf("music.Release"), rig.IndexOf("window.Close"));
    }
  }
}

TEST(DemoDriver, SoundSystemThatCannotBeCreatedEndsStartUp) {
  DriverRig rig;
  rig.music.createOk = false;
  EXPECT_EQ(rig.Run(), ExitStartFailed);
  EXPECT_EQ(rig.console.str(), "Init OpenGL ... ok!\nSound system could not be created\nKill OpenGL ... ok!\n");
  EXPECT_FALSE(rig.Logged("music.LibrariesSupported"));
  EXPECT_FALSE(rig.Logged("build.Begin"));
}

TEST(DemoDriver, QuitDuringLoadingFinishesLoadingThenShutsDownWithoutAFrame) {
  DriverRig rig;
  rig.pumpsBeforeQuit = 0;  // Escape pressed before the first blank frame
  rig.music.positions = {0};
  EXPECT_EQ(rig.Run(), ExitAfterRun);
  EXPECT_TRUE(rig.Logged("build.End"));
  EXPECT_TRUE(rig.Logged("music.Play"));
  EXPECT_TRUE(rig.RenderedTimes().empty());
  EXPECT_FALSE(rig.Logged("music.Update"));
  EXPECT_EQ(rig.console.str(), "Init OpenGL ... ok!\nproduction build line\nKill OpenGL ... ok!\n");
  const CallLog tail(rig.log.end() - 5, rig.log.end());
  EXPECT_EQ(tail, (CallLog{"window.Pump", "production.Destroyed", "music.Release", "window.Close",
                           "window.Destroyed"}));
}

TEST(DemoDriver, EarlyQuitDuringPlaybackStillExitsWithOne) {
  DriverRig rig;
  rig.pumpsBeforeQuit = 2 + 1 + 3;  // two blank frames, the pre-loop check, then the quit after frame four
  rig.music.positions = {0, 1000, 2000, 3000, 4000};
  EXPECT_EQ(rig.Run(), ExitAfterRun);
  EXPECT_EQ(rig.RenderedTimes(), (std::vector<int>{50, 1050, 2050, 3050}));
  EXPECT_EQ(rig.console.str(), "Init OpenGL ... ok!\nproduction build line\nKill OpenGL ... ok!\n");
}

// A driver over fakes whose production cannot be built.
struct BareDriver {
  CallLog log;
  std::ostringstream console;
  FakeClock clock{log};
  FakeMusic music{log};
  DemoDriver driver{DemoDriver::Parts{[this] { return std::make_unique<FakeWindow>(log, true, NoQuit); }, music, clock,
                                      [](DemoWindow&, const std::function<void()>&) {
                                        return std::unique_ptr<Production>();
                                      },
                                      console, false}};
};

TEST(DemoDriver, KillOpenGLPrintsNothingWithoutAWindow) {
  BareDriver bare;
  EXPECT_TRUE(bare.driver.KillOpenGL());
  bare.driver.PresentBlankFrame();  // no window: nothing to show, no crash
  EXPECT_EQ(bare.console.str(), "");
  EXPECT_TRUE(bare.log.empty());
}

TEST(DemoDriver, ProductionThatCannotBeBuiltEndsStartUpAndReleasesEverything) {
  BareDriver bare;
  EXPECT_EQ(bare.driver.Run(), ExitStartFailed);
  EXPECT_EQ(bare.console.str(), "Init OpenGL ... ok!\nProduction could not be built\nKill OpenGL ... ok!\n");
  EXPECT_EQ(std::count(bare.log.begin(), bare.log.end(), "music.Play"), 0);
  EXPECT_EQ(bare.log.back(), "window.Destroyed");
}

}  // namespace
