// The demo driver's start-up and shutdown order with its console log (see DemoDriver.h).
// Console lines are flushed one by one so the log stays in order with the production's own
// lines and is complete even if the process is killed.
#include "driver/DemoDriver.h"

#include <ostream>
#include <utility>

#include "driver/FrameLoop.h"
#include "platform/GLWindow.h"
#include "sound/Music.h"

std::unique_ptr<GLWindow> InitOpenGL(Platform& platform, const char* title, bool fullscreen, std::ostream& console,
                                     int width, int height) {
  constexpr int WindowSamples = 0;  // no multisampling
  console << "Init OpenGL ... " << std::flush;
  auto window = std::make_unique<GLWindow>(platform);
  if (window->Create(title, 0, 0, width, height, WindowSamples, fullscreen)) {
    console << "ok!" << std::endl;
    return window;
  }
  console << "failed!" << std::endl;
  KillOpenGL(window, console);
  return nullptr;
}

void KillOpenGL(std::unique_ptr<GLWindow>& window, std::ostream& console) {
  if (!window) return;
  console << "Kill OpenGL ... " << std::flush;
  window->Close();
  window.reset();
  console << "ok!" << std::endl;
}

void PresentBlankFrame(GLWindow& window) {
  window.ClearToBlank();
  // A quit request is left pending here: loading carries on and the loop sees it.
  window.PumpMessages();
  window.Swap();
}

DemoDriver::DemoDriver(Parts parts) : Setup(std::move(parts)) {}

DemoDriver::~DemoDriver() { KillOpenGL(Window, Setup.console); }

int DemoDriver::Abandon(const char* reason) {
  Setup.console << reason << std::endl;
  Setup.music.Stop();
  KillOpenGL(Window, Setup.console);  // the fullscreen build gets its desktop mode back
  return ExitStartFailed;
}

int DemoDriver::Run() {
  constexpr const char* MusicFile = "data/nocturne.mp3";
  constexpr bool MusicLoops = true;
  constexpr uint32_t PauseBeforeMusicMs = 10;

  Window = InitOpenGL(Setup.platform, ProductionName, Setup.fullscreen, Setup.console);
  if (!Window) return ExitStartFailed;
  Window->MakeCurrent();
  Window->Show();
  PresentBlankFrame(*Window);

  if (Setup.soundSupported && !Setup.soundSupported()) return Abandon("Old version of FMOD");
  Setup.music.Open(MusicFile, MusicLoops);

  std::unique_ptr<Production> production;
  if (Setup.buildProduction) production = Setup.buildProduction(*Window, [this] { PresentBlankFrame(*Window); });
  if (!production) return Abandon("Production could not be built");

  Setup.platform.Sleep(PauseBeforeMusicMs);
  Setup.music.Play();
  RunFrameLoop(*Window, Setup.music, *production);

  // Reverse order: the production refers to the window and its contexts.
  production.reset();
  Setup.music.Stop();
  KillOpenGL(Window, Setup.console);
  return ExitAfterRun;
}
