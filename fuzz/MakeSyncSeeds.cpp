// Writes the seed corpora of the track file, inline track and editor message fuzzers: track
// files made by the track file writer (both roots, every interpolation, bookmarks), inline
// tracks keyed by row and by time, and streams of every message the editor sends, so the
// fuzzers start from valid input.
// Run by scripts/fuzz.sh: make-sync-seeds TRACK_FILE_DIR INLINE_DIR MESSAGE_DIR.
#include <cstdio>
#include <fstream>
#include <string>

#include "sync/EditorProtocol.h"
#include "timeline/TrackFile.h"

namespace {

bool Save(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) std::fprintf(stderr, "make-sync-seeds: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

std::string Field(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-sync-seeds TRACK_FILE_DIR INLINE_DIR MESSAGE_DIR\n");
    return 2;
  }
  const std::string files = argv[1];
  const std::string inlineTracks = argv[2];
  const std::string messages = argv[3];
  bool ok = true;

  TrackFile file;
  file.Rows = 128;
  SyncTrack flash("flash");
  for (int kind = 0; kind < InterpolationCount; ++kind) {
    flash.SetKey({kind * 4.0, kind * 0.5f - 1.0f, static_cast<Interpolation>(kind)});
  }
  file.Tracks.push_back(flash);
  file.Tracks.push_back(SyncTrack("cam:shake"));
  std::string text;
  std::string error;
  ok &= TrackFileText(file, "<bookmarks><bookmark row=\"4\"/><bookmark row=\"32\"/></bookmarks>", text, error);
  ok &= Save(files + "/sync.rocket", text);
  ok &= Save(files + "/tracks.rocket",
             "<tracks rows=\"64\"><track name=\"a\"><key row=\"1\" value=\"2.5\" interpolation=\"1\"/>"
             "<key row=\"9\" value=\"-1e3\" interpolation=\"3\"/></track></tracks>");

  // The first byte: even with a tempo, odd without (rows refused).
  ok &= Save(inlineTracks + "/rows",
             "0{\"flash\": [{\"row\": 0, \"value\": 1, \"interpolation\": \"linear\"}, "
             "{\"time\": 500.5, \"value\": 0.5, \"interpolation\": \"smooth\"}, {\"row\": 16.25, \"value\": -2}], "
             "\"cam:shake\": []}");
  ok &= Save(inlineTracks + "/times", "1{\"fade\": [{\"time\": 0, \"value\": 0, \"interpolation\": \"ramp\"}, {\"time\": 900, \"value\": 1}]}");

  const std::string setKey = std::string(1, '\0') + Field(1) + Field(16) + Field(0x3f800000) + std::string(1, '\2');
  const std::string deleteKey = std::string(1, '\1') + Field(1) + Field(16);
  const std::string setRow = std::string(1, '\3') + Field(300);
  const std::string pause = std::string("\x04\x01", 2);
  const std::string save = std::string("\x05", 1);
  // The first byte is the number of tracks requested.
  ok &= Save(messages + "/every", "\x02" + setKey + deleteKey + setRow + pause + save);
  ok &= Save(messages + "/keys", "\x04" + setKey + setKey + deleteKey + setKey);
  return ok ? 0 : 1;
}
