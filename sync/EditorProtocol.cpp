// EditorProtocol: the editor's messages read from bytes, the client's written to bytes.
#include "sync/EditorProtocol.h"

#include <cstring>

namespace {

// Assembles four bytes, most significant first, into one value: bytes 00 00 01 02 give 258.
uint32_t BigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

// The inverse of BigEndian32: each char cast keeps only the low eight bits of its shift, so the
// highest byte goes out first.
void AppendBigEndian32(uint32_t value, std::string& out) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

// Bytes each command the editor sends takes, its byte included; 0 for the others.
size_t MessageLength(uint8_t command) {
  switch (static_cast<EditorCommand>(command)) {
    // Command, track, row, the float's bits and the interpolation byte: 14 bytes, the same as
    // LongestEditorMessage.
    case EditorCommand::SetKey: return 1 + 4 + 4 + 4 + 1;
    case EditorCommand::DeleteKey: return 1 + 4 + 4;
    case EditorCommand::SetRow: return 1 + 4;
    case EditorCommand::Pause: return 1 + 1;
    case EditorCommand::SaveTracks: return 1;
    // 0 makes ParseEditorMessage refuse GET_TRACK, since only the client sends it.
    case EditorCommand::GetTrack: return 0;
  }
  // Bytes outside the enum's values reach this line and count as unknown commands.
  return 0;
}

}  // namespace

ParseOutcome ParseEditorMessage(const uint8_t* bytes, size_t size, uint32_t trackCount, EditorEvent& event,
                                size_t& used, std::string& problem) {
  if (size == 0) return ParseOutcome::Incomplete;
  const uint8_t command = bytes[0];
  const size_t length = MessageLength(command);
  if (length == 0) {
    problem = command == static_cast<uint8_t>(EditorCommand::GetTrack)
                  ? "the editor sent GET_TRACK (2), which only a client sends"
                  : "unknown command " + std::to_string(command);
    return ParseOutcome::Malformed;
  }
  // Nothing is written to `event` or `used` here, so the caller keeps its bytes and parses again
  // once more have arrived.
  if (size < length) return ParseOutcome::Incomplete;

  EditorEvent read;
  switch (static_cast<EditorCommand>(command)) {
    case EditorCommand::SetKey:
    case EditorCommand::DeleteKey: {
      // Command 0 is SET_KEY; only SET_KEY and DELETE_KEY reach this case.
      read.What = command == 0 ? EditorEvent::Type::SetKey : EditorEvent::Type::DeleteKey;
      read.Track = BigEndian32(bytes + 1);
      read.Row = BigEndian32(bytes + 5);
      // Track numbers count the requests made on this connection, so a key for a track that has
      // not been requested yet is refused.
      if (read.Track >= trackCount) {
        problem = std::string(command == 0 ? "SET_KEY" : "DELETE_KEY") + " for track " + std::to_string(read.Track) +
                  ", but " + std::to_string(trackCount) + (trackCount == 1 ? " track was" : " tracks were") + " requested";
        return ParseOutcome::Malformed;
      }
      if (command == 0) {
        const uint32_t bits = BigEndian32(bytes + 9);
        // The value travels as its float's bit pattern, which memcpy copies into the float without
        // a pointer cast.
        std::memcpy(&read.Value, &bits, sizeof bits);
        const uint8_t kind = bytes[13];
        if (kind >= InterpolationCount) {
          problem = "SET_KEY with interpolation " + std::to_string(kind) + " (0 to 3 are known)";
          return ParseOutcome::Malformed;
        }
        read.Kind = static_cast<Interpolation>(kind);
      }
      break;
    }
    case EditorCommand::SetRow:
      read.What = EditorEvent::Type::SetRow;
      read.Row = BigEndian32(bytes + 1);
      break;
    case EditorCommand::Pause:
      read.What = EditorEvent::Type::Pause;
      read.Paused = bytes[1] != 0;
      break;
    case EditorCommand::SaveTracks:
      read.What = EditorEvent::Type::SaveTracks;
      break;
    case EditorCommand::GetTrack:
      break;  // refused above
  }
  // `read` is built apart from `event`, so a Malformed outcome leaves `event` and `used` as they
  // were.
  event = read;
  used = length;
  return ParseOutcome::Message;
}

void AppendGetTrack(const std::string& name, std::string& out) {
  out += static_cast<char>(EditorCommand::GetTrack);
  // The name's byte count goes first, then its bytes, with no terminator.
  AppendBigEndian32(static_cast<uint32_t>(name.size()), out);
  out += name;
}

void AppendSetRow(uint32_t row, std::string& out) {
  out += static_cast<char>(EditorCommand::SetRow);
  AppendBigEndian32(row, out);
}
