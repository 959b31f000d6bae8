// The live link against a small editor of the test's own on 127.0.0.1 (an ephemeral port):
// the greeting, GET_TRACK in request order, keys applied, rows both ways without echo,
// PAUSE and SAVE_TRACKS, a connection that drops, malformed bytes, an editor that is not
// there yet, and an editor faster than the frame loop. Every wait is bounded.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/TestEditor.h"
#include "sync/EditorKeys.h"
#include "sync/SyncClient.h"

namespace {

using Type = EditorEvent::Type;
using Clock = std::chrono::steady_clock;
using fixtures::StepMilliseconds;
using fixtures::TestEditor;

// The frame loop's side: a client on the editor's port, its lines and the events drained.
class Link {
 public:
  explicit Link(uint16_t port, size_t capacity = 4096) : Client(SettingsFor(port, capacity), [this](const std::string& line) {
    std::lock_guard<std::mutex> hold(LinesLock);
    Lines.push_back(line);
  }) {}

  static SyncSettings SettingsFor(uint16_t port, size_t capacity) {
    SyncSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = port;
    settings.RetryMilliseconds = 100;
    settings.EventCapacity = capacity;
    return settings;
  }

  // Drains once a "frame" (every millisecond) until an event matches; false after
  // StepMilliseconds. Every event drained is kept in Events and applied to Tracks.
  bool DrainUntil(const std::function<bool(const EditorEvent&)>& wanted) {
    const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(StepMilliseconds);
    bool found = false;
    while (!found && Clock::now() < limit) {
      Client.Drain([&](const EditorEvent& event) {
        Events.push_back(event);
        ApplyEditorKeys(event, Tracks, TrackOf);
        found = found || wanted(event);
      });
      if (!found) ::usleep(1000);
    }
    return found;
  }
  bool DrainUntil(Type what) {
    return DrainUntil([what](const EditorEvent& event) { return event.What == what; });
  }
  // Requests a track the production has, mapping its number to its index.
  void Request(const std::string& name) {
    const uint32_t number = Client.RequestTrack(name);
    TrackOf.resize(number + 1, SyncTracks::NoTrack);
    TrackOf[number] = Tracks.Find(name);
  }
  std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> hold(LinesLock);
    return Lines;
  }
  std::vector<Type> Kinds() const {
    std::vector<Type> kinds;
    for (const EditorEvent& event : Events) kinds.push_back(event.What);
    return kinds;
  }

  SyncTracks Tracks{Tempo{120, 4, 4}};
  std::vector<size_t> TrackOf;
  std::vector<EditorEvent> Events;
  std::mutex LinesLock;
  std::vector<std::string> Lines;
  SyncClient Client;  // last: its thread logs into the members above
};

SyncTrack TrackWith(const std::string& name, std::initializer_list<SyncKey> keys) {
  SyncTrack track(name);
  for (const SyncKey& key : keys) track.SetKey(key);
  return track;
}

TEST(SyncClient, GreetsAndRequestsTracksInOrder) {
  TestEditor editor;
  Link link(editor.Port);
  link.Client.RequestTrack("flash");
  link.Client.RequestTrack("cam:shake");
  editor.Greet();
  EXPECT_EQ(editor.ReadGetTrack(), "flash");
  EXPECT_EQ(editor.ReadGetTrack(), "cam:shake");
  ASSERT_TRUE(link.DrainUntil([](const EditorEvent& event) { return event.What == Type::TrackRequested && event.Track == 1; }));
  EXPECT_TRUE(link.Client.Connected());

  // A track added later is requested then, numbered after the others.
  EXPECT_EQ(link.Client.RequestTrack("late"), 2u);
  EXPECT_EQ(editor.ReadGetTrack(), "late");
  ASSERT_TRUE(link.DrainUntil([](const EditorEvent& event) { return event.What == Type::TrackRequested && event.Track == 2; }));
  EXPECT_EQ(link.Kinds(), (std::vector<Type>{Type::Connected, Type::TrackRequested, Type::TrackRequested, Type::TrackRequested}));
  EXPECT_TRUE(editor.Silent(100)) << "the client sends nothing else unasked";
  EXPECT_EQ(link.LogLines(), std::vector<std::string>{"sync: connected to 127.0.0.1:" + std::to_string(editor.Port)});
}

