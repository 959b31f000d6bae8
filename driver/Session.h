// Session: one production played in one window, whoever runs it. It opens the window
// (shown, fullscreen or hidden), builds the Script from a ProductionDescription, keeps the
// clock (the music's position) and runs the only frame loop. Every program is a session:
// the demo plays it on the music clock, the player adds keys, the timeline strip and hot
// reload, and the frame tools drive it at fixed times without a clock. Owns the window and
// the Script; the music is the caller's, referred to while the clock runs.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "driver/Title.h"
#include "render/MessageOverlay.h"
#include "render/TimelineStrip.h"
#include "sync/SyncClient.h"
#include "timeline/ProductionFile.h"

class FrameTimes;
class GLWindow;
class NextVersion;
class Platform;
class ReloadLoader;
struct ReloadUpdate;
class Script;
namespace sound {
class Music;
}

// The window every production tool opens by default: 1024 x 768, no multisampling.
constexpr int WindowWidth = 1024;
constexpr int WindowHeight = 768;

// Opens the production's window with its GL context, titled `title`, hidden, no context
// current ("Init OpenGL ... ok!" or "failed!"). Null when it cannot be opened; then
// nothing is left open.
std::unique_ptr<GLWindow> InitOpenGL(Platform& platform, const char* title, bool fullscreen, std::ostream& console,
                                     int width = WindowWidth, int height = WindowHeight);
// Closes and destroys the window ("Kill OpenGL ... ok!"); prints nothing without one.
void KillOpenGL(std::unique_ptr<GLWindow>& window, std::ostream& console);
// Shows one black frame and pumps messages (a quit request stays pending for the loop).
void PresentBlankFrame(GLWindow& window);

// Builds the Script of a description in the window's (current) context; presentBlankFrame
// is called between the build's stages. Null when it could not be built. BuildScript is the
// one the programs use; tests hand in a scripted one.
using ScriptBuilder = std::function<std::unique_ptr<Script>(
    const ProductionDescription& production, GLWindow& window, const std::function<void()>& presentBlankFrame)>;

class Session {
 public:
  enum class Show { Window, Fullscreen, Hidden };

  // How the clock runs the frame loop.
  enum class Clock {
    // The demo: the music plays as a looping stream, its position is not held at the
    // production's end, and the loop ends after the frame that reaches the end.
    RunsOut,
    // The player: time is held within the production; at the end the picture holds, paused.
    Steered,
  };

  static constexpr int32_t SmallStepMs = 1000;   // Left / Right
  static constexpr int32_t LargeStepMs = 10000;  // Page Up / Page Down

  // Over the real machine: an SDL platform of the session's own, lines to standard output.
  Session();
  // Over a given platform (tests: a scripted one), lines to `console`.
  Session(Platform& platform, std::ostream& console);
  // Destroys the Script, then closes the window ("Kill OpenGL ... ok!").
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- start-up
  // Takes the description and opens its window ("Init OpenGL ..."), its context current,
  // shown unless Hidden, with one black frame. False when it cannot be opened; then nothing
  // is left open.
  bool OpenWindow(const ProductionDescription& production, Show show);
  // Builds the Script in the window (its context current, as OpenWindow leaves it), with a
  // black frame between the build's stages. False when the builder gave none.
  bool Build(const ScriptBuilder& builder);
  bool Build();  // with BuildScript
  // The frame tools' start: the window hidden, then the build.
  bool Open(const ProductionDescription& production = BuiltInProduction());
  // Teardown steps, for callers that interleave their own (the demo stops its music between
  // the two): the Script goes, then the window.
  void ReleaseScript();
  void CloseWindow();

  // ---- fixed times (the frame tools): no clock, no title
  // Composes the frame at this timeline time into the window's back buffer; returns its
  // polygon count. Allocates nothing after the first frame. Each frame is drawn with its own
  // history alone (iFrame 0, a step of 1/60 s), unless the frames come in order.
  int Render(int32_t time);
  // Later frames come in order, `seconds` apart (a capture at its frame rate): histories
  // (feedback, `previous`, iFrame) carry from frame to frame and step by exactly that.
  void RenderInOrder(float seconds);
  // Waits until the GL has finished the frame (for timing).
  void Finish();
  // Copies the back buffer into `pixels` (Width() x Height() x 4 bytes, RGBA, top row first),
  // opaque as the window shows it. Allocates nothing.
  void ReadBack(uint8_t* pixels);
  // Render, then ReadBack.
  int RenderFrame(int32_t time, uint8_t* pixels);

  // ---- the clock: the frame loop
  // Runs later frames on `music`'s position. The music is only referred to.
  void UseClock(sound::Music& music, Clock clock);
  // The player's authoring aids: keys, the timeline strip, and hot reload of
  // `productionFile` (empty: the built-in production), its scenes and its music. Files are
  // read on a loader thread; a new version is built in pieces across frames and shown at
  // one frame (NextVersion). Given before Build, a save made while it loads is not missed.
  void EnableAuthoring(std::string productionFile);
  // Called on the reload's loader thread after a change's files are read, before they are
  // parsed (tests slow a reload down with it). Give it before Build.
  void SetReloadReadHook(std::function<void()> hook) { ReloadReadHook = std::move(hook); }
  // Adds a line to `record` (not owned; null: none) for every frame presented from now on.
  void RecordFrameTimes(FrameTimes* record) { Record = record; }
  // The player's live link to a sync editor at `settings`' address (the production has a
  // tempo): every track is requested from it, its keys win while it is connected, its cursor
  // and pause steer the player, and the rows shown go back to it.
  void EnableSync(const SyncSettings& settings);
  // Opens the description's music (Steered clock) and starts at timeline time `from`.
  void Start(int32_t from);
  // One turn of the loop: messages and keys, reload, picture, title, swap. False once a
  // quit is pending, or (RunsOut) after the frame that reached the end was shown.
  bool Frame();
  // Frames until Frame says no.
  void Run();

