// WholeFile: files read and written whole. Production and track files are read with a size
// cap, and written to a temporary file renamed into place, so a reader (a reload, the sync
// editor) sees the old file or the whole new one, never half of one.
#pragma once

#include <cstddef>
#include <string>

// Reads the file into `text`. False with `cause` set when it cannot be opened or read
// ("cannot open: No such file or directory") or holds more than `largest` bytes, which
// `kind` ("a production file") cannot be: "larger than 16 MiB: not a production file". A
// device such as /dev/zero would otherwise be read forever.
bool ReadWholeFile(const std::string& path, size_t largest, const char* kind, std::string& text, std::string& cause);

// Writes `text` to a new file beside `path`, then renames it over `path`. False with
// `cause` set to the system's reason ("Permission denied") on failure; the new file is
// removed and `path` is left as it was.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& cause);

// ":LINE:COLUMN" of the byte at 0-based `index` of `text` (lines and columns from 1,
// columns in bytes); an index at or past the end places the end of the text.
std::string TextPlace(const std::string& text, size_t index);