TEST(SyncClient, AppliesTheEditorsKeysWhichWin) {
  TestEditor editor;
  Link link(editor.Port);
  ASSERT_TRUE(link.Tracks.Add(TrackWith("flash", {{0, 9.0f}, {16, 9.0f}})));  // keys from a file
  ASSERT_TRUE(link.Tracks.Add(TrackWith("fade", {{2, 7.0f}})));
  link.Request("flash");
  link.Request("fade");
  editor.Greet();
  editor.ReadGetTrack();
  editor.ReadGetTrack();

  editor.Send(TestEditor::SetKey(0, 0, 0.0f, 1) + TestEditor::SetKey(0, 8, 4.0f, 0) + TestEditor::SetKey(0, 12, 5.0f, 0));
  editor.Send(TestEditor::DeleteKey(0, 12) + TestEditor::SetKey(0, 8, 2.0f, 2));  // replaces row 8
  // A message split over sends, byte by byte.
  for (char byte : TestEditor::SetKey(1, 4, -1.5f, 3)) {
    editor.Send(std::string(1, byte));
    ::usleep(2000);
  }
  ASSERT_TRUE(link.DrainUntil([](const EditorEvent& event) { return event.What == Type::SetKey && event.Track == 1; }));

  const SyncTrack& flash = link.Tracks[0];
  ASSERT_EQ(flash.Keys().size(), 2u) << "the file's keys gave way to the editor's";
  EXPECT_EQ(flash.Keys()[1].Row, 8.0);
  EXPECT_EQ(flash.Keys()[1].Value, 2.0f);
  EXPECT_EQ(flash.Keys()[1].Kind, Interpolation::Smooth);
  EXPECT_FLOAT_EQ(flash.ValueAt(2.0), 0.5f);  // linear 0 -> 2 over 8 rows
  const SyncTrack& fade = link.Tracks[1];
  ASSERT_EQ(fade.Keys().size(), 1u);
  EXPECT_EQ(fade.Keys()[0].Value, -1.5f);
  EXPECT_EQ(fade.Keys()[0].Kind, Interpolation::Ramp);
}

TEST(SyncClient, RowsGoBothWaysWithoutEcho) {
  TestEditor editor;
  Link link(editor.Port);
  link.Client.ShowRow(7);  // before any editor: not sent, not kept for later
  editor.Greet();
  ASSERT_TRUE(link.DrainUntil(Type::Connected));
  EXPECT_TRUE(editor.Silent(100));

  editor.Send(TestEditor::SetRow(42));
  ASSERT_TRUE(link.DrainUntil(Type::SetRow));
  EXPECT_EQ(link.Events.back().Row, 42u);
  link.Client.ShowRow(42);  // the player now shows the editor's row: not echoed
  EXPECT_TRUE(editor.Silent(150));

  link.Client.ShowRow(43);
  EXPECT_EQ(editor.ReadSetRow(), 43);
  link.Client.ShowRow(43);  // the same whole row again
  link.Client.ShowRow(41);  // a seek of the player's own
  EXPECT_EQ(editor.ReadSetRow(), 41);
  EXPECT_TRUE(editor.Silent(100));

  editor.Send(std::string("\x04\x01", 2));
  editor.Send(std::string("\x04\x00", 2));
  editor.Send(std::string("\x05", 1));
  ASSERT_TRUE(link.DrainUntil(Type::SaveTracks));
  const size_t n = link.Events.size();
  ASSERT_GE(n, 3u);
  EXPECT_EQ(link.Events[n - 3].What, Type::Pause);
  EXPECT_TRUE(link.Events[n - 3].Paused);
  EXPECT_EQ(link.Events[n - 2].What, Type::Pause);
  EXPECT_FALSE(link.Events[n - 2].Paused);
}

TEST(SyncClient, ADroppedConnectionKeepsTheLastValuesAndComesBack) {
  TestEditor editor;
  Link link(editor.Port);
  ASSERT_TRUE(link.Tracks.Add(SyncTrack("flash")));
  link.Request("flash");
  editor.Greet();
  editor.ReadGetTrack();
  editor.Send(TestEditor::SetKey(0, 4, 3.0f, 0));
  editor.Drop();
  ASSERT_TRUE(link.DrainUntil(Type::Disconnected));
  EXPECT_FALSE(link.Client.Connected());
  EXPECT_EQ(link.Tracks[0].ValueAt(10.0), 3.0f);
  link.Client.ShowRow(5);  // nobody to send it to; nothing breaks
  const std::string address = "127.0.0.1:" + std::to_string(editor.Port);
  EXPECT_EQ(link.LogLines().back(), "sync: " + address + " closed the connection; the tracks keep their last values");

  // The client comes back by itself and asks again; the editor's keys win again.
  editor.Greet();
  EXPECT_EQ(editor.ReadGetTrack(), "flash");
  ASSERT_TRUE(link.DrainUntil(Type::TrackRequested));
  EXPECT_TRUE(link.Tracks[0].Keys().empty());
  EXPECT_EQ(link.Kinds(), (std::vector<Type>{Type::Connected, Type::TrackRequested, Type::SetKey, Type::Disconnected,
                                             Type::Connected, Type::TrackRequested}));
}

