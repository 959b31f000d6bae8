// EditorProtocol: the sync editor's TCP protocol as bytes, with no socket in sight. Each
// message is one command byte and big-endian fields. The client sends only GET_TRACK and
// SET_ROW; the editor sends SET_KEY, DELETE_KEY, SET_ROW, PAUSE and SAVE_TRACKS, which
// ParseEditorMessage turns into EditorEvents. Used by SyncClient and the protocol fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "timeline/SyncTracks.h"

// The greeting each side sends first, without a terminating NUL.
constexpr char ClientGreeting[] = "hello, synctracker!";  // 19 bytes
constexpr char EditorGreeting[] = "hello, demo!";         // 12 bytes
constexpr size_t ClientGreetingLength = sizeof ClientGreeting - 1;
constexpr size_t EditorGreetingLength = sizeof EditorGreeting - 1;

// The command bytes.
enum class EditorCommand : uint8_t { SetKey = 0, DeleteKey = 1, GetTrack = 2, SetRow = 3, Pause = 4, SaveTracks = 5 };

// The longest message the editor sends (SET_KEY: 1 + 4 + 4 + 4 + 1 bytes).
constexpr size_t LongestEditorMessage = 14;

// What the link hands the frame loop: an editor's message, or a change of the connection.
struct EditorEvent {
  enum class Type : uint8_t {
    SetKey,          // Track, Row, Value, Kind
    DeleteKey,       // Track, Row
    SetRow,          // Row: the editor's cursor moved; show that row
    Pause,           // Paused
    SaveTracks,      // write the tracks to the track file
    Connected,       // the greeting went through; every track is requested anew
    TrackRequested,  // Track: GET_TRACK went out; the editor's keys for it follow, and win
    Disconnected,    // the connection ended; the tracks keep their last keys
  };
  Type What = Type::SetRow;
  uint32_t Track = 0;  // the track's number: its place in the order of requests
  uint32_t Row = 0;
  float Value = 0.0f;
  Interpolation Kind = Interpolation::Step;
  bool Paused = false;
};

enum class ParseOutcome {
  Message,     // `event` holds the message at the front; it took `used` bytes
  Incomplete,  // the bytes hold only the start of a message: wait for more
  Malformed,   // `problem` says why; nothing after it can be read in step
};

// Reads the editor's message at the front of bytes[0..size). `trackCount` is the number of
// tracks requested so far on this connection: a key for any other track is malformed, as
// is an unknown command, a command only the client sends, and an interpolation above 3.
// A pure function of its arguments; allocates only to word a problem.
ParseOutcome ParseEditorMessage(const uint8_t* bytes, size_t size, uint32_t trackCount, EditorEvent& event,
                                size_t& used, std::string& problem);

// GET_TRACK for `name`, appended to `out`.
void AppendGetTrack(const std::string& name, std::string& out);
// SET_ROW for `row`, appended to `out`.
void AppendSetRow(uint32_t row, std::string& out);
