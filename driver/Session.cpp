// Session (see Session.h): start-up in a fixed order, the one frame loop and teardown in
// reverse. The music is the clock here as in every program: every seek, pause and loop goes
// through it, and the picture follows its position.
//
// Index
//   [start-up]  the window, the build, teardown
//   [frames]    fixed times, and the frame loop on the clock
//   [the editor link]  the live sync editor: tracks asked for, its events, saves
//   [steering]  keys, seeks, the loop, reload
#include "driver/Session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <iostream>
#include <utility>

#include "driver/FrameTimes.h"
#include "driver/NextVersion.h"
#include "driver/ReloadLoader.h"
#include "platform/GLWindow.h"
#include "platform/SdlPlatform.h"
#include "production/ProductionBuild.h"
#include "production/Script.h"
#include "render/GlFunctions.h"
#include "render/ReadBack.h"
#include "sound/Music.h"
#include "sync/EditorKeys.h"
#include "timeline/ProductionTracks.h"

namespace {

// The session whose window's context it made current last. Several sessions may live side
// by side in one process (the tests, the benchmark's comparison): a frame or a read-back
// makes its own window current again only when another's was made current since.
const Session* SessionWithContext = nullptr;

constexpr uint32_t PausedNapMs = 10;  // while nothing changes on a paused picture

// The GL work of a reload done in one frame, at most (and at least one piece of it): small
// beside a frame of the production (over 10 ms on the machines it is played on).
constexpr std::chrono::nanoseconds ReloadShareOfAFrame = std::chrono::milliseconds(3);

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// ------------------------------------------------------------------ [start-up]

std::unique_ptr<GLWindow> InitOpenGL(Platform& platform, const char* title, bool fullscreen, std::ostream& console,
                                     int width, int height) {
  constexpr int WindowSamples = 0;  // no multisampling
  console << "Init OpenGL ... " << std::flush;
  auto window = std::make_unique<GLWindow>(platform);
  if (window->Create(title, width, height, WindowSamples, fullscreen)) {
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

Session::Session() : OwnPlatform(std::make_unique<SdlPlatform>()), Host(*OwnPlatform), Console(std::cout) {}

Session::Session(Platform& platform, std::ostream& console) : Host(platform), Console(console) {}

Session::~Session() {
  ReleaseScript();
  CloseWindow();
}

bool Session::OpenWindow(const ProductionDescription& production, Show show) {
  Description = production;
  View = InitOpenGL(Host, Description.Name.c_str(), show == Show::Fullscreen, Console, Description.WindowWidth,
                    Description.WindowHeight);
  if (!View) return false;
  MakeWindowCurrent();
  if (show != Show::Hidden) View->Show();
  PresentBlank();
  return true;
}

void Session::PresentBlank() {
  PresentBlankFrame(*View);
  LastSwapNs = SteadyNs();
}

void Session::SwapBuffers() {
  View->Swap();
  const int64_t now = SteadyNs();
  if (Record) {
    const int32_t layers =
        Current ? static_cast<int32_t>(std::min<size_t>(Current->ShownLayers().size(), Current->TargetCount())) : 0;
    Record->Add(LastTime, now - LastSwapNs, layers, PolyCount);
  }
  LastSwapNs = now;
}

bool Session::Build(const ScriptBuilder& builder) {
  if (!View) return false;
  // The files' stamps are taken before the build reads them: a save made meanwhile is seen.
  if (Authoring) Reloader = std::make_unique<ReloadLoader>(ProductionPath, Description);
  Current = builder(Description, *View, [this] { PresentBlank(); });
  if (Authoring) StartAuthoringAids();
  Dirty = true;
  return Current != nullptr;
}

void Session::StartAuthoringAids() {
  SetStrip();
  StartLoader();
  // Without the GL 3.3 entry points the player goes on without its message line.
  std::string error;
  auto message = std::make_unique<MessageOverlay>();
  if (LoadGl33Functions(Host, error) && message->Build(error)) Message = std::move(message);
}

void Session::StartLoader() {
  if (!Reloader) Reloader = std::make_unique<ReloadLoader>(ProductionPath, Description);
  Reloader->SetReadHook(ReloadReadHook);
  std::vector<bool> loaded;
  for (const ProductionScene& scene : Description.Scenes) {
    const auto& entries = Current->SceneEntries();
    loaded.push_back(std::any_of(entries.begin(), entries.end(), [&](const std::shared_ptr<SceneEntry>& entry) {
      return entry->Scene && scene.File == entry->FileName && scene.Alias == entry->Alias;
    }));
  }
  Reloader->Start(std::move(loaded));
}

bool Session::Build() { return Build(BuildScript); }

bool Session::Open(const ProductionDescription& production) {
  return OpenWindow(production, Show::Hidden) && Build();
}

// The Script makes the window's context current itself to release its GL objects. The loader
// goes first: it parses nothing more once the Script it reads for is gone.
void Session::ReleaseScript() {
  Reloader.reset();
  Building.reset();
  Update.reset();
  Current.reset();
}

void Session::CloseWindow() {
  if (Message && View) MakeWindowCurrent();  // its GL objects go with the window's context
  Message.reset();
  if (SessionWithContext == this) SessionWithContext = nullptr;
  KillOpenGL(View, Console);
}

void Session::ShowRefusal(const std::string& line) {
  if (!Message || Message->Text() == line) return;
  Message->SetText(line, View->Width());
  Dirty = true;  // a paused picture shows it at once
}

void Session::MakeWindowCurrent() {
  View->MakeCurrent();
  SessionWithContext = this;
}

int Session::Width() const { return View ? View->Width() : 0; }

int Session::Height() const { return View ? View->Height() : 0; }

// ------------------------------------------------------------------ [frames]

int Session::Render(int32_t time) {
  if (!Current || !View) return 0;
  // Several sessions may live side by side (the benchmark alternates two): the Script
  // expects its window's context current.
  MakeWindowCurrent();
  if (!InOrder) Current->ClearHistories();
  return Current->Render(time);
}

void Session::RenderInOrder(float seconds) {
  InOrder = true;
  if (Current) Current->UseFixedStep(seconds);
}

void Session::Finish() { FinishFrame(); }

void Session::ReadBack(uint8_t* pixels) {
  if (View && SessionWithContext != this) MakeWindowCurrent();
  ReadBackFrame(Width(), Height(), pixels);
}

int Session::RenderFrame(int32_t time, uint8_t* pixels) {
  const int polyCount = Render(time);
  ReadBack(pixels);
  return polyCount;
}

void Session::UseClock(sound::Music& music, Clock clock) {
  Music = &music;
  Rules = clock;
  StartTicks = Host.Ticks();
  LastTitleTicks = StartTicks;
}

void Session::EnableAuthoring(std::string productionFile) {
  Authoring = true;
  ProductionPath = std::move(productionFile);
  if (Current && !Reloader) StartAuthoringAids();
}

void Session::Start(int32_t from) {
  OpenMusic();
  Seek(from);
  Music->Play();
  StartTicks = Host.Ticks();
  LastTitleTicks = StartTicks - 1000;  // the first frame is titled at once
}

// A production file's music does not loop: past its end the clock goes on in real time.
// Without music the session runs on the silent real-time clock.
void Session::OpenMusic() {
  Music->Stop();
  if (!Description.Music.empty()) Music->Open(Description.Music.c_str(), false);
}

int32_t Session::Time() {
  if (!Music) return 0;
  if (Rules == Clock::RunsOut) {
    // Unsigned, as the music reports it; the demo's position is never held at the end.
    return static_cast<int32_t>(Music->PositionMs() + static_cast<uint32_t>(Description.Lead));
  }
  const int64_t time = static_cast<int64_t>(Music->PositionMs()) + Description.Lead;
  return static_cast<int32_t>(std::min<int64_t>(time, Description.End));
}

bool Session::Paused() const { return Music && Music->Paused(); }

bool Session::Frame() {
  if (!View || !Music) return false;
  KeyPresses keys;
  if (!View->PumpMessages(Authoring ? &keys : nullptr)) return false;
  if (ReachedEnd) return false;
  for (int i = 0; i < keys.Count; ++i) KeyPressed(keys.Keys[i]);
  if (Reloader) AdvanceReload();
  if (Link) ServeLink();

  int32_t time = Time();
  if (Rules == Clock::Steered && !Music->Paused()) {
    if (LoopActive() && time >= LoopEnd) {
      Seek(LoopStart);
      time = Time();
    } else if (time >= Description.End) {
      Music->SetPaused(true);  // holds the last frame; Space starts over
      Dirty = true;
    }
  }
  if (Rules == Clock::Steered && Music->Paused() && !Dirty) {
    Host.Sleep(PausedNapMs);
    return true;
  }
  // A key or a reload changed what the title shows (the pause mark, a time sought): it is
  // rewritten with this frame, not up to an interval later.
  const bool changed = Dirty;
  Dirty = false;

  // The grid's row shown (-1 without a tempo): in the title, and to the editor, which follows
  // it (never one it named itself).
  const int64_t row =
      Description.Tempo ? static_cast<int64_t>(std::floor(Description.Tempo->RowAt(time / 1000.0))) : -1;
  if (Link && row >= 0) Link->ShowRow(static_cast<uint32_t>(row));
  const uint32_t elapsed = Host.Ticks() - StartTicks;
  // The frame at or past the end is still rendered and shown; the loop ends before the next.
  if (Rules == Clock::RunsOut) ReachedEnd = static_cast<uint32_t>(time) >= static_cast<uint32_t>(Description.End);
  // Another session's window may have been made current since this one's last frame.
  if (SessionWithContext != this) MakeWindowCurrent();
  PolyCount = Current ? Current->Render(time) : 0;
  if (ShowStrip) Strip.Draw(View->Width(), View->Height(), time, LoopStart, LoopEnd);
  if (Message) Message->Draw(View->Width(), View->Height());
  // Unsigned difference: correct across a wrap of the millisecond counter.
  const bool titleDue = (changed && Rules == Clock::Steered) || Host.Ticks() - LastTitleTicks >= TitleIntervalMs;
  if (titleDue) {
    const TitleTime shown = Rules == Clock::Steered ? TitleTime::Milliseconds : TitleTime::Seconds;
    TitleStats stats{Frames, elapsed, static_cast<uint32_t>(time), PolyCount};
    stats.Row = row;
    FormatTitle(stats, Description.Name.c_str(), shown, Music->Paused(), TitleText, sizeof TitleText);
    View->SetTitle(TitleText);
    LastTitleTicks = Host.Ticks();
  }
  ++Frames;
  LastTime = time;
  SwapBuffers();
  return true;
}

void Session::Run() {
  while (Frame()) {
  }
}

// ------------------------------------------------------------------ [the editor link]

void Session::EnableSync(const SyncSettings& settings) {
  Link = std::make_unique<SyncClient>(settings);
  RequestTracks();
}

void Session::RequestTracks() {
  if (!Link || !Current) return;
  const SyncTracks& tracks = Current->Tracks();
  for (size_t number = 0; number < RequestedNames.size(); ++number) {
    TrackOfRequest[number] = tracks.Find(RequestedNames[number]);
  }
  for (const SyncTrack& track : tracks.All()) {
    if (std::find(RequestedNames.begin(), RequestedNames.end(), track.Name()) != RequestedNames.end()) continue;
    Link->RequestTrack(track.Name());
    RequestedNames.push_back(track.Name());
    TrackOfRequest.push_back(tracks.Find(track.Name()));
    Current->Tracks()[TrackOfRequest.back()].Reserve(256);  // live edits allocate nothing
  }
}

void Session::ServeLink() {
  Link->Drain([this](const EditorEvent& event) {
    if (!Current) return;
    if (ApplyEditorKeys(event, Current->Tracks(), TrackOfRequest)) {
      Dirty = true;
      return;
    }
    switch (event.What) {
      case EditorEvent::Type::SetRow:
        // The picture shows the editor's row; a row before the lead starts the music at 0.
        if (Description.Tempo) Seek(static_cast<int32_t>(std::lround(Description.Tempo->SecondsAt(event.Row) * 1000.0)));
        break;
      case EditorEvent::Type::Pause:
        Music->SetPaused(event.Paused);
        Dirty = true;
        break;
      case EditorEvent::Type::SaveTracks:
        SaveTracks();
        break;
      default:
        Dirty = true;
        break;
    }
  });
}

void Session::SaveTracks() {
  const std::string path = TrackFileToSave(Description, ProductionPath);
  std::string error;
  if (!SaveProductionTracks(Description, Current->Tracks(), path, error)) {
    Console << error << std::endl;
    return;
  }
  // Without a track file of its own the production is not changed: the author adds it.
  if (Description.TrackFilePath.empty()) {
    Console << "demo-player: saved the editor's tracks to " << path << " (name it as \"track_file\" to use it)"
            << std::endl;
  } else {
    Console << "demo-player: saved the editor's tracks to " << path << std::endl;
  }
}

// ------------------------------------------------------------------ [steering]

void Session::SetLoop(int32_t from, int32_t to) {
  if (from < 0 || to <= from) {
    LoopStart = LoopEnd = -1;
  } else {
    LoopStart = from;
    LoopEnd = to;
  }
  Dirty = true;
}

void Session::Seek(int32_t time) {
  time = std::clamp(time, 0, Description.End);
  Music->Seek(static_cast<uint32_t>(std::max(time - Description.Lead, 0)));
  if (Current) Current->ClearHistories();  // a seek or a loop's return starts every history afresh
  Dirty = true;
}

void Session::TogglePause() {
  if (Music->Paused()) {
    // Resuming at the end starts over, from the loop's start where there is a loop.
    if (Time() >= Description.End) Seek(LoopActive() ? LoopStart : 0);
    Music->SetPaused(false);
  } else {
    Music->SetPaused(true);
  }
  Dirty = true;
}

// With a tempo: the length of a beat in timeline ms; 0 without one.
double Session::BeatMs() const { return Description.Tempo ? 60000.0 / Description.Tempo->Bpm : 0.0; }

int32_t Session::NearestBeat(int32_t time) const {
  const double beat = BeatMs();
  if (beat <= 0.0) return time;
  return static_cast<int32_t>(std::lround(std::round(time / beat) * beat));
}

void Session::KeyPressed(int key) {
  if (!Music) return;
  const bool shift = (key & KeyWithShift) != 0;
  key &= ~KeyWithShift;
  const double beat = BeatMs();
  const double bar = beat * (Description.Tempo ? Description.Tempo->BeatsPerBar : 0);
  const auto seekBy = [this](double ms) { Seek(static_cast<int32_t>(std::lround(Time() + ms))); };
  switch (key) {
    case KeySpace:
      TogglePause();
      break;
    case KeyRight:
      seekBy(shift && bar > 0.0 ? bar : SmallStepMs);
      break;
    case KeyLeft:
      seekBy(shift && bar > 0.0 ? -bar : -SmallStepMs);
      break;
    case KeyUp:
      if (beat > 0.0) seekBy(beat);
      break;
    case KeyDown:
      if (beat > 0.0) seekBy(-beat);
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
      LoopStart = shift ? NearestBeat(Time()) : Time();
      if (LoopEnd <= LoopStart) LoopEnd = -1;
      Dirty = true;
      break;
    case KeyBracketRight:
      LoopEnd = shift ? NearestBeat(Time()) : Time();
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

void Session::SetStrip() {
  std::vector<TimelineStrip::Bar> bars;
  for (const Layer& layer : Description.Layers) bars.push_back({layer.Start, layer.End});
  Strip.SetLayers(std::move(bars), Description.End);
  Strip.SetGrid(BeatMs(), Description.Tempo ? Description.Tempo->BeatsPerBar : 4);
  Strip.SetTracks(Current && Current->Tracks().Count() > 0 ? &Current->Tracks() : nullptr);
}

// A changed file is read and parsed on the loader's thread; here the new version is built
// in pieces, a few milliseconds a frame, beside the one playing, and takes over at one
// frame. A damaged or half-written file leaves the last good version on screen, and its
// error line is printed once for this change.
void Session::AdvanceReload() {
  if (!Building) {
    if (!Reloader->HasUpdate()) return;
    Update = Reloader->TakeUpdate();
    if (!Update) return;
    if (!Update->Refusal.empty()) {
      Console << Update->Refusal << std::endl;
      ShowRefusal(Update->Refusal);
      Update.reset();
      Reloader->Finished(false);
      return;
    }
    Building = std::make_unique<NextVersion>(*Update, *Current, Description, *View);
  }
  MakeWindowCurrent();
  if (!Building->Step(ReloadShareOfAFrame)) return;
  if (Building->Refused()) {
    Console << "demo-player: keeping the last good version" << std::endl;
    ShowRefusal(Building->Refusal());
    Building.reset();
    Update.reset();
    MakeWindowCurrent();
    Reloader->Finished(false);
    return;
  }
  TakeOver();
  Reloader->Finished(true);
}

void Session::TakeOver() {
  const int32_t time = Time();
  const bool paused = Music->Paused();
  // The version playing goes, and with it the scenes only it held.
  std::unique_ptr<Script> next = Building->TakeScript();
  Building.reset();
  if (Link && Link->Connected()) {
    // The editor's keys win while it is connected: the tracks it holds keep its keys.
    for (size_t number = 0; number < RequestedNames.size(); ++number) {
      const size_t from = TrackOfRequest[number];
      const size_t to = next->Tracks().Find(RequestedNames[number]);
      if (from != SyncTracks::NoTrack && to != SyncTracks::NoTrack) {
        next->Tracks()[to].ClearKeys();
        for (const SyncKey& key : Current->Tracks()[from].Keys()) next->Tracks()[to].SetKey(key);
      }
    }
  }
  Current = std::move(next);
  MakeWindowCurrent();
  ShowRefusal("");
  Description = std::move(Update->Production);
  SetStrip();
  if (Link) RequestTracks();
  if (LoopEnd > Description.End) SetLoop(-1, -1);
  if (Update->MusicChanged) {
    // Opened again where the picture is, decoded already.
    if (Description.Music.empty()) {
      Music->Stop();
    } else {
      Music->OpenPrepared(std::move(Update->Music), false);
    }
    Seek(time);
    // Paused before it is started, a paused player's music stays held: not a buffer is
    // heard and its clock does not move on between the two calls.
    if (paused) Music->SetPaused(true);
    Music->Play();
  }
  Update.reset();
  ++ReloadCount;
  Dirty = true;
  Console << "demo-player: reloaded" << std::endl;
}
