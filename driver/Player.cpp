// Player (see Player.h). The music is the clock here as in the demo: every seek, pause
// and loop goes through it, and the picture follows its position.
#include "driver/Player.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "driver/FrameLoop.h"
#include "platform/Platform.h"
#include "production/Production.h"
#include "production/Script.h"
#include "sound/Music.h"

namespace {

constexpr uint32_t PausedNapMs = 10;  // while nothing changes on a paused picture

}  // namespace

Player::Player(GLWindow& window, sound::Music& music, std::ostream& console, ProductionDescription production,
               std::string productionFile)
    : Window(window),
      Music(music),
      Console(console),
      Description(std::move(production)),
      ProductionPath(std::move(productionFile)) {}

Player::~Player() {
  Window.MakeCurrent();
  Current.reset();  // its render targets go while the window lives
}

bool Player::Build() {
  Window.MakeCurrent();
  Current = BuildScript(Description, Window, [] {});
  SetStrip();
  WatchFiles();
  Dirty = true;
  return Current->AllScenesLoaded();
}

void Player::WatchFiles() {
  std::vector<std::string> files;
  if (!ProductionPath.empty()) files.push_back(ProductionPath);
  for (const ProductionScene& scene : Description.Scenes) files.push_back(scene.File);
  if (!Description.Music.empty()) files.push_back(Description.Music);
  Watcher.Watch(files);
}

void Player::SetStrip() {
  std::vector<TimelineStrip::Bar> bars;
  for (const Layer& layer : Description.Layers) bars.push_back({layer.Start, layer.End});
  Strip.SetLayers(std::move(bars), Description.End);
}

void Player::Start(int32_t from) {
  MusicStamp = FileWatch::Read(Description.Music);
  OpenMusic();
  Seek(from);
  Music.Play();
  StartTicks = Window.Host().Ticks();
  LastTitleTicks = StartTicks - 1000;
}

// A production file's music does not loop: past its end the clock goes on in real time.
// Without music the player runs on the silent real-time clock.
void Player::OpenMusic() {
  Music.Stop();
  if (!Description.Music.empty()) Music.Open(Description.Music.c_str(), false);
}

void Player::SetLoop(int32_t from, int32_t to) {
  if (from < 0 || to <= from) {
    LoopStart = LoopEnd = -1;
  } else {
    LoopStart = from;
    LoopEnd = to;
  }
  Dirty = true;
}

int32_t Player::Time() {
  const int64_t time = static_cast<int64_t>(Music.PositionMs()) + Description.Lead;
  return static_cast<int32_t>(std::min<int64_t>(time, Description.End));
}

bool Player::IsPaused() const { return Music.Paused(); }

void Player::Seek(int32_t time) {
  time = std::clamp(time, 0, Description.End);
  Music.Seek(static_cast<uint32_t>(std::max(time - Description.Lead, 0)));
  Dirty = true;
}

void Player::TogglePause() {
  if (Music.Paused()) {
    // Resuming at the end starts over, from the loop's start where there is a loop.
    if (Time() >= Description.End) Seek(LoopActive() ? LoopStart : 0);
    Music.SetPaused(false);
  } else {
    Music.SetPaused(true);
  }
  Dirty = true;
}

void Player::KeyPressed(int key) {
  switch (key) {
    case KeySpace:
      TogglePause();
      break;
    case KeyRight:
      Seek(Time() + SmallStepMs);
      break;
    case KeyLeft:
      Seek(Time() - SmallStepMs);
      break;
    case KeyPageDown:
      Seek(Time() + LargeStepMs);
      break;
    case KeyPageUp:
      Seek(Time() - LargeStepMs);
      break;
    case KeyHome:
      Seek(0);
      break;
    case KeyBracketLeft:
      LoopStart = Time();
      if (LoopEnd <= LoopStart) LoopEnd = -1;
      Dirty = true;
      break;
    case KeyBracketRight:
      LoopEnd = Time();
      if (LoopStart < 0 || LoopStart >= LoopEnd) LoopStart = LoopEnd > 0 ? 0 : -1;
      Dirty = true;
      break;
    case KeyBackspace:
      SetLoop(-1, -1);
      break;
    case KeyTab:
      ShowStrip = !ShowStrip;
      Dirty = true;
      break;
    default:
      break;
  }
}

// A changed file is read again and the whole production rebuilt beside the one playing;
// only a build whose files all load replaces it. A damaged or half-written file leaves
// the last good version on screen, and its error line is printed once for this change.
void Player::Reload() {
  ProductionDescription next = Description;
  if (!ProductionPath.empty()) {
    std::string error;
    if (!ReadProductionFile(ProductionPath, next, error)) {
      Console << error << std::endl;
      return;
    }
  }
  Window.MakeCurrent();
  std::unique_ptr<Script> built = BuildScript(next, Window, [] {});
  if (!built->AllScenesLoaded()) {
    Console << "demo-player: keeping the last good version" << std::endl;
    Window.MakeCurrent();
    return;
  }
  const FileWatch::Stamp musicStamp = FileWatch::Read(next.Music);
  const bool musicChanged = next.Music != Description.Music || musicStamp != MusicStamp;
  const int32_t time = Time();
  const bool paused = Music.Paused();
  Current = std::move(built);
  Window.MakeCurrent();
  Description = std::move(next);
  SetStrip();
  WatchFiles();
  if (LoopEnd > Description.End) SetLoop(-1, -1);
  if (musicChanged) {
    // The music file may have changed as well: open it again where the picture is.
    MusicStamp = musicStamp;
    OpenMusic();
    Seek(time);
    // Paused before it is started, a paused player's music stays held: not a buffer is
    // heard and its clock does not move on between the two calls.
    if (paused) Music.SetPaused(true);
    Music.Play();
  }
  ++ReloadCount;
  Dirty = true;
  Console << "demo-player: reloaded" << std::endl;
}

bool Player::Frame() {
  KeyPresses keys;
  if (!Window.PumpMessages(&keys)) return false;
  for (int i = 0; i < keys.Count; ++i) KeyPressed(keys.Keys[i]);
  if (Watcher.TakeChange()) Reload();

  int32_t time = Time();
  if (!Music.Paused()) {
    if (LoopActive() && time >= LoopEnd) {
      Seek(LoopStart);
      time = Time();
    } else if (time >= Description.End) {
      Music.SetPaused(true);  // holds the last frame; Space starts over
      Dirty = true;
    }
  }
  Platform& clock = Window.Host();
  if (Music.Paused() && !Dirty) {
    clock.Sleep(PausedNapMs);
    return true;
  }
  // A key or a reload changed what the title shows (the pause mark, a time sought): it is
  // rewritten with this frame, not up to an interval later.
  const bool changed = Dirty;
  Dirty = false;

  Polycount = Current ? Current->Render(time) : 0;
  if (ShowStrip) Strip.Draw(Window.Width(), Window.Height(), time, LoopStart, LoopEnd);
  const uint32_t now = clock.Ticks();
  if (changed || now - LastTitleTicks >= TitleIntervalMs) {
    FormatPlayerTitle(TitleStats{Frames, now - StartTicks, static_cast<uint32_t>(time), Polycount},
                      Description.Name.c_str(), Music.Paused(), Title, sizeof Title);
    Window.SetTitle(Title);
    LastTitleTicks = now;
  }
  ++Frames;
  Window.Swap();
  return true;
}

void Player::Run() {
  while (Frame()) {
  }
}
