// Player: plays a production in a window with its music and lets an author steer it:
// pause, seek, loop a passage, show the timeline strip, and see edited files at once (hot
// reload of the production file, every scene file and the music). demo-player's main()
// owns the window and music and hands them in; tests drive it with a scripted platform,
// music and clock. It owns the production it plays and the one it replaces it with.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "driver/FileWatch.h"
#include "platform/GLWindow.h"
#include "render/TimelineStrip.h"
#include "timeline/ProductionFile.h"

class Script;
namespace sound {
class Music;
}

class Player {
 public:
  static constexpr int32_t SmallStepMs = 1000;   // Left / Right
  static constexpr int32_t LargeStepMs = 10000;  // Page Up / Page Down

  // `productionFile` is the file the description was read from (empty for the built-in
  // production); it is watched and read again when it changes.
  Player(GLWindow& window, sound::Music& music, std::ostream& console, ProductionDescription production,
         std::string productionFile);
  ~Player();

  // Builds the production in the window (its context current). False when the scenes
  // could not all be loaded; the player then plays what did load.
  bool Build();
  // Opens the music and starts playing at timeline time `from`.
  void Start(int32_t from);
  // Loops FROM to TO (timeline ms); FROM below 0 or TO not after FROM clears the loop.
  void SetLoop(int32_t from, int32_t to);
  // One turn of the loop: keys, reload, picture, title. False once a quit is pending.
  bool Frame();
  // Frames until quit.
  void Run();

  // Acts on one key press (an InputKey), as Frame does for every key the window hands on.
  void KeyPressed(int key);

  // What the player shows now, for the title and for tests.
  int32_t Time();  // timeline time: music position + lead, within 0 and the end
  bool IsPaused() const;
  int32_t LoopFrom() const { return LoopStart; }
  int32_t LoopTo() const { return LoopEnd; }
  bool StripShown() const { return ShowStrip; }
  const ProductionDescription& Production() const { return Description; }
  Script* Playing() const { return Current.get(); }
  int Reloads() const { return ReloadCount; }

 private:
  void OpenMusic();
  void Seek(int32_t time);
  void TogglePause();
  void Reload();
  void WatchFiles();
  void SetStrip();
  bool LoopActive() const { return LoopStart >= 0 && LoopEnd > LoopStart; }

  GLWindow& Window;
  sound::Music& Music;
  std::ostream& Console;
  ProductionDescription Description;
  std::string ProductionPath;
  std::unique_ptr<Script> Current;
  FileWatch Watcher;
  TimelineStrip Strip;
  int32_t LoopStart = -1;
  int32_t LoopEnd = -1;
  bool ShowStrip = false;
  bool Dirty = true;  // the picture must be drawn again even while paused
  int ReloadCount = 0;
  uint32_t StartTicks = 0;
  uint32_t LastTitleTicks = 0;
  uint32_t Frames = 0;
  int Polycount = 0;
  char Title[256] = {};
  FileWatch::Stamp MusicStamp;  // the music file as last opened
};
