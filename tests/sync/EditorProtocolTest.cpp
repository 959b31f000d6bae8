// The editor protocol as bytes: every message the editor sends read whole, each one cut
// short waiting for more, each malformed one refused with its reason, the client's two
// messages written, and "[HOST][:PORT]" read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sync/EditorProtocol.h"
#include "sync/SyncClient.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Type = EditorEvent::Type;

// Each case is one whole message and the fields it must yield. Every call says 3 tracks were
// requested, so tracks 0 to 2 pass. Fields a message does not carry are expected at zero, Step and
// false.
TEST(EditorProtocol, ReadsEveryMessageTheEditorSends) {
  // What labels the trace and What_ is the expected event type; the other members are the expected
  // event fields.
  struct Case {
    const char* What;
    Bytes Message;
    Type What_;
    uint32_t Track, Row;
    float Value;
    Interpolation Kind;
    bool Paused;
  };
  // 0x40490fdb is the float nearest pi; 0xbf800000 is -1.
  const Case cases[] = {
      {"SET_KEY", {0, 0, 0, 0, 2, 0, 0, 1, 0, 0x40, 0x49, 0x0f, 0xdb, 3}, Type::SetKey, 2, 256, 3.14159274f, Interpolation::Ramp, false},
      {"SET_KEY, negative", {0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xbf, 0x80, 0, 0, 1}, Type::SetKey, 0, 0xffffffffu, -1.0f, Interpolation::Linear, false},
      {"DELETE_KEY", {1, 0, 0, 0, 1, 0, 1, 0, 0}, Type::DeleteKey, 1, 65536, 0.0f, Interpolation::Step, false},
      {"SET_ROW", {3, 0x12, 0x34, 0x56, 0x78}, Type::SetRow, 0, 0x12345678, 0.0f, Interpolation::Step, false},
      {"PAUSE 1", {4, 1}, Type::Pause, 0, 0, 0.0f, Interpolation::Step, true},
      {"PAUSE 0", {4, 0}, Type::Pause, 0, 0, 0.0f, Interpolation::Step, false},
      {"PAUSE, any other flag", {4, 7}, Type::Pause, 0, 0, 0.0f, Interpolation::Step, true},
      {"SAVE_TRACKS", {5}, Type::SaveTracks, 0, 0, 0.0f, Interpolation::Step, false},
  };
  // Numbers read big-endian. In the first SET_KEY, track bytes 0,0,0,2 give track 2, row bytes
  // 0,0,1,0 give 256, and the last byte 3 gives Ramp. The PAUSE cases show that any nonzero flag
  // means paused.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.What);
    Bytes bytes = row.Message;
    // A SAVE_TRACKS byte after the message shows that the parser stops at the message's end: used
    // must be the message's size, not the buffer's.
    bytes.push_back(5);  // the next message waits its turn
    EditorEvent event;
    size_t used = 0;
    std::string problem;
    ASSERT_EQ(ParseEditorMessage(bytes.data(), bytes.size(), 3, event, used, problem), ParseOutcome::Message) << problem;
    EXPECT_EQ(used, row.Message.size());
    EXPECT_EQ(event.What, row.What_);
    EXPECT_EQ(event.Track, row.Track);
    EXPECT_EQ(event.Row, row.Row);
    // Compared exactly: the four value bytes must give that very float, -1 and the float nearest
    // pi included.
    EXPECT_EQ(event.Value, row.Value);
    EXPECT_EQ(event.Kind, row.Kind);
    EXPECT_EQ(event.Paused, row.Paused);

    // Every shorter prefix is the start of that message, not a message or a fault.
    for (size_t size = 0; size < row.Message.size(); ++size) {
      // Sizes run from 0 to one short of the whole, so an empty buffer is Incomplete too. A prefix
      // must never be read as a shorter message or refused.
      EXPECT_EQ(ParseEditorMessage(bytes.data(), size, 3, event, used, problem), ParseOutcome::Incomplete) << size << " bytes";
    }
  }
}

