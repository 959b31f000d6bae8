// FrameTimes: a record of every frame the player presents (its timeline time, the time since
// the previous buffer swap, the layers drawn and their polygons), kept in memory reserved up
// front and written out as text when the run ends. Owned by demo-player's main; the session
// adds a line per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class FrameTimes {
 public:
  // The frames kept: 2^20 lines, over four hours at 60 frames a second, in 16 MiB reserved
  // at once. Frames past it are counted, not kept.
  static constexpr size_t Capacity = size_t{1} << 20;

  FrameTimes();
  ~FrameTimes();
  FrameTimes(const FrameTimes&) = delete;
  FrameTimes& operator=(const FrameTimes&) = delete;

  // One presented frame. Allocates nothing.
  void Add(int32_t time, int64_t swapGapNs, int32_t layers, int32_t polygons);
  size_t Count() const { return Used; }
  size_t Dropped() const { return Lost; }

  // Writes one line per frame, "TIME_MS GAP_MS LAYERS POLYGONS" (the gap in milliseconds
  // with three decimals), to `file`. False with the cause in `error`.
  bool Write(const std::string& file, std::string& error) const;

 private:
  struct Frame {
    int32_t Time;
    int32_t Layers;
    int32_t Polygons;
    int32_t GapUs;  // microseconds: three decimals of a millisecond
  };
  std::unique_ptr<Frame[]> Frames;
  size_t Used = 0;
  size_t Lost = 0;
};
