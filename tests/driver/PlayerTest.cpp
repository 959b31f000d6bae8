// Tests of the player: its keys, pressed through the window's event pump and seen in the
// music's calls, the title and the picture; its loop; and hot reload of a changed, a
// damaged and a broken file. The player draws for real (SDL's offscreen driver) a one-layer
// production whose scene is written with the scene writer: a quad that is on one half of
// the picture before 2 s of layer time and on the other half after. Time is scripted: the
// music follows a clock that moves only when a test moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/FrameTimes.h"
#include "driver/ReloadLoader.h"
#include "driver/Session.h"
#include "platform/GLWindow.h"
#include "production/ProductionFixtures.h"
#include "production/Script.h"
#include "support/FakeMusic.h"
#include "support/ScriptedSdlPlatform.h"
#include "timeline/ProductionFile.h"

namespace {

using fixtures::Rgb;
using Lines = std::vector<std::string>;

constexpr int WindowWidth = 256;  // render targets 256 x 128: the picture fills rows 32 to 159
constexpr int WindowHeight = 192;
constexpr int32_t End = 20000;
constexpr int32_t Lead = 50;  // the production's default
constexpr Rgb Backdrop{30, 30, 200};
constexpr Rgb Quad{255, 255, 255};
constexpr Rgb OtherBackdrop{30, 200, 30};
constexpr Rgb LitBar{255, 140, 26};  // the strip's bar of an active layer

// The production file: one scene, one layer over the whole production, and music when
// asked for (the scripted music never reads the file).
std::string ProductionText(int32_t layerStart = 0, bool withMusic = false) {
  return std::string(R"({"name": "PLAYERTEST", "end": 20000,)") + (withMusic ? R"( "music": "song.mp3",)" : "") + R"(
  "window": {"width": 256, "height": 192}, "render_targets": {"count": 1, "width": 256, "height": 128},
  "scenes": [{"alias": "QUAD", "file": "quad.vx8"}],
  "layers": [{"start": )" +
         std::to_string(layerStart) + R"(, "end": 20000, "scene": "QUAD", "camera": "Camera01"}]}
)";
}

// A production of two scenes, each seen through a layer of its own over the whole run:
// QUAD (quad.vx8) under OTHER (other.vx8), in `targets` render targets `targetWidth` wide.
std::string TwoSceneText(int32_t layerStart = 0, int targetWidth = 256, int targets = 2) {
  return R"({"name": "PLAYERTEST", "end": 20000, "window": {"width": 256, "height": 192},
  "render_targets": {"count": )" +
         std::to_string(targets) + R"(, "width": )" + std::to_string(targetWidth) + R"(, "height": 128},
  "scenes": [{"alias": "QUAD", "file": "quad.vx8"}, {"alias": "OTHER", "file": "other.vx8"}],
  "layers": [{"start": )" +
         std::to_string(layerStart) + R"(, "end": 20000, "scene": "QUAD", "camera": "Camera01"},
             {"start": 0, "end": 20000, "scene": "OTHER", "camera": "Camera01", "order": 1}]}
)";
}

// Replaces a file whole, as an editor that saves through a new file does, so the player's
// watcher never sees it half-written unless a test means it to. The pause first lets the
// file system's clock move on, so the new file's stamp differs even at the same size.
void Replace(const std::string& path, const std::function<void(const std::string&)>& write) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string next = path + ".new";
  write(next);
  std::filesystem::rename(next, path);
}
void ReplaceText(const std::string& path, const std::string& text) {
  Replace(path, [&](const std::string& file) { std::ofstream(file, std::ios::binary) << text; });
}
void ReplaceScene(const std::string& path, const Scene& scene) {
  Replace(path, [&](const std::string& file) { fixtures::Write(scene, file); });
}

size_t CountLines(const std::string& text, const std::string& start) {
  size_t count = 0;
  for (const std::string& line : fixtures::Lines(text)) count += line.rfind(start, 0) == 0;
  return count;
}

// Public: the tables of cases below make their changes through it.
class PlayerTest : public testing::Test {
 public:
  void SetUp() override {
    fixtures::Write(*fixtures::HalfQuadScene(Backdrop, Quad), ScenePath());
    ReplaceText(ProductionPath(), ProductionText());
    std::string error;
    ASSERT_TRUE(ReadProductionFile(ProductionPath(), Description, error)) << error;
  }
  void TearDown() override {
    if (Player) {
      testing::internal::CaptureStdout();
      Player.reset();
      testing::internal::GetCapturedStdout();
    }
  }

  // Plays the production file as it now is.
  void UseProductionFile(const std::string& text) {
    ReplaceText(ProductionPath(), text);
    std::string error;
    ASSERT_TRUE(ReadProductionFile(ProductionPath(), Description, error)) << error;
  }

  // Builds the production and starts playing at `from`, then shows the first frame. The
  // reload's loader calls `readHook` after it has read a change.
  void Start(int32_t from, std::function<void()> readHook = {}) {
    Player = std::make_unique<Session>(Backend, Console);
    ASSERT_TRUE(Player->OpenWindow(Description, Session::Show::Hidden));
    Player->EnableAuthoring(ProductionPath());
    Player->SetReloadReadHook(std::move(readHook));
    testing::internal::CaptureStdout();  // the Script's loading lines
    const bool built = Player->Build() && Player->Playing()->AllScenesLoaded();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(built) << printed;
    Player->UseClock(Music, Session::Clock::Steered);
    Player->Start(from);
    Console.str("");  // the window's opening line; the tests read what follows
    Backend.Swaps = 0;  // the start-up's black frames; the tests count the player's own
    ASSERT_TRUE(Player->Frame());
  }