// Each refusal must return Malformed, leave the event untouched, and give a problem that starts
// with the case's text. A GET_TRACK from the editor is refused although its bytes are well formed.
// Tracks are checked against the count passed: track 3 fails with 3 tracks, even track 0 fails
// with none, and 0x80 in the first track byte reads as the unsigned 2147483648.
TEST(EditorProtocol, RefusesMalformedMessagesWithTheReason) {
  struct Case {
    Bytes Message;
    uint32_t Tracks;
    const char* Problem;
  };
  const Case cases[] = {
      {{6}, 3, "unknown command 6"},
      {{0xff, 0, 0}, 3, "unknown command 255"},
      {{2, 0, 0, 0, 1, 'a'}, 3, "the editor sent GET_TRACK (2), which only a client sends"},
      {{0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, "SET_KEY for track 3, but 3 tracks were requested"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "SET_KEY for track 0, but 0 tracks were requested"},
      {{1, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1, "DELETE_KEY for track 2147483648, but 1 track was requested"},
      {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4}, 3, "SET_KEY with interpolation 4 (0 to 3 are known)"},
      {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xff}, 3, "SET_KEY with interpolation 255"},
  };
  for (const Case& row : cases) {
    EditorEvent event;
    // Preset so that any write by a refused parse shows.
    event.Row = 99;
    size_t used = 0;
    std::string problem;
    EXPECT_EQ(ParseEditorMessage(row.Message.data(), row.Message.size(), row.Tracks, event, used, problem), ParseOutcome::Malformed);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(problem.rfind(row.Problem, 0), 0u) << problem;
    EXPECT_EQ(event.Row, 99u) << "a malformed message leaves the event alone";
  }
}

// Appends go onto the end of out in call order. GET_TRACK is command 2, a four-byte big-endian
// name length (9 for "cam:shake") and the name's bytes with no terminator, so an empty name is the
// five header bytes alone. SET_ROW is command 3 and the row in four big-endian bytes.
TEST(EditorProtocol, WritesTheClientsMessages) {
  std::string out;
  AppendGetTrack("cam:shake", out);
  AppendSetRow(0x01020304, out);
  AppendGetTrack("", out);
  // The length 5 is given because the literals hold zero bytes, which would end a C string early.
  const std::string expected = std::string("\x02\x00\x00\x00\x09", 5) + "cam:shake" + std::string("\x03\x01\x02\x03\x04", 5) +
                               std::string("\x02\x00\x00\x00\x00", 5);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(ClientGreetingLength, 19u);
  EXPECT_EQ(EditorGreetingLength, 12u);
}

// An empty text gives host localhost and port 1338, and either half may be left out. A failed read
// writes an error that starts with "sync: " and the text as given. An unbracketed IPv6 address is
// refused with a hint to bracket it.
TEST(EditorProtocol, ReadsTheEditorsAddress) {
  struct Case {
    const char* Text;
    const char* Host;
    uint16_t Port;
    const char* Error;  // empty: read
  };
  const Case cases[] = {
      {"", "localhost", 1338, ""},
      {"studio", "studio", 1338, ""},
      {":1339", "localhost", 1339, ""},
      {"10.0.0.2:4000", "10.0.0.2", 4000, ""},
      {"[::1]:1340", "::1", 1340, ""},
      {"[::1]", "::1", 1338, ""},
      {"studio:", "", 0, "sync: studio:: the port is missing after ':'"},
      {"studio:0", "", 0, "sync: studio:0: the port must be a number from 1 to 65535"},
      {"studio:65536", "", 0, "sync: studio:65536: the port must be a number from 1 to 65535"},
      {"studio:x1", "", 0, "sync: studio:x1: the port must be a number from 1 to 65535"},
      {"::1:1338", "", 0, "sync: ::1:1338: write an IPv6 address in brackets, as [::1]:1338"},
      {"[::1", "", 0, "sync: [::1: an address in brackets needs its ']'"},
      {"[::1]x", "", 0, "sync: [::1]x: expected ':PORT' after ']'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Text);
    // A fresh SyncSettings for each case. Host and Port are checked only after a successful read,
    // so what a failed read leaves there is not pinned.
    SyncSettings settings;
    std::string error;
    const bool read = ParseEditorAddress(row.Text, settings, error);
    EXPECT_EQ(error, row.Error);
    // True exactly when the expected error is empty.
    EXPECT_EQ(read, row.Error[0] == '\0');
    if (read) {
      EXPECT_EQ(settings.Host, row.Host);
      EXPECT_EQ(settings.Port, row.Port);
    }
  }
}

}  // namespace
