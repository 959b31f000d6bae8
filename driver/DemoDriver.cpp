// The demo driver's start-up and shutdown order with its console log (see DemoDriver.h).
// Console lines are flushed one by one so the log stays in order with the production's own
// lines and is complete even if the process is killed.
#include "driver/DemoDriver.h"

#include <ostream>
#include <utility>

DemoDriver::DemoDriver(Parts parts) : parts_(std::move(parts)) {}

DemoDriver::~DemoDriver() { KillOpenGL(); }

bool DemoDriver::InitOpenGL() {
  constexpr int WindowWidth = 1024;
  constexpr int WindowHeight = 768;
  constexpr int WindowSamples = 0;  // no multisampling
  std::ostream& console = parts_.console;
  console << "Init OpenGL ... " << std::flush;
  window_ = parts_.makeWindow();
  if (window_ && window_->Create(ProductionName, 0, 0, WindowWidth, WindowHeight, WindowSamples, parts_.fullscreen)) {
    console << "ok!" << std::endl;
    return true;
  }
  console << "failed!" << std::endl;
  KillOpenGL();
  return false;
}

bool DemoDriver::KillOpenGL() {
  if (!window_) return true;
  std::ostream& console = parts_.console;
  console << "Kill OpenGL ... " << std::flush;
  window_->Close();
  window_.reset();
  console << "ok!" << std::endl;
  return true;
}

void DemoDriver::PresentBlankFrame() {
  if (!window_) return;
  window_->ClearToBlank();
  // A quit request is left pending here: loading carries on and the loop sees it.
  window_->PumpMessages();
  window_->Swap();
}

std::unique_ptr<Production> DemoDriver::BuildProduction() {
  if (!window_ || !parts_.buildProduction) return nullptr;
  return parts_.buildProduction(*window_, [this] { PresentBlankFrame(); });
}

int DemoDriver::Run() {
  constexpr const char* MusicFile = "data/nocturne.mp3";
  constexpr unsigned MusicMode = 0x2A;    // looping, 2D, hardware
  constexpr int MusicChannels = 1;
  constexpr unsigned SoundInitFlags = 0;  // normal
  constexpr uint32_t PauseBeforeMusicMs = 10;

  DemoMusic& music = parts_.music;
  // A start-up step that cannot go on says why, then leaves nothing behind (the fullscreen
  // build must get its desktop mode back).
  auto abandon = [this, &music](const char* reason) {
    parts_.console << reason << std::endl;
    music.Release();
    KillOpenGL();
    return ExitStartFailed;
  };

  if (!InitOpenGL()) return ExitStartFailed;
  window_->MakeCurrent();
  window_->Show();
  PresentBlankFrame();

  if (!music.Create()) return abandon("Sound system could not be created");
  if (!music.LibrariesSupported()) return abandon("Old version of FMOD");
  music.Init(MusicChannels, SoundInitFlags);
  music.OpenStream(MusicFile, MusicMode);

  std::unique_ptr<Production> production = BuildProduction();
  if (!production) return abandon("Production could not be built");

  parts_.clock.Sleep(PauseBeforeMusicMs);
  music.Play();
  RunFrameLoop(*window_, parts_.clock, music, *production);

  // Reverse order: the production refers to the window and its contexts.
  production.reset();
  music.Release();
  KillOpenGL();
  return ExitAfterRun;
}
