// FrameTimes (see FrameTimes.h): a fixed array filled in order, printed through one buffered
// stream at the end.
#include "driver/FrameTimes.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

FrameTimes::FrameTimes() : Frames(new Frame[Capacity]) {}

FrameTimes::~FrameTimes() = default;

void FrameTimes::Add(int32_t time, int64_t swapGapNs, int32_t layers, int32_t polygons) {
  if (Used >= Capacity) {
    ++Lost;
    return;
  }
  // Rounded to the microsecond; a gap of over 35 minutes is held at the largest.
  const int64_t gapUs = (swapGapNs + 500) / 1000;
  Frames[Used++] = {time, layers, polygons,
                    static_cast<int32_t>(std::min<int64_t>(gapUs, std::numeric_limits<int32_t>::max()))};
}

bool FrameTimes::Write(const std::string& file, std::string& error) const {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) {
    error = "cannot write \"" + file + "\": " + std::strerror(errno);
    return false;
  }
  for (size_t i = 0; i < Used; ++i) {
    const Frame& frame = Frames[i];
    std::fprintf(out, "%" PRId32 " %" PRId32 ".%03" PRId32 " %" PRId32 " %" PRId32 "\n", frame.Time,
                 frame.GapUs / 1000, frame.GapUs % 1000, frame.Layers, frame.Polygons);
  }
  const bool failed = std::ferror(out) != 0;
  const int cause = errno;
  if (std::fclose(out) != 0 || failed) {
    error = "cannot write \"" + file + "\": " + std::strerror(failed ? cause : errno);
    return false;
  }
  return true;
}
