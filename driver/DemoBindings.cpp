// The real window, clock and sound behind the demo driver (see DemoBindings.h). Thin
// adapters only: the order and the decisions live in DemoDriver and RunFrameLoop.
#include "driver/DemoBindings.h"

#include "driver/Production.h"
#include "platform/GLWindow.h"
#include "platform/Platform.h"
#include "sound/SoundSystem.h"

GLDemoWindow::GLDemoWindow(Platform& platform) : window_(std::make_unique<GLWindow>(platform)) {}

GLDemoWindow::~GLDemoWindow() = default;

bool GLDemoWindow::Create(const char* title, int x, int y, int width, int height, int samples, bool fullscreen) {
  return window_->Create(title, x, y, width, height, samples, fullscreen);
}

bool GLDemoWindow::MakeCurrent() { return window_->MakeCurrent(); }

void GLDemoWindow::Show() { window_->Show(); }

void GLDemoWindow::ClearToBlank() { window_->ClearToBlank(); }

bool GLDemoWindow::PumpMessages() { return window_->PumpMessages(); }

void GLDemoWindow::Swap() { window_->Swap(); }

void GLDemoWindow::SetTitle(const char* text) { window_->SetTitle(text); }

void GLDemoWindow::Close() { window_->Close(); }

uint32_t PlatformClock::Ticks() { return platform_.Ticks(); }

void PlatformClock::Sleep(uint32_t ms) { platform_.Sleep(ms); }

SoundMusic::~SoundMusic() { Release(); }

bool SoundMusic::Create() {
  sound::System* made = nullptr;
  sound::SystemCreate(&made);
  system_ = made;
  return system_ != nullptr;
}

uint32_t SoundMusic::Version() {
  unsigned version = 0;
  if (system_) system_->GetVersion(&version);
  return version;
}

// Results are not looked at beyond the handles: without an audio device or without the
// music file the library still hands out working objects that play silently on the wall
// clock (it prints the warning itself), so the production keeps its timing.
void SoundMusic::Init(int maxChannels, unsigned flags) {
  if (!system_) return;
  system_->Init(maxChannels, flags, nullptr);
  initCalled_ = true;
}

void SoundMusic::OpenStream(const char* fileName, unsigned mode) {
  if (!system_) return;
  sound::Sound* made = nullptr;
  system_->CreateStream(fileName, mode, nullptr, &made);
  music_ = made;
}

void SoundMusic::Play() {
  if (!system_ || !music_) return;
  sound::Channel* made = nullptr;
  system_->PlaySound(sound::ChannelFree, music_, false, &made);
  channel_ = made;
  if (channel_) channel_->SetPosition(0, sound::TimeUnitMs);
}

uint32_t SoundMusic::PositionMs() {
  unsigned position = 0;
  if (channel_) channel_->GetPosition(&position, sound::TimeUnitMs);
  return position;
}

void SoundMusic::Update() {
  if (system_) system_->Update();
}

void SoundMusic::Release() {
  channel_ = nullptr;  // belongs to the system
  if (music_) music_->Release();
  music_ = nullptr;
  if (system_) {
    if (initCalled_) system_->Close();
    system_->Release();
  }
  system_ = nullptr;
  initCalled_ = false;
}

std::unique_ptr<Production> BuildProductionInWindow(DemoWindow& window, const std::function<void()>& presentBlankFrame) {
  // Drivers that use this factory only ever hold windows made as GLDemoWindow.
  return BuildProduction(static_cast<GLDemoWindow&>(window).Window(), presentBlankFrame);
}
