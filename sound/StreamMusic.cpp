// Interim: sound::Music over the System/Sound/Channel layer, until StreamMusic replaces it.
#include <memory>

#include "sound/Music.h"
#include "sound/SoundSystem.h"

namespace sound {
namespace {

class LegacyMusic : public Music {
 public:
  ~LegacyMusic() override { Stop(); }
  void Open(const char* fileName, bool loop) override {
    SystemCreate(&System_);
    if (!System_) return;
    System_->Init(1, 0, nullptr);
    System_->CreateStream(fileName, loop ? ModeLoopNormal : 0, nullptr, &Sound_);
  }
  void Play() override {
    if (!System_ || !Sound_) return;
    System_->PlaySound(ChannelFree, Sound_, false, &Channel_);
    if (Channel_) Channel_->SetPosition(0, TimeUnitMs);
  }
  void SetPaused(bool) override {}
  bool Paused() const override { return false; }
  void Seek(uint32_t ms) override {
    if (Channel_) Channel_->SetPosition(ms, TimeUnitMs);
  }
  uint32_t PositionMs() override {
    unsigned position = 0;
    if (Channel_) Channel_->GetPosition(&position, TimeUnitMs);
    return position;
  }
  uint32_t LengthMs() override {
    unsigned length = 0;
    if (Sound_) Sound_->GetLength(&length, TimeUnitMs);
    return length;
  }
  void Stop() override {
    Channel_ = nullptr;
    if (System_) System_->Release();
    System_ = nullptr;
    Sound_ = nullptr;
  }

 private:
  System* System_ = nullptr;
  Sound* Sound_ = nullptr;
  Channel* Channel_ = nullptr;
};

}  // namespace

std::unique_ptr<Music> MakeStreamMusic() { return std::make_unique<LegacyMusic>(); }
bool SoundLibrariesSupported() { return true; }

}  // namespace sound