  // Presses the keys in one go and lets the player take one turn; false once it quits.
  bool Press(std::initializer_list<int> keys) {
    for (int key : keys) Backend.QueueKey(key);
    return Player->Frame();
  }
  bool Press(int key) { return Press({key}); }
  void Pause() {
    ASSERT_TRUE(Press(KeySpace));
    ASSERT_TRUE(Player->Paused());
  }

  // Frames until `done`, or false after about five seconds (the watcher polls every 200 ms).
  bool FramesUntil(const std::function<bool()>& done) {
    for (int turn = 0; turn < 250; ++turn) {
      if (!Player->Frame()) return false;
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Frames for about 600 ms: long enough for the watcher to have noticed anything there was.
  void FramesForAWhile() {
    for (int turn = 0; turn < 30; ++turn) {
      Player->Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Makes `change`, then takes frames until `done` (false when it never is) and, with
  // `settle`, for a while longer. What the Script and the loader print meanwhile is kept
  // in Printed.
  bool AfterChange(const std::function<void()>& change, const std::function<bool()>& done, bool settle = false) {
    testing::internal::CaptureStdout();
    change();
    const bool happened = FramesUntil(done);
    if (settle) FramesForAWhile();
    Printed = testing::internal::GetCapturedStdout();
    return happened;
  }
  std::function<bool()> Reloaded(int times) const {
    return [this, times] { return Player->Reloads() == times; };
  }

  std::string Title() const { return Backend.Titles.empty() ? "" : Backend.Titles.back(); }
  bool TitlePaused() const {
    const std::string paused = " [PAUSED]";
    const std::string title = Title();
    return title.size() >= paused.size() && title.compare(title.size() - paused.size(), paused.size(), paused) == 0;
  }
  // The title's TIME field as the player shows it: "TIME 00:05.050".
  static std::string TimeField(int32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "TIME %02d:%02d.%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
  }
  std::string LastSeek() const {
    for (auto line = MusicLog.rbegin(); line != MusicLog.rend(); ++line) {
      if (line->rfind("music.Seek ", 0) == 0) return *line;
    }
    return "";
  }
  size_t CountMusicCalls(const std::string& call) const {
    return static_cast<size_t>(std::count(MusicLog.begin(), MusicLog.end(), call));
  }

  // The picture beside the centre line, left and right, in the window's last frame.
  Rgb LeftSide() const { return fixtures::PixelAt(*Player->Window(), WindowWidth / 8, WindowHeight / 2); }
  Rgb RightSide() const { return fixtures::PixelAt(*Player->Window(), WindowWidth * 7 / 8, WindowHeight / 2); }
  // The quad is on one side and the backdrop on the other; which side tells the time.
  void ExpectQuadOnOneSide(const Rgb& backdrop = Backdrop) const {
    const Rgb left = LeftSide();
    const Rgb right = RightSide();
    EXPECT_TRUE((fixtures::Near(left, Quad, 2) && fixtures::Near(right, backdrop, 2)) ||
                (fixtures::Near(left, backdrop, 2) && fixtures::Near(right, Quad, 2)))
        << left << " " << right;
  }

  // Pixels of the message line's colour across the top of the window's last frame.
  size_t MessagePixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(Player->Width()) * Player->Height() * 4);
    Player->ReadBack(pixels.data());
    size_t count = 0;
    for (size_t i = 0; i < static_cast<size_t>(Player->Width()) * 24 * 4; i += 4) {
      count += fixtures::Near(Rgb{pixels[i], pixels[i + 1], pixels[i + 2]}, Rgb{255, 217, 140}, 8) ? 1 : 0;
    }
    return count;
  }

  std::string ScenePath() const { return Folder.File("quad.vx8"); }
  std::string ProductionPath() const { return Folder.File("show.json"); }

  fixtures::TempFolder Folder;
  ScriptedSdlPlatform Backend;
  Lines MusicLog;
  FakeMusic Music{MusicLog, &Backend};
  std::ostringstream Console;
  ProductionDescription Description;
  std::unique_ptr<Session> Player;
  std::string Printed;
};

TEST_F(PlayerTest, StartsSilentAtTheGivenTimeAndShowsItInTheTitle) {
  Start(5050);
  EXPECT_EQ(MusicLog, (Lines{"music.Stop", "music.Seek 5000", "music.Play"}));  // no music: the silent clock
  EXPECT_EQ(Player->Time(), 5050);
  EXPECT_FALSE(Player->Paused());
  EXPECT_EQ(Title(), "PLAYERTEST :: 0.00 FPS, PATTERN 0, TIME 00:05.050, POLYCOUNT 2");
  EXPECT_EQ(Backend.Swaps, 1);
  ExpectQuadOnOneSide();

  // The picture follows the music: two seconds of clock later it shows 00:07.050.
  Backend.AdvanceClock(2000);
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Player->Time(), 7050);
  EXPECT_EQ(Backend.Swaps, 2);
}

struct Key {
  int Code;
  bool Repeat = false;
};

struct SeekCase {
  const char* Name;
  int32_t From;
  std::vector<Key> Keys;
  int32_t Time;
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.Name; }

class PlayerSeekTest : public PlayerTest, public testing::WithParamInterface<std::tuple<SeekCase, bool>> {};

// Each seek lands the music at the new time less the lead, and the frame shown right after
// the key is the new time's, playing or paused.
TEST_P(PlayerSeekTest, KeysMoveTheMusicAndThePictureFollows) {
  const auto& [c, paused] = GetParam();
  Start(c.From);
  if (paused) Pause();
  const int swapsBefore = Backend.Swaps;
  for (const Key& key : c.Keys) Backend.QueueKey(key.Code, key.Repeat);
  ASSERT_TRUE(Player->Frame());

  EXPECT_EQ(Player->Time(), c.Time);
  EXPECT_EQ(LastSeek(), "music.Seek " + std::to_string(std::max(c.Time - Lead, 0)));
  EXPECT_EQ(Backend.Swaps, swapsBefore + 1) << "the new frame is shown at once";
  EXPECT_NE(Title().find(TimeField(c.Time)), std::string::npos) << Title();
  if (paused) {
    EXPECT_TRUE(Player->Paused());
    EXPECT_TRUE(TitlePaused()) << Title();
    EXPECT_EQ(CountMusicCalls("music.SetPaused 0"), 0u) << "a seek does not resume";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerSeekTest,
    testing::Combine(testing::Values(SeekCase{"Right", 5050, {{KeyRight}}, 6050},
                                     SeekCase{"Left", 5050, {{KeyLeft}}, 4050},
                                     SeekCase{"PageDown", 5050, {{KeyPageDown}}, 15050},
                                     SeekCase{"PageUp", 15050, {{KeyPageUp}}, 5050},
                                     SeekCase{"Home", 5050, {{KeyHome}}, Lead},
                                     SeekCase{"LeftClampsAtTheStart", 500, {{KeyLeft}}, Lead},
                                     SeekCase{"PageUpClampsAtTheStart", 5050, {{KeyPageUp}}, Lead},
                                     SeekCase{"RightClampsAtTheEnd", 19500, {{KeyRight}}, End},
                                     SeekCase{"PageDownClampsAtTheEnd", 15050, {{KeyPageDown}}, End},
                                     SeekCase{"HeldRightRepeats", 5050, {{KeyRight}, {KeyRight, true}, {KeyRight, true}}, 8050},
                                     SeekCase{"KeysAddUp", 5050, {{KeyRight}, {KeyRight}, {KeyLeft}, {KeyPageDown}}, 16050}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<SeekCase, bool>>& info) {
      return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "Paused" : "Playing");
    });

TEST_F(PlayerTest, SpacePausesAndResumesPictureMusicAndTitleTogether) {
  Start(5050);
  ASSERT_TRUE(Press(KeySpace));
  EXPECT_EQ(MusicLog.back(), "music.SetPaused 1");
  EXPECT_TRUE(Player->Paused());
  EXPECT_TRUE(TitlePaused()) << Title();
  // Resumed in the next frame, the title drops the mark with that frame.
  ASSERT_TRUE(Press(KeySpace));
  EXPECT_EQ(MusicLog.back(), "music.SetPaused 0");
  EXPECT_FALSE(TitlePaused()) << Title();
  ASSERT_TRUE(Press(KeySpace));
  EXPECT_TRUE(TitlePaused()) << Title();

  // While paused the clock runs on, but neither the music nor the picture move, and
  // nothing is drawn again: the player naps instead.
  const int swaps = Backend.Swaps;
  const uint32_t slept = Backend.SleptMs;
  Backend.AdvanceClock(3000);
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Player->Time(), 5050);
  EXPECT_EQ(Backend.Swaps, swaps);
  EXPECT_GT(Backend.SleptMs, slept);

  ASSERT_TRUE(Press(KeySpace));
  EXPECT_EQ(MusicLog.back(), "music.SetPaused 0");
  EXPECT_FALSE(Player->Paused());
  EXPECT_FALSE(TitlePaused()) << Title();
  Backend.AdvanceClock(1000);
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Player->Time(), 6050);
}