TEST(SyncClient, MalformedBytesEndTheConnectionWithOneLine) {
  struct Case {
    std::string Bytes;
    const char* Line;
  };
  const Case cases[] = {
      {std::string("\x09", 1), "sent a malformed message (unknown command 9); connection closed"},
      {TestEditor::SetKey(1, 0, 1.0f, 0), "sent a malformed message (SET_KEY for track 1, but 1 track was requested); connection closed"},
      {TestEditor::DeleteKey(7, 0), "sent a malformed message (DELETE_KEY for track 7, but 1 track was requested); connection closed"},
      {TestEditor::SetKey(0, 0, 1.0f, 4), "sent a malformed message (SET_KEY with interpolation 4 (0 to 3 are known)); connection closed"},
      {std::string("\x02\0\0\0\x01x", 6), "sent a malformed message (the editor sent GET_TRACK (2), which only a client sends); connection closed"},
  };
  TestEditor editor;
  Link link(editor.Port);
  ASSERT_TRUE(link.Tracks.Add(SyncTrack("flash")));
  link.Request("flash");
  const std::string address = "127.0.0.1:" + std::to_string(editor.Port);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Line);
    editor.Greet();
    editor.ReadGetTrack();
    // A good key first, then the fault: what came before it is applied and kept.
    editor.Send(TestEditor::SetKey(0, 0, 2.0f, 0) + row.Bytes + TestEditor::SetKey(0, 0, 99.0f, 0));
    EXPECT_TRUE(editor.ClosedByClient());
    ASSERT_TRUE(link.DrainUntil(Type::Disconnected));
    EXPECT_EQ(link.Tracks[0].ValueAt(0.0), 2.0f);
    EXPECT_EQ(link.LogLines().back(), "sync: " + address + " " + row.Line);
  }
}

TEST(SyncClient, WaitsForAnEditorThatIsNotThereWithoutStallingTheFrame) {
  uint16_t port = 0;
  {
    TestEditor closed;  // a free port, then nobody listening on it
    port = closed.Port;
  }
  Link link(port);
  link.Client.RequestTrack("flash");
  // Frames go on: draining and showing rows return at once with nothing to do.
  for (int frame = 0; frame < 30; ++frame) {
    EXPECT_EQ(link.Client.Drain([](const EditorEvent&) {}), 0u);
    link.Client.ShowRow(static_cast<uint32_t>(frame));
    ::usleep(10000);
  }
  EXPECT_FALSE(link.Client.Connected());
  const std::vector<std::string> lines = link.LogLines();
  ASSERT_EQ(lines.size(), 1u) << "one line, however many attempts";
  EXPECT_EQ(lines[0], "sync: cannot connect to 127.0.0.1:" + std::to_string(port) + " (Connection refused); trying again every 100 ms");

  // An editor that starts later is found by the next attempt.
  TestEditor editor(port);
  editor.Greet();
  EXPECT_EQ(editor.ReadGetTrack(), "flash");
  EXPECT_TRUE(link.DrainUntil(Type::Connected));
}

TEST(SyncClient, APeerThatDoesNotGreetAsAnEditorIsTriedAgain) {
  struct Case {
    std::string Answer;  // empty: the peer closes without a word
    const char* Line;
  };
  const Case cases[] = {
      {"hello, world", " did not greet as a sync editor (not \"hello, demo!\"); trying again every 100 ms"},
      {"", " closed the connection before greeting; trying again every 100 ms"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Line);
    TestEditor editor;
    Link link(editor.Port);
    ASSERT_TRUE(editor.Accept());
    EXPECT_EQ(editor.Read(ClientGreetingLength).size(), ClientGreetingLength);
    if (row.Answer.empty()) {
      editor.Drop();
    } else {
      editor.Send(row.Answer);
      ASSERT_TRUE(editor.ClosedByClient());
    }
    editor.Greet();
    ASSERT_TRUE(link.DrainUntil(Type::Connected));
    const std::vector<std::string> lines = link.LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "sync: 127.0.0.1:" + std::to_string(editor.Port) + row.Line);
  }
}

TEST(SyncClient, AnEditorFasterThanTheFrameLoopLosesNoKey) {
  TestEditor editor;
  Link link(editor.Port, 8);  // room for 8 events
  ASSERT_TRUE(link.Tracks.Add(SyncTrack("flash")));
  link.Request("flash");
  editor.Greet();
  editor.ReadGetTrack();
  std::string keys;
  for (uint32_t row = 0; row < 500; ++row) keys += TestEditor::SetKey(0, row, static_cast<float>(row), 1);
  editor.Send(keys);
  ::usleep(100000);  // the frame loop falls behind
  ASSERT_TRUE(link.DrainUntil([](const EditorEvent& event) { return event.What == Type::SetKey && event.Row == 499; }));
  const std::vector<SyncKey>& written = link.Tracks[0].Keys();
  ASSERT_EQ(written.size(), 500u);
  for (uint32_t row = 0; row < 500; ++row) EXPECT_EQ(written[row].Value, static_cast<float>(row));
  const std::vector<std::string> lines = link.LogLines();
  ASSERT_EQ(lines.size(), 2u) << "one line however often the ring fills";
  EXPECT_EQ(lines[1], "sync: the frame loop is 8 messages behind the editor; reading waits for it");
}

TEST(SyncClient, GoesAtOnceWhileConnectedOrTrying) {
  TestEditor editor;
  {
    Link connected(editor.Port);
    editor.Greet();
    ASSERT_TRUE(connected.DrainUntil(Type::Connected));
  }  // the destructor closes the connection and joins its thread
  EXPECT_TRUE(editor.ClosedByClient());
  { Link trying(editor.Port); }  // connecting or greeting: stops as well
}

}  // namespace
