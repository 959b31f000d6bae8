// WholeFile: reading with a cap; replacing through a temporary file of our own beside the
// target, written, synced and renamed.
#include "timeline/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

// Reading stops once text passes largest, so at most one buffer (64 KiB) more than the cap is
// read. That bound is what stops an endless device.
bool ReadWholeFile(const std::string& path, size_t largest, const char* kind, std::string& text, std::string& cause) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    cause = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[1 << 16];
  size_t got = 0;
  while (text.size() <= largest && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // errno is saved here because fclose may change it.
  const int error = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    cause = std::string("cannot read: ") + std::strerror(error);
    return false;
  }
  if (text.size() > largest) {
    // largest >> 20 gives whole MiB rounded down, so a 1.5 MiB cap prints as 1 MiB.
    cause = "larger than " + std::to_string(largest >> 20) + " MiB: not " + kind;
    return false;
  }
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text, std::string& cause) {
  const std::filesystem::path target(path);
  std::string temporary;
  int file = -1;
  // A name of our own: another writer's leftover is never opened, let alone removed.
  for (int attempt = 0; file < 0 && attempt < 100; ++attempt) {
    // The hidden name carries the process id and attempt number, for example
    // ".prod.txt.tmp4242-0". It sits in the target's folder so the rename stays within one
    // filesystem.
    const std::string name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    temporary = (target.parent_path() / name).string();
    // O_EXCL fails on an existing file instead of opening it. The mode 0666 is reduced by the
    // umask.
    file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name clash retries. After 100 clashes, errno is still EEXIST for the cause.
    if (file < 0 && errno != EEXIST) break;
  }
  if (file < 0) {
    cause = std::strerror(errno);
    return false;
  }

  int error = 0;
  // Short writes continue from where they stopped, and EINTR simply retries.
  for (size_t written = 0; written < text.size() && error == 0;) {
    const ssize_t count = ::write(file, text.data() + written, text.size() - written);
    if (count >= 0) written += static_cast<size_t>(count);
    else if (errno != EINTR) error = errno;
  }
  // fsync runs before the rename, so the name never points at data not yet on disk.
  if (error == 0 && ::fsync(file) != 0) error = errno;
  // close runs even after an earlier error, but its own error is kept only if there was none
  // before.
  if (::close(file) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    cause = std::strerror(error);
    return false;
  }
  return true;
}

std::string TextPlace(const std::string& text, size_t index) {
  const size_t before = std::min(index, text.size());
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < before; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return ":" + std::to_string(line) + ":" + std::to_string(before - lineStart + 1);
}