TEST_F(PlayerTest, WhilePausedASeekShowsTheNewFrameAtOnce) {
  Start(0);
  Pause();
  ExpectQuadOnOneSide();
  const Rgb leftBefore = LeftSide();
  const Rgb rightBefore = RightSide();
  const int swaps = Backend.Swaps;
  const uint32_t clock = Backend.Ticks();

  ASSERT_TRUE(Press(KeyPageDown));
  // One frame at the new time, drawn without the music or the clock moving.
  EXPECT_EQ(Backend.Swaps, swaps + 1);
  EXPECT_EQ(Backend.Ticks(), clock);
  EXPECT_EQ(Player->Time(), 10050);
  EXPECT_TRUE(Player->Paused());
  EXPECT_NE(Title().find("TIME 00:10.050, POLYCOUNT 2 [PAUSED]"), std::string::npos) << Title();
  // The quad has moved to the other half.
  ExpectQuadOnOneSide();
  EXPECT_TRUE(fixtures::Near(LeftSide(), rightBefore, 2)) << LeftSide();
  EXPECT_TRUE(fixtures::Near(RightSide(), leftBefore, 2)) << RightSide();
}

TEST_F(PlayerTest, AtTheEndThePictureHoldsAndSpaceStartsOver) {
  Start(19050);
  Backend.AdvanceClock(2000);  // the music runs past the end
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Player->Time(), End);
  EXPECT_TRUE(Player->Paused());
  EXPECT_NE(Title().find(TimeField(End)), std::string::npos) << Title();
  EXPECT_TRUE(TitlePaused()) << Title();

  ASSERT_TRUE(Press(KeySpace));
  EXPECT_FALSE(Player->Paused());
  EXPECT_EQ(LastSeek(), "music.Seek 0");
  EXPECT_EQ(Player->Time(), Lead);

  // With a loop, from the loop's start.
  Player->SetLoop(8050, 12050);
  ASSERT_TRUE(Press(KeyEnd));  // not a key the player acts on
  ASSERT_TRUE(Press(KeyPageDown));
  ASSERT_TRUE(Press(KeyPageDown));
  EXPECT_EQ(Player->Time(), 8050) << "a loop catches the music before the end";
  Player->SetLoop(-1, -1);
  ASSERT_TRUE(Press(KeyPageDown));
  ASSERT_TRUE(Press(KeyPageDown));
  ASSERT_TRUE(Player->Paused());
  Player->SetLoop(8050, 12050);
  ASSERT_TRUE(Press(KeySpace));
  EXPECT_EQ(Player->Time(), 8050);
}