  // ---- steering (the player)
  // Acts on one key press (an InputKey, with KeyWithShift when Shift was held). With a
  // tempo, Shift+Right and Shift+Left seek a bar, Up and Down a beat, and Shift snaps the
  // loop marks [ and ] to the nearest beat.
  void KeyPressed(int key);
  // Loops FROM to TO (timeline ms); FROM below 0 or TO not after FROM clears the loop.
  void SetLoop(int32_t from, int32_t to);

  // ---- what the session shows now
  // Timeline time: the music position plus the lead (held within 0 and the end when Steered).
  int32_t Time();
  bool Paused() const;
  int32_t LoopFrom() const { return LoopStart; }
  int32_t LoopTo() const { return LoopEnd; }
  bool StripShown() const { return ShowStrip; }
  const ProductionDescription& Production() const { return Description; }
  Script* Playing() const { return Current.get(); }
  GLWindow* Window() const { return View.get(); }
  int Reloads() const { return ReloadCount; }
  // The reload's loader (null unless authoring), and whether a new version is being built.
  const ReloadLoader* Loader() const { return Reloader.get(); }
  bool Reloading() const { return Building != nullptr; }
  uint32_t FramesShown() const { return Frames; }
  int32_t LastFrameTime() const { return LastTime; }
  // RunsOut: the frame at or past the production's end has been shown.
  bool ReachedTheEnd() const { return ReachedEnd; }
  int Width() const;
  int Height() const;

 private:
  void OpenMusic();
  // Makes the window's context current and remembers this session as the one that did.
  void MakeWindowCurrent();
  // Shows `line` over the picture from the next frame on (empty: nothing): why the last
  // save was refused, until a good one.
  void ShowRefusal(const std::string& line);
  void Seek(int32_t time);
  void TogglePause();
  // The player's aids once the playing version is built: the strip, the loader that watches
  // the files, and the message line.
  void StartAuthoringAids();
  // Starts watching the files once the playing version is built.
  void StartLoader();
  // The reload's share of a frame: takes the loader's update, builds a piece of it, and lets
  // it take over once built.
  void AdvanceReload();
  void TakeOver();
  void SetStrip();
  bool LoopActive() const { return LoopStart >= 0 && LoopEnd > LoopStart; }
  double BeatMs() const;
  // The beat of the tempo grid nearest `time` (the time itself without a tempo).
  int32_t NearestBeat(int32_t time) const;
  void PresentBlank();
  // Swaps the window's buffers and notes when, for the frame record.
  void SwapBuffers();
  // Asks the editor for every track of the Script not asked for yet, and maps the editor's
  // track numbers to the Script's tracks.
  void RequestTracks();
  // The editor's events of this frame: keys, its cursor, pause and save.
  void ServeLink();
  void SaveTracks();

  std::unique_ptr<Platform> OwnPlatform;  // only when the session made its own
  Platform& Host;
  std::ostream& Console;
  ProductionDescription Description;
  std::unique_ptr<GLWindow> View;
  std::unique_ptr<Script> Current;  // released before the window closes

  sound::Music* Music = nullptr;  // the clock, not owned; null for fixed times
  Clock Rules = Clock::RunsOut;
  bool Authoring = false;
  std::string ProductionPath;
  std::function<void()> ReloadReadHook;
  std::unique_ptr<ReloadLoader> Reloader;
  std::unique_ptr<ReloadUpdate> Update;  // what Building builds, until it takes over
  std::unique_ptr<NextVersion> Building;  // released before the window closes
  TimelineStrip Strip;
  std::unique_ptr<MessageOverlay> Message;  // the player's refusal line; made with the build when authoring
  FrameTimes* Record = nullptr;  // not owned
  int64_t LastSwapNs = 0;        // steady clock
  std::unique_ptr<SyncClient> Link;        // the player's live editor link, when asked for
  std::vector<std::string> RequestedNames;  // by the editor's track number
  std::vector<size_t> TrackOfRequest;      // by the editor's track number: the Script's track

  int32_t LoopStart = -1;
  int32_t LoopEnd = -1;
  bool ShowStrip = false;
  bool Dirty = true;         // the picture must be drawn again even while paused
  bool ReachedEnd = false;   // RunsOut: the frame at or past the end has been shown
  int ReloadCount = 0;
  uint32_t StartTicks = 0;
  uint32_t LastTitleTicks = 0;
  uint32_t Frames = 0;
  int32_t LastTime = 0;
  bool InOrder = false;  // fixed times: the frames come in order
  int PolyCount = 0;
  char TitleText[256] = {};
};
