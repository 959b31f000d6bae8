// TrackFile: .rocket files through pugixml. Reading checks every key as it goes and the
// first problem found becomes the one-line refusal, placed by line and column; writing
// builds the whole document, the old file's bookmarks copied in, then replaces the file.
#include "timeline/TrackFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <sys/stat.h>

#include "timeline/WholeFile.h"

namespace {

// A track file is a list of numbers; anything this large is not one.
constexpr size_t LargestFile = 64u << 20;
constexpr uint64_t MostRow = std::numeric_limits<uint32_t>::max();

// Why the file cannot be read or written: the text that follows "tracks: FILE".
struct Refusal {
  std::string Text;
};

[[noreturn]] void Refuse(std::string text) { throw Refusal{std::move(text)}; }

std::string ErrorLine(const std::string& path, const std::string& problem) {
  return "tracks: " + path + (problem.empty() || problem[0] == ':' ? "" : ": ") + problem;
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// Reads one document's tracks; `Text` is the file's bytes, for the places of refusals.
class Reader {
 public:
  explicit Reader(std::string text) : Text(std::move(text)) {}

  TrackFile Read() {
    const pugi::xml_parse_result parsed = Document.load_buffer(Text.data(), Text.size());
    if (!parsed) {
      const size_t offset = static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0));
      // pugixml calls a file cut short a tag mismatch at its last byte.
      if (parsed.status == pugi::status_end_element_mismatch && offset + 1 >= Text.size()) {
        Refuse(TextPlace(Text, Text.size()) + ": the text ends before its elements are closed");
      }
      Refuse(TextPlace(Text, offset) + ": " + parsed.description());
    }
    const pugi::xml_node root = Document.document_element();
    pugi::xml_node tracks;
    if (std::strcmp(root.name(), "sync") == 0) {
      tracks = root.child("tracks");
      if (!tracks) RefuseAt(root, "<sync> has no <tracks>");
    } else if (std::strcmp(root.name(), "tracks") == 0) {
      tracks = root;  // as older editors write it
    } else {
      RefuseAt(root, "expected <sync> or <tracks> at the root, found <" + std::string(root.name()) + ">");
    }

    TrackFile file;
    if (const pugi::xml_attribute rows = root.attribute("rows")) file.Rows = static_cast<uint32_t>(WholeNumber(root, rows, MostRow));
    for (const pugi::xml_node track : tracks.children("track")) {
      const pugi::xml_attribute name = track.attribute("name");
      if (!name || name.value()[0] == '\0') RefuseAt(track, "a track without a name");
      for (const SyncTrack& earlier : file.Tracks) {
        if (earlier.Name() == name.value()) RefuseAt(track, "track " + Quoted(name.value()) + " is in the file twice");
      }
      file.Tracks.push_back(TrackOf(track, name.value()));
    }
    return file;
  }

 private:
  [[noreturn]] void RefuseAt(const pugi::xml_node node, const std::string& problem) const {
    // pugixml places an element at its name; the place shown is its '<'.
    ptrdiff_t offset = node.offset_debug();
    if (offset > 0 && static_cast<size_t>(offset) <= Text.size() && Text[static_cast<size_t>(offset) - 1] == '<') --offset;
    Refuse(TextPlace(Text, offset < 0 ? Text.size() : static_cast<size_t>(offset)) + ": " + problem);
  }

  // The attribute as a whole number from 0 to `most`: digits only.
  uint64_t WholeNumber(const pugi::xml_node node, const pugi::xml_attribute attribute, uint64_t most) const {
    const char* text = attribute.value();
    const char* end = text + std::strlen(text);
    uint64_t number = 0;
    const auto [stop, failed] = std::from_chars(text, end, number);
    if (failed == std::errc::result_out_of_range || (failed == std::errc() && stop == end && number > most)) {
      RefuseAt(node, std::string(attribute.name()) + "=" + Quoted(text) + " is out of range (0 to " + std::to_string(most) + ")");
    }
    if (failed != std::errc() || stop != end || text == end) {
      RefuseAt(node, std::string(attribute.name()) + "=" + Quoted(text) + " is not a whole number");
    }
    return number;
  }

  // A float, finite, written in full (no spaces, nothing after it).
  float Real(const pugi::xml_node node, const pugi::xml_attribute attribute) const {
    const char* text = attribute.value();
    const char* end = text + std::strlen(text);
    float value = 0.0f;
    const auto [stop, failed] = std::from_chars(text, end, value);
    if (failed != std::errc() || stop != end || !std::isfinite(value)) {
      RefuseAt(node, std::string(attribute.name()) + "=" + Quoted(text) + " is not a number a float holds");
    }
    return value;
  }