struct LoopMarkCase {
  const char* Name;
  std::vector<int> Keys;  // pressed while paused at 5050
  int32_t From;
  int32_t To;
};

TEST_F(PlayerTest, BracketsSetTheLoopAndBackspaceClearsIt) {
  const LoopMarkCase cases[] = {
      {"[ then ]", {'[', KeyRight, KeyRight, ']'}, 5050, 7050},
      {"] alone loops from the start", {']'}, 0, 5050},
      {"] before [ then [", {KeyRight, ']', KeyLeft, KeyLeft, '['}, 4050, 6050},
      {"[ past the end drops the end", {'[', KeyRight, ']', KeyRight, '['}, 7050, -1},
      {"] before the start loops from the start", {'[', KeyHome, ']'}, 0, Lead},
      {"Backspace clears both", {'[', KeyRight, ']', KeyBackspace}, -1, -1},
  };
  Start(5050);
  Pause();
  for (const LoopMarkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Player->SetLoop(-1, -1);
    ASSERT_TRUE(Press(KeyHome));
    ASSERT_TRUE(Press({KeyPageDown}));
    ASSERT_TRUE(Press({KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft}));
    ASSERT_EQ(Player->Time(), 5050);
    for (int key : c.Keys) ASSERT_TRUE(Press(key));
    EXPECT_EQ(Player->LoopFrom(), c.From);
    EXPECT_EQ(Player->LoopTo(), c.To);
  }
}

// With a tempo of 120 bpm (a beat 500 ms, a bar 2000 ms, 8 rows a second): Up and Down step
// a beat, Shift+Right and Shift+Left a bar, Shift snaps the loop marks to the nearest beat,
// and the title shows the grid's row. Without a tempo Up and Down do nothing.
TEST_F(PlayerTest, WithATempoKeysStepByBeatsAndBarsAndTheTitleShowsTheRow) {
  std::string text = ProductionText();
  text.insert(1, R"("tempo": {"bpm": 120, "rows_per_beat": 4},)");
  ReplaceText(ProductionPath(), text);
  std::string error;
  ASSERT_TRUE(ReadProductionFile(ProductionPath(), Description, error)) << error;
  Start(5050);
  Pause();
  EXPECT_NE(Title().find("TIME 00:05.050, ROW 40, POLYCOUNT"), std::string::npos) << Title();
  struct Case {
    int Key;
    bool Shift;
    int32_t Time;
  } const cases[] = {
      {KeyUp, false, 5550},   {KeyDown, false, 4550}, {KeyRight, true, 7050},
      {KeyLeft, true, 3050},  {KeyRight, false, 6050}, {KeyLeft, false, 4050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Time);
    ASSERT_TRUE(Press(KeyHome));
    ASSERT_TRUE(Press({KeyPageDown}));
    ASSERT_TRUE(Press({KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft}));
    Backend.QueueKey(c.Key, false, c.Shift);
    ASSERT_TRUE(Player->Frame());
    EXPECT_EQ(Player->Time(), c.Time);
  }
  Player->SetLoop(-1, -1);
  Backend.QueueKey('[', false, true);  // at 4050: the beat at 4000
  Backend.QueueKey(KeyRight);
  Backend.QueueKey(KeyRight);
  Backend.QueueKey(']', false, true);  // at 6050: the beat at 6000
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Player->LoopFrom(), 4000);
  EXPECT_EQ(Player->LoopTo(), 6000);
}

TEST_F(PlayerTest, WithoutATempoUpAndDownDoNothingAndTheTitleShowsNoRow) {
  Start(5050);
  Pause();
  ASSERT_TRUE(Press({KeyUp, KeyDown, KeyUp}));
  EXPECT_EQ(Player->Time(), 5050);
  EXPECT_EQ(Title().find("ROW"), std::string::npos) << Title();
}

TEST_F(PlayerTest, ThePlayingLoopWrapsWhenThePositionPassesItsEnd) {
  Start(5050);
  const auto wraps = [this] { return CountMusicCalls("music.Seek 5000") - 1; };  // the start's seek is one
  ASSERT_TRUE(Press({'[', KeyRight, KeyRight}));
  ASSERT_EQ(Player->Time(), 7050);
  // Setting the end where the music is wraps at once, in the same turn.
  ASSERT_TRUE(Press(']'));
  EXPECT_EQ(Player->LoopFrom(), 5050);
  EXPECT_EQ(Player->LoopTo(), 7050);
  EXPECT_EQ(Player->Time(), 5050);
  EXPECT_EQ(wraps(), 1u);

  Backend.AdvanceClock(1500);
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Player->Time(), 6550);
  EXPECT_EQ(wraps(), 1u);

  // Past the end: the frame shown is the loop start's.
  Backend.AdvanceClock(600);
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(wraps(), 2u);
  EXPECT_EQ(Player->Time(), 5050);
  EXPECT_NE(Title().find(TimeField(5050)), std::string::npos) << Title();

  // Cleared, the music plays on past the old end.
  ASSERT_TRUE(Press(KeyBackspace));
  Backend.AdvanceClock(3000);
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Player->Time(), 8050);
  EXPECT_EQ(wraps(), 2u);
}

