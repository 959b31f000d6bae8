// See OutputFile.h.
#include "content/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// The temporary sits beside `path`, so the rename below stays within one directory.
bool WriteFileThroughTemporary(const std::string& path, const void* data, std::size_t size, std::string& error) {
  const std::string temporary = path + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = temporary + ": cannot open for writing: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(data, 1, size, file) == size;
  // fclose may change errno, so the write's cause is kept here; the message below uses it when
  // fwrite fell short, and fclose's errno when only the close failed.
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = temporary + ": cannot write: " + std::strerror(written ? errno : writeErrno);
    // Removing the temporary on every failure leaves no partial bytes under either name.
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": cannot replace: " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
