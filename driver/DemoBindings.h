// The real parts the demo driver runs on: the GLWindow with its GL context, the platform's
// millisecond clock and the project's sound library. main() makes them and hands them to
// DemoDriver; each owns what it opened and releases it.
#pragma once

#include <memory>

#include "driver/DemoDriver.h"

class GLWindow;
class Platform;
namespace sound {
class Music;
}  // namespace sound

// The one on-screen window; owns its GLWindow.
class GLDemoWindow : public DemoWindow {
 public:
  explicit GLDemoWindow(Platform& platform);
  ~GLDemoWindow() override;

  bool Create(const char* title, int x, int y, int width, int height, int samples, bool fullscreen) override;
  bool MakeCurrent() override;
  void Show() override;
  void ClearToBlank() override;
  bool PumpMessages() override;
  void Swap() override;
  void SetTitle(const char* text) override;
  void Close() override;

  GLWindow& Window() { return *window_; }  // for the production's build, which renders into it

 private:
  std::unique_ptr<GLWindow> window_;
};

// The production factory for a driver whose windows come from GLDemoWindow: builds the
// production (BuildProduction) in that window's GLWindow.
std::unique_ptr<Production> BuildProductionInWindow(DemoWindow& window, const std::function<void()>& presentBlankFrame);

// The platform's millisecond counter and sleep.
class PlatformClock : public LoopClock {
 public:
  explicit PlatformClock(Platform& platform) : platform_(platform) {}
  uint32_t Ticks() override;
  void Sleep(uint32_t ms) override;

 private:
  Platform& platform_;
};

// The driver's music calls on sound::StreamMusic. Before Create and after Release the calls
// do nothing.
class SoundMusic : public DemoMusic {
 public:
  SoundMusic();
  SoundMusic(const SoundMusic&) = delete;
  SoundMusic& operator=(const SoundMusic&) = delete;
  ~SoundMusic() override;  // stops the music

  bool Create() override;
  bool LibrariesSupported() override;
  void Init(int maxChannels, unsigned flags) override;
  void OpenStream(const char* fileName, unsigned mode) override;
  void Play() override;
  uint32_t PositionMs() override;
  void Update() override;
  void Release() override;

 private:
  std::unique_ptr<sound::Music> music_;
};