TEST_F(PlayerTest, TabShowsAndHidesTheTimelineStripOverThePicture) {
  Start(5050);
  Pause();
  // Inside the strip (the window's bottom 128 rows), over the lit bar of the one active
  // layer, which is the strip's first row.
  const auto stripPixel = [this] { return fixtures::PixelAt(*Player->Window(), WindowWidth * 3 / 4, WindowHeight - 120); };
  const Rgb without = stripPixel();
  EXPECT_FALSE(fixtures::Near(without, LitBar, 8)) << without;
  EXPECT_FALSE(Player->StripShown());

  ASSERT_TRUE(Press(KeyTab));
  EXPECT_TRUE(Player->StripShown());
  EXPECT_TRUE(fixtures::Near(stripPixel(), LitBar, 8)) << stripPixel();

  ASSERT_TRUE(Press(KeyTab));
  EXPECT_FALSE(Player->StripShown());
  EXPECT_TRUE(fixtures::Near(stripPixel(), without, 2)) << stripPixel();
}

class PlayerQuitTest : public PlayerTest, public testing::WithParamInterface<Event> {};

TEST_P(PlayerQuitTest, QuitsAndLaterKeysAreNotActedOn) {
  Start(5050);
  Backend.QueueEvent(GetParam());
  Backend.QueueKey(KeyRight);
  EXPECT_FALSE(Player->Frame());
  EXPECT_EQ(Player->Time(), 5050);
  EXPECT_FALSE(Player->Frame()) << "the quit stays pending";
  EXPECT_EQ(Player->Time(), 5050);
}

INSTANTIATE_TEST_SUITE_P(EscapeOrClosingTheWindow, PlayerQuitTest,
                         testing::Values(Event{Event::Kind::KeyDown, KeyEscape, false},
                                         Event{Event::Kind::KeyDown, KeyEscape, true},
                                         Event{Event::Kind::CloseRequest, KeyNone, false}),
                         [](const testing::TestParamInfo<Event>& info) {
                           if (info.param.Type == Event::Kind::CloseRequest) return std::string("WindowClosed");
                           return std::string(info.param.Repeat ? "EscapeRepeat" : "Escape");
                         });

TEST_F(PlayerTest, RunPlaysUntilEscape) {
  Start(5050);
  ASSERT_TRUE(Press({KeyRight, KeySpace}));
  const int swaps = Backend.Swaps;
  Backend.QueueKey(KeyEscape);
  Player->Run();  // returns at the quit, drawing nothing more
  EXPECT_EQ(Backend.Swaps, swaps);
  EXPECT_EQ(Player->Time(), 6050);
  EXPECT_TRUE(Player->Paused());
}

TEST_F(PlayerTest, AChangedProductionFileIsPlayedWithinAFewFrames) {
  Start(1050);
  Pause();
  Script* before = Player->Playing();
  EXPECT_NE(Title().find("POLYCOUNT 2"), std::string::npos) << Title();

  // The layer now starts after the playhead.
  ASSERT_TRUE(AfterChange([this] { ReplaceText(ProductionPath(), ProductionText(3000)); }, Reloaded(1)))
      << Console.str();

  EXPECT_EQ(Player->Production().Layers.at(0).Start, 3000);
  EXPECT_NE(Player->Playing(), before);
  EXPECT_EQ(Console.str(), "demo-player: reloaded\n");
  // Shown at once, still paused where it was: no layer is active now.
  EXPECT_TRUE(Player->Paused());
  EXPECT_EQ(Player->Time(), 1050);
  EXPECT_NE(Title().find("POLYCOUNT 0 [PAUSED]"), std::string::npos) << Title();
  EXPECT_TRUE(fixtures::Near(LeftSide(), fixtures::Black, 0)) << LeftSide();
}

