// The real window, clock and sound behind the demo driver (see DemoBindings.h). Thin
// adapters only: the order and the decisions live in DemoDriver and RunFrameLoop.
#include "driver/DemoBindings.h"

#include <GL/gl.h>

#include "driver/Production.h"
#include "platform/GLWindow.h"
#include "platform/Platform.h"
#include "sound/LibraryVersion.h"
#include "sound/StreamMusic.h"

GLDemoWindow::GLDemoWindow(Platform& platform) : window_(std::make_unique<GLWindow>(platform)) {}

GLDemoWindow::~GLDemoWindow() = default;

bool GLDemoWindow::Create(const char* title, int x, int y, int width, int height, int samples, bool fullscreen) {
  return window_->Create(nullptr, nullptr, title, x, y, width, height, samples, fullscreen);
}

bool GLDemoWindow::MakeCurrent() { return window_->MakeCurrent(); }

void GLDemoWindow::Show() { window_->Show(); }

void GLDemoWindow::ClearToBlank() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

bool GLDemoWindow::PumpMessages() { return window_->PumpMessages(); }

void GLDemoWindow::Swap() { window_->Swap(); }

void GLDemoWindow::SetTitle(const char* text) { window_->SetTitle(text); }

void GLDemoWindow::Close() { window_->Close(); }

uint32_t PlatformClock::Ticks() { return platform_.Ticks(); }

void PlatformClock::Sleep(uint32_t ms) { platform_.Sleep(ms); }

SoundMusic::SoundMusic() = default;

SoundMusic::~SoundMusic() { Release(); }

bool SoundMusic::Create() {
  music_ = std::make_unique<sound::StreamMusic>();
  return true;
}

bool SoundMusic::LibrariesSupported() { return sound::SoundLibrariesSupported(); }

// The audio device is opened together with the music, in OpenStream.
void SoundMusic::Init(int /*maxChannels*/, unsigned /*flags*/) {}

// Without an audio device or without the music file the music still plays, silently on the
// wall clock (it prints the warning itself), so the production keeps its timing.
void SoundMusic::OpenStream(const char* fileName, unsigned mode) {
  constexpr unsigned LoopMode = 0x02;  // the stream starts over at its end
  if (music_) music_->Open(fileName, (mode & LoopMode) != 0);
}

void SoundMusic::Play() {
  if (music_) music_->Play();
}

uint32_t SoundMusic::PositionMs() { return music_ ? music_->PositionMs() : 0; }

// Decoding runs in the audio callback, so there is nothing to do once per frame.
void SoundMusic::Update() {}

void SoundMusic::Release() {
  if (music_) music_->Stop();
  music_.reset();
}

std::unique_ptr<Production> BuildProductionInWindow(DemoWindow& window, const std::function<void()>& presentBlankFrame) {
  // Drivers that use this factory only ever hold windows made as GLDemoWindow.
  return BuildProduction(static_cast<GLDemoWindow&>(window).Window(), presentBlankFrame);
}
