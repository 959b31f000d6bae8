// The player with its live link to a sync editor: a small editor of the test's own on
// 127.0.0.1 asks nothing and answers as the test tells it. The player asks for every track,
// takes the editor's keys over the file's (a shader layer shows a track's value as red),
// follows the editor's cursor and pause without sending its rows back, sends its own seeks,
// saves the tracks on SAVE_TRACKS and keeps the last values when the editor goes. Time is
// scripted; every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "driver/Session.h"
#include "platform/GLWindow.h"
#include "production/ProductionFixtures.h"
#include "production/Script.h"
#include "support/FakeMusic.h"
#include "support/ScriptedSdlPlatform.h"
#include "support/TestEditor.h"
#include "timeline/ProductionFile.h"
#include "timeline/TrackFile.h"

namespace {

using fixtures::TestEditor;

constexpr int WindowWidth = 256;  // render targets 256 x 128: the picture fills rows 32 to 159
constexpr int WindowHeight = 192;

// 120 bpm, 4 rows a beat: 8 rows a second. "flash" is inline (0 until the editor says
// otherwise), "fade" comes from the track file.
constexpr const char* Production = R"({"name": "LINKTEST", "end": 20000,
  "tempo": {"bpm": 120, "rows_per_beat": 4},
  "tracks": {"flash": [{"row": 0, "value": 0}]},
  "track_file": "show.rocket",
  "window": {"width": 256, "height": 192}, "render_targets": {"count": 1, "width": 256, "height": 128},
  "scenes": [],
  "layers": [{"start": 0, "end": 20000, "shader": "red.frag"}]})";

constexpr const char* TrackFileText = R"(<?xml version="1.0" encoding="utf-8"?>
<sync rows="200"><tracks><track name="fade"><key row="0" value="0.5" interpolation="0"/></track></tracks>
<bookmarks><bookmark row="16"/></bookmarks></sync>
)";

class PlayerLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(Folder.File("red.frag")) << "void mainImage(out vec4 c, in vec2 p) { c = vec4(flash, fade, 0, 1); }\n";
    std::ofstream(Folder.File("show.rocket")) << TrackFileText;
    std::ofstream(Folder.File("show.json")) << Production;
    ProductionDescription description;
    std::string error;
    ASSERT_TRUE(ReadProductionFile(Folder.File("show.json"), description, error)) << error;
    Player = std::make_unique<Session>(Backend, Console);
    ASSERT_TRUE(Player->OpenWindow(description, Session::Show::Hidden));
    Player->EnableAuthoring(Folder.File("show.json"));
    testing::internal::CaptureStdout();
    const bool built = Player->Build() && Player->Playing()->LooksError().empty();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(built) << printed;
    Player->UseClock(Music, Session::Clock::Steered);
    SyncSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = Editor.Port;
    Player->EnableSync(settings);
    Player->Start(5000);
    ASSERT_TRUE(Player->Frame());
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    Player.reset();
    testing::internal::GetCapturedStdout();
  }

  // Frames until `done`, for at most the step's bound.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(fixtures::StepMilliseconds);
    while (std::chrono::steady_clock::now() < limit) {
      if (!Player->Frame()) return false;
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  fixtures::Rgb Picture() const { return fixtures::PixelAt(*Player->Window(), WindowWidth / 2, WindowHeight / 2); }

  fixtures::TempFolder Folder;
  TestEditor Editor;
  ScriptedSdlPlatform Backend;
  std::vector<std::string> MusicLog;
  FakeMusic Music{MusicLog, &Backend};
  std::ostringstream Console;
  std::unique_ptr<Session> Player;
};

TEST_F(PlayerLinkTest, TheEditorsKeysCursorPauseAndSaveSteerThePlayer) {
  Editor.Greet();
  // Every track of the production, in the production's order; each starts empty, so the
  // file's "fade" of 0.5 gives way to the editor's keys.
  EXPECT_EQ(Editor.ReadGetTrack(), "flash");
  EXPECT_EQ(Editor.ReadGetTrack(), "fade");
  ASSERT_TRUE(FramesUntil([&] { return Picture().g == 0; })) << Picture();

  Editor.Send(TestEditor::SetKey(0, 0, 1.0f, 0));  // flash: 1 from row 0
  Editor.Send(TestEditor::SetKey(1, 0, 0.0f, 1));  // fade: 0 at row 0, rising to
  Editor.Send(TestEditor::SetKey(1, 80, 1.0f, 0));  //       1 at row 80 (10 s)
  // fade is linear from 0 at row 0 to 1 at row 80, shown at row 40.
  ASSERT_TRUE(FramesUntil([&] { return Picture().r == 255 && std::abs(Picture().g - 128) <= 2; })) << Picture();

  // The editor pauses the player and moves its cursor; the player shows that row and sends
  // nothing back.
  Editor.SendBytes({4, 1});
  ASSERT_TRUE(FramesUntil([&] { return Player->Paused(); }));
  Editor.Send(TestEditor::SetRow(80));
  ASSERT_TRUE(FramesUntil([&] { return Player->Time() == 10000; })) << Player->Time();
  for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(Player->Frame());
  EXPECT_TRUE(Editor.Silent(300)) << "the editor's own row is not echoed";
  EXPECT_EQ(Picture().g, 255);

  // The player's own seek goes to the editor as a row.
  Backend.QueueKey(KeyRight);
  ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Editor.ReadSetRow(), 88);

  // SAVE_TRACKS writes the track file's tracks (not the inline "flash"), bookmarks kept.
  Editor.Send(TestEditor::DeleteKey(1, 0));
  Editor.SendBytes({5});
  ASSERT_TRUE(FramesUntil([&] { return Console.str().find("saved") != std::string::npos; })) << Console.str();
  TrackFile saved;
  std::string error;
  ASSERT_TRUE(ReadTrackFile(Folder.File("show.rocket"), saved, error)) << error;
  ASSERT_EQ(saved.Tracks.size(), 1u);
  EXPECT_EQ(saved.Tracks[0].Name(), "fade");
  ASSERT_EQ(saved.Tracks[0].Keys().size(), 1u);
  EXPECT_EQ(saved.Tracks[0].Keys()[0].Row, 80.0);
  std::ifstream file(Folder.File("show.rocket"));
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<bookmark row=\"16\""), std::string::npos) << text;

  // The editor goes away: the last values stay.
  Editor.Drop();
  for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(Player->Frame());
  EXPECT_EQ(Picture().r, 255);
}

}  // namespace