TEST_F(PlayerTest, AChangedSceneFileIsShownAndADamagedOneKeepsTheLastGoodVersion) {
  Start(50);
  Pause();
  ExpectQuadOnOneSide();

  // Changed: a new backdrop.
  ASSERT_TRUE(AfterChange([this] { ReplaceScene(ScenePath(), *fixtures::HalfQuadScene(OtherBackdrop, Quad)); },
                          Reloaded(1)))
      << Console.str();
  ExpectQuadOnOneSide(OtherBackdrop);
  Script* good = Player->Playing();

  // Damaged: the first half of a good file, as a save cut short leaves it.
  std::string bytes;
  {
    std::ifstream in(ScenePath(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_TRUE(AfterChange([&] { ReplaceText(ScenePath(), bytes.substr(0, bytes.size() / 2)); },
                          [this] { return Console.str().find("keeping") != std::string::npos; }, true))
      << Console.str();

  EXPECT_EQ(Player->Reloads(), 1);
  EXPECT_EQ(Player->Playing(), good);
  EXPECT_EQ(Console.str(), "demo-player: reloaded\ndemo-player: keeping the last good version\n");
  EXPECT_EQ(CountLines(Printed, "SceneIO: Error"), 1u) << Printed;
  ASSERT_TRUE(Press(KeyTab));  // draws again: still the last good version
  ASSERT_TRUE(Press(KeyTab));
  ExpectQuadOnOneSide(OtherBackdrop);

  // Repaired: played again.
  ASSERT_TRUE(AfterChange([this] { ReplaceScene(ScenePath(), *fixtures::HalfQuadScene(Backdrop, Quad)); }, Reloaded(2)))
      << Console.str();
  ExpectQuadOnOneSide(Backdrop);
}

// The loader is held inside a change (as a slow parse would hold it) until the test lets it
// go: the player goes on presenting frames of the version it plays, and builds nothing.
TEST_F(PlayerTest, FramesKeepComingWhileAChangeIsParsed) {
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  Start(50, [&] {
    inside = true;
    for (int wait = 0; wait < 1000 && !release; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  Script* playing = Player->Playing();
  ASSERT_TRUE(AfterChange([this] { ReplaceScene(ScenePath(), *fixtures::HalfQuadScene(OtherBackdrop, Quad)); },
                          [&] { return inside.load(); }));

  const int swaps = Backend.Swaps;
  for (int frame = 0; frame < 20; ++frame) {
    Backend.AdvanceClock(1);
    ASSERT_TRUE(Player->Frame());
  }
  EXPECT_EQ(Backend.Swaps, swaps + 20);
  EXPECT_EQ(Player->Playing(), playing);
  EXPECT_FALSE(Player->Reloading());
  ExpectQuadOnOneSide(Backdrop);

  release = true;
  ASSERT_TRUE(AfterChange([] {}, Reloaded(1))) << Console.str();
  EXPECT_NE(Player->Playing(), playing);
  ExpectQuadOnOneSide(OtherBackdrop);
}

struct RebuildCase {
  const char* Name;
  std::function<void(PlayerTest&)> Change;
  bool QuadKept;
  bool OtherKept;
  bool TargetsKept;
};

class PlayerRebuildTest : public PlayerTest, public testing::WithParamInterface<RebuildCase> {
 public:
  std::string OtherPath() const { return Folder.File("other.vx8"); }
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.Name; }

// Only what changed is built again: the Scene objects of unchanged files, and the render
// targets of an unchanged layout, are the very ones that played before.
TEST_P(PlayerRebuildTest, OnlyWhatChangedIsBuiltAgain) {
  const RebuildCase& c = GetParam();
  fixtures::Write(*fixtures::HalfQuadScene(OtherBackdrop, Quad), OtherPath());
  UseProductionFile(TwoSceneText());
  Start(1050);
  const auto sceneOf = [this](size_t i) { return Player->Playing()->SceneEntries().at(i)->Scene.get(); };
  const Scene* quad = sceneOf(0);
  const Scene* other = sceneOf(1);
  const RenderTarget* target = Player->Playing()->TargetAt(0);

  ASSERT_TRUE(AfterChange([&] { c.Change(*this); }, Reloaded(1))) << Console.str();

  EXPECT_EQ(sceneOf(0) == quad, c.QuadKept);
  EXPECT_EQ(sceneOf(1) == other, c.OtherKept);
  EXPECT_EQ(Player->Playing()->TargetAt(0) == target, c.TargetsKept);
  // A scene built again was parsed again; a kept one was not.
  EXPECT_EQ(Printed.find("quad.vx8") == std::string::npos, c.QuadKept) << Printed;
  EXPECT_EQ(Printed.find("other.vx8") == std::string::npos, c.OtherKept) << Printed;
  EXPECT_EQ(Console.str(), "demo-player: reloaded\n");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PlayerRebuildTest,
    testing::Values(
        RebuildCase{"AnEditedSceneFile",
                    [](PlayerTest& t) {
                      ReplaceScene(static_cast<PlayerRebuildTest&>(t).OtherPath(), *fixtures::HalfQuadScene(Backdrop, Quad));
                    },
                    true, false, true},
        RebuildCase{"AChangedLayerRow", [](PlayerTest& t) { ReplaceText(t.ProductionPath(), TwoSceneText(3000)); },
                    true, true, true},
        RebuildCase{"ANewRenderTargetLayout",
                    [](PlayerTest& t) { ReplaceText(t.ProductionPath(), TwoSceneText(0, 128)); }, true, true, false}),
    [](const testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.Name); });

// Saves that come while a change is read or built are not lost: once the files are quiet,
// what plays is the newest content on disk.
TEST_F(PlayerTest, TwoSavesInQuickSuccessionEndOnTheSecond) {
  Start(1050);
  ASSERT_TRUE(AfterChange(
      [this] {
        ReplaceText(ProductionPath(), ProductionText(3000));
        ReplaceText(ProductionPath(), ProductionText(6000));
      },
      [this] { return Player->Production().Layers.at(0).Start == 6000; }, true))
      << Console.str();
  EXPECT_EQ(Player->Production().Layers.at(0).Start, 6000);
  EXPECT_FALSE(Player->Reloading());
}

TEST_F(PlayerTest, ASaveMadeWhileAChangeIsReadIsPickedUp) {
  std::atomic<int> reads{0};
  // The second save lands after the loader has read the first, before it has built it.
  Start(1050, [&] {
    if (reads++ == 0) ReplaceText(ProductionPath(), ProductionText(6000));
  });
  ASSERT_TRUE(AfterChange([this] { ReplaceText(ProductionPath(), ProductionText(3000)); },
                          [this] { return Player->Production().Layers.at(0).Start == 6000; }, true))
      << Console.str() << " (layer start " << Player->Production().Layers.at(0).Start << ")";
  EXPECT_GE(reads.load(), 2);
  EXPECT_EQ(Player->Production().Layers.at(0).Start, 6000);
}

struct UnchangedCase {
  const char* Name;
  bool Touch;  // the stamp alone changes; otherwise the same bytes are written again
  bool Scene;  // the scene file; otherwise the production file
};

class PlayerUnchangedTest : public PlayerTest, public testing::WithParamInterface<UnchangedCase> {};

void PrintTo(const UnchangedCase& c, std::ostream* os) { *os << c.Name; }

// A file saved with the bytes it had, or only touched, changes nothing: it is read, found
// the same, and nothing is parsed, built or said.
TEST_P(PlayerUnchangedTest, ChangesNothingAndBuildsNothing) {
  const UnchangedCase& c = GetParam();
  Start(1050);
  Script* playing = Player->Playing();
  const std::string file = c.Scene ? ScenePath() : ProductionPath();
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const int readsBefore = Player->Loader()->ChangesRead();
  ASSERT_TRUE(AfterChange(
      [&] {
        if (c.Touch) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now());
        } else {
          ReplaceText(file, bytes);
        }
      },
      [&] { return Player->Loader()->ChangesRead() > readsBefore; }, true));
  EXPECT_EQ(Player->Reloads(), 0);
  EXPECT_EQ(Player->Playing(), playing);
  EXPECT_FALSE(Player->Reloading());
  EXPECT_EQ(Console.str(), "");
  EXPECT_EQ(Printed, "");
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerUnchangedTest,
                         testing::Values(UnchangedCase{"TouchedScene", true, true},
                                         UnchangedCase{"SceneSavedAgain", false, true},
                                         UnchangedCase{"TouchedProduction", true, false},
                                         UnchangedCase{"ProductionSavedAgain", false, false}),
                         [](const testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.Name); });

// Every frame presented is one line of the record: its timeline time, the gap since the
// previous swap, the layers drawn and the polygons; a paused turn that presents nothing adds
// none. Past its capacity the record counts frames instead of keeping them.
TEST_F(PlayerTest, EveryFramePresentedIsRecorded) {
  auto record = std::make_unique<FrameTimes>();
  Start(1050);
  Player->RecordFrameTimes(record.get());
  for (int frame = 0; frame < 3; ++frame) {
    Backend.AdvanceClock(40);
    ASSERT_TRUE(Player->Frame());
  }
  Pause();  // presents the paused frame, then nothing while paused
  Backend.AdvanceClock(40);
  ASSERT_TRUE(Player->Frame());
  ASSERT_TRUE(Press(KeyPageDown));  // a seek while paused presents one frame

  const std::string file = Folder.File("frames.txt");
  std::string error;
  ASSERT_TRUE(record->Write(file, error)) << error;
  std::ifstream in(file);
  std::vector<std::string> times;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string time, gap, layers, polygons, more;
    fields >> time >> gap >> layers >> polygons;
    EXPECT_FALSE(fields >> more) << line;
    EXPECT_EQ(gap.size() - gap.find('.'), 4u) << line;  // three decimals
    EXPECT_GE(std::stod(gap), 0.0) << line;
    EXPECT_EQ(layers + " " + polygons, "1 2") << line;
    times.push_back(time);
  }
  EXPECT_EQ(times, (std::vector<std::string>{"1090", "1130", "1170", "1170", "11170"}));

  FrameTimes full;
  for (size_t i = 0; i < FrameTimes::Capacity + 5; ++i) full.Add(0, 1000, 1, 2);
  EXPECT_EQ(full.Count(), FrameTimes::Capacity);
  EXPECT_EQ(full.Dropped(), 5u);
}

// A look is built with its version: a shader that no longer compiles keeps the last good
// version on screen, said once; repaired, it plays.
TEST_F(PlayerTest, AShaderThatDoesNotCompileKeepsTheLastGoodVersion) {
  const auto shader = [](const char* colour) {
    return std::string("void mainImage(out vec4 o, in vec2 p) { o = vec4(") + colour + "); }\n";
  };
  ReplaceText(Folder.File("tint.frag"), shader("1.0, 0.0, 0.0, 1.0"));
  std::string text = ProductionText();
  text.replace(text.find(R"("count": 1)"), 10, R"("count": 2)");
  text.insert(text.rfind(']'), R"(, {"start": 0, "end": 20000, "shader": "tint.frag", "order": 1})");
  UseProductionFile(text);
  Start(1050);
  Pause();
  EXPECT_TRUE(fixtures::Near(LeftSide(), Rgb{255, 0, 0}, 2)) << LeftSide();
  EXPECT_EQ(MessagePixels(), 0u);
  Script* good = Player->Playing();

  ASSERT_TRUE(AfterChange([&] { ReplaceText(Folder.File("tint.frag"), "void mainImage(out vec4 o, in vec2 p) { o = ; }\n"); },
                          [this] { return Console.str().find("keeping") != std::string::npos; }, true))
      << Console.str();
  EXPECT_EQ(Console.str(), "demo-player: keeping the last good version\n");
  EXPECT_EQ(CountLines(Printed, "shader: "), 1u) << Printed;
  EXPECT_EQ(Player->Playing(), good);
  EXPECT_FALSE(Player->Reloading());
  ASSERT_TRUE(Press(KeyTab));  // draws again: still the last good version
  ASSERT_TRUE(Press(KeyTab));
  EXPECT_TRUE(fixtures::Near(LeftSide(), Rgb{255, 0, 0}, 2)) << LeftSide();
  EXPECT_GT(MessagePixels(), 20u) << "the shader's error line shows over the picture";

  ASSERT_TRUE(AfterChange([&] { ReplaceText(Folder.File("tint.frag"), shader("0.0, 1.0, 0.0, 1.0")); }, Reloaded(1)))
      << Console.str();
  EXPECT_TRUE(fixtures::Near(LeftSide(), Rgb{0, 255, 0}, 2)) << LeftSide();
  EXPECT_EQ(MessagePixels(), 0u) << "a good save takes the line away";
}

// A saved shader rebuilds the looks, but the music the spectrum reads is decoded again only
// when the music changed: a decode of the whole file is the costliest part of a look.
TEST_F(PlayerTest, ASavedShaderKeepsTheDecodedMusicAndNewMusicIsDecodedAgain) {
  const std::string song = Folder.File("song.mp3");
  // ffmpeg makes the test's music: two seconds of a tone.
  const auto tone = [](int hz, const std::string& path) {
    return "ffmpeg -v error -nostdin -f lavfi -i sine=frequency=" + std::to_string(hz) +
           ":duration=2 -c:a libmp3lame -f mp3 -y " + path + " 2>/dev/null";
  };
  ASSERT_EQ(std::system(tone(440, song).c_str()), 0);
  ReplaceText(Folder.File("bands.frag"), "void mainImage(out vec4 o, in vec2 p) { o = texture(iChannel0, p / iResolution.xy); }\n");
  std::string text = ProductionText(0, true);
  text.replace(text.find(R"("count": 1)"), 10, R"("count": 2)");
  text.insert(text.rfind(']'),
              R"(, {"start": 0, "end": 20000, "shader": "bands.frag", "channels": [{"music": "spectrum"}], "order": 1})");
  UseProductionFile(text);
  Start(1050);
  const auto decoded = Player->Playing()->LooksMusic();
  ASSERT_NE(decoded, nullptr);

  ASSERT_TRUE(AfterChange([&] { ReplaceText(Folder.File("bands.frag"), "void mainImage(out vec4 o, in vec2 p) { o = vec4(texture(iChannel0, p / iResolution.xy).r); }\n"); },
                          Reloaded(1)))
      << Console.str();
  EXPECT_EQ(Player->Playing()->LooksMusic(), decoded) << "the same music, shared";

  ASSERT_TRUE(AfterChange([&] { ASSERT_EQ(std::system((tone(660, song + ".new") + " && mv " + song + ".new " + song).c_str()), 0); },
                          Reloaded(2)))
      << Console.str();
  ASSERT_NE(Player->Playing()->LooksMusic(), nullptr);
  EXPECT_NE(Player->Playing()->LooksMusic(), decoded) << "new music, decoded again";
}

class PlayerMusicReloadTest : public PlayerTest, public testing::WithParamInterface<bool> {};

// A changed music file is opened again where the picture is; a paused player's music is
// paused before it is started again, so it is never heard running.
TEST_P(PlayerMusicReloadTest, AChangedMusicFileIsOpenedAgainWhereThePictureIs) {
  const bool paused = GetParam();
  const std::string song = Folder.File("song.mp3");
  ReplaceText(song, "first take");
  ReplaceText(ProductionPath(), ProductionText(0, true));
  std::string error;
  ASSERT_TRUE(ReadProductionFile(ProductionPath(), Description, error)) << error;
  Start(1050);
  EXPECT_EQ(MusicLog, (Lines{"music.Stop", "music.Open " + song + " once", "music.Seek 1000", "music.Play"}));
  Backend.AdvanceClock(500);
  if (paused) Pause();
  MusicLog.clear();

  ASSERT_TRUE(AfterChange([&] { ReplaceText(song, "second, longer take"); }, Reloaded(1))) << Console.str();
  // Read (and found not to be MP3) on the loader's thread: the frame loop only hands it over.
  Lines expected = {"music.Open " + song + " once not decoded", "music.Seek 1500"};
  if (paused) expected.push_back("music.SetPaused 1");
  expected.push_back("music.Play");
  EXPECT_EQ(MusicLog, expected);
  EXPECT_EQ(Player->Time(), 1550);
  EXPECT_EQ(Player->Paused(), paused);
}

INSTANTIATE_TEST_SUITE_P(PausedOrPlaying, PlayerMusicReloadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Paused" : "Playing"; });

TEST_F(PlayerTest, ABrokenProductionFileIsReportedOnceAndTheLastGoodVersionPlays) {
  Start(1050);
  Pause();
  Script* good = Player->Playing();

  ASSERT_TRUE(AfterChange([this] { ReplaceText(ProductionPath(), R"({"name": "PLAYERTEST", "scenes": [)"); },
                          [this] { return !Console.str().empty(); }, true));

  const Lines lines = fixtures::Lines(Console.str());
  ASSERT_EQ(lines.size(), 1u) << Console.str();
  EXPECT_EQ(lines[0].rfind("production: " + ProductionPath() + ":1:", 0), 0u) << lines[0];
  EXPECT_EQ(Player->Reloads(), 0);
  EXPECT_EQ(Player->Playing(), good);
  EXPECT_EQ(Player->Production().Layers.at(0).Start, 0);
  EXPECT_EQ(Player->Production().Name, "PLAYERTEST");

  // A file that reads but cannot be used is refused the same way, once.
  std::string unusable = ProductionText();
  unusable.replace(unusable.find("\"start\""), 7, "\"begin\"");
  ASSERT_TRUE(AfterChange([&] { ReplaceText(ProductionPath(), unusable); },
                          [this] { return fixtures::Lines(Console.str()).size() == 2; }, true));
  EXPECT_EQ(fixtures::Lines(Console.str()).at(1), "production: " + ProductionPath() + ": unknown key \"begin\" in layers[0]");
  EXPECT_EQ(fixtures::Lines(Console.str()).size(), 2u);

  // Repaired: played.
  ASSERT_TRUE(AfterChange([this] { ReplaceText(ProductionPath(), ProductionText(500)); }, Reloaded(1)))
      << Console.str();
  EXPECT_EQ(Player->Production().Layers.at(0).Start, 500);
}

}  // namespace