  SyncTrack TrackOf(const pugi::xml_node node, const char* name) const {
    SyncTrack track(name);
    const std::string place = "track " + Quoted(name) + ": ";
    for (const pugi::xml_node key : node.children("key")) {
      const pugi::xml_attribute row = key.attribute("row");
      const pugi::xml_attribute value = key.attribute("value");
      if (!row) RefuseAt(key, place + "a key without a row");
      if (!value) RefuseAt(key, place + "a key without a value");
      SyncKey read;
      read.Row = static_cast<double>(WholeNumber(key, row, MostRow));
      read.Value = Real(key, value);
      // An editor that wrote no interpolation meant the first kind, a step.
      if (const pugi::xml_attribute kind = key.attribute("interpolation")) {
        const char* text = kind.value();
        if (std::strlen(text) != 1 || text[0] < '0' || text[0] >= '0' + InterpolationCount) {
          RefuseAt(key, place + "unknown interpolation " + Quoted(text) + " (0 to 3: step, linear, smooth, ramp)");
        }
        read.Kind = static_cast<Interpolation>(text[0] - '0');
      }
      if (!track.Append(read)) {
        const double last = track.Keys().back().Row;
        RefuseAt(key, place + "row " + row.value() + (last == read.Row ? " has a key already" : " comes after row " + std::to_string(static_cast<uint64_t>(last))));
      }
    }
    return track;
  }

  std::string Text;
  pugi::xml_document Document;
};

// pugixml's output appended to a string.
class TextWriter final : public pugi::xml_writer {
 public:
  explicit TextWriter(std::string& text) : Text(text) {}
  void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }

 private:
  std::string& Text;
};

// The XML of the <bookmarks> element in the track file at `path`, or empty when the file
// does not exist or has none. Refuses a file there that is not a track file.
std::string BookmarksOf(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return {};
  std::string text;
  std::string cause;
  if (!ReadWholeFile(path, LargestFile, "a track file", text, cause)) Refuse("cannot read the file to be replaced (" + cause + "); left as it is");
  pugi::xml_document document;
  const pugi::xml_node root = document.load_buffer(text.data(), text.size()) ? document.document_element() : pugi::xml_node();
  const bool trackFile = root && (std::strcmp(root.name(), "sync") == 0 || std::strcmp(root.name(), "tracks") == 0);
  if (!trackFile) Refuse("the file there is not a track file; left as it is");
  const pugi::xml_node bookmarks = root.child("bookmarks");
  if (!bookmarks) return {};
  std::string xml;
  TextWriter collect(xml);
  bookmarks.print(collect, "\t", pugi::format_raw);
  return xml;
}

// The shortest decimal that reads back as the same number.
template <typename Real>
std::string RealText(Real value) {
  char digits[64];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, written.ptr);
}

}  // namespace

bool ParseTrackFile(const char* bytes, size_t size, const std::string& name, TrackFile& file, std::string& error) {
  try {
    Reader reader(std::string(bytes, size));
    file = reader.Read();
    error.clear();
    return true;
  } catch (const Refusal& refusal) {
    error = ErrorLine(name, refusal.Text);
    return false;
  }
}

bool ReadTrackFile(const std::string& path, TrackFile& file, std::string& error) {
  std::string text;
  std::string cause;
  if (!ReadWholeFile(path, LargestFile, "a track file", text, cause)) {
    error = ErrorLine(path, cause);
    return false;
  }
  return ParseTrackFile(text.data(), text.size(), path, file, error);
}

bool TrackFileText(const TrackFile& file, const std::string& bookmarksXml, std::string& text, std::string& error) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("sync");
  pugi::xml_attribute rows = root.append_attribute("rows");
  pugi::xml_node tracks = root.append_child("tracks");

  uint64_t rowCount = file.Rows;
  for (const SyncTrack& track : file.Tracks) {
    pugi::xml_node element = tracks.append_child("track");
    element.append_attribute("name") = track.Name().c_str();
    for (const SyncKey& key : track.Keys()) {
      const std::string place = "track \"" + track.Name() + "\" row " + RealText(key.Row);
      if (!(key.Row >= 0.0 && key.Row <= static_cast<double>(MostRow) && key.Row == std::floor(key.Row))) {
        error = "cannot write " + place + ": a track file has whole rows from 0 to " + std::to_string(MostRow);
        return false;
      }
      if (!std::isfinite(key.Value)) {
        error = "cannot write " + place + ": the value is not a finite number";
        return false;
      }
      const auto whole = static_cast<uint64_t>(key.Row);
      pugi::xml_node written = element.append_child("key");
      written.append_attribute("row") = std::to_string(whole).c_str();
      written.append_attribute("value") = RealText(key.Value).c_str();
      written.append_attribute("interpolation") = static_cast<int>(key.Kind);
      rowCount = std::max(rowCount, std::min(whole + 1, MostRow));
    }
  }
  rows = std::to_string(rowCount).c_str();
  if (!bookmarksXml.empty()) {
    pugi::xml_document bookmarks;
    if (!bookmarks.load_buffer(bookmarksXml.data(), bookmarksXml.size())) {
      error = "cannot write: the bookmarks to keep are not XML";
      return false;
    }
    root.append_copy(bookmarks.document_element());
  }

  text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  TextWriter collect(text);
  document.save(collect, "\t", pugi::format_default | pugi::format_no_declaration);
  error.clear();
  return true;
}

bool WriteTrackFile(const std::string& path, const TrackFile& file, std::string& error) {
  try {
    std::string text;
    std::string problem;
    if (!TrackFileText(file, BookmarksOf(path), text, problem)) Refuse(problem);
    std::string cause;
    if (!ReplaceFile(path, text, cause)) Refuse("cannot write: " + cause);
    error.clear();
    return true;
  } catch (const Refusal& refusal) {
    error = ErrorLine(path, refusal.Text);
    return false;
  }
}
