// TimelineStrip: the player's overview of a production, drawn over the bottom of the
// window (never into the render targets): one bar per layer over time, the bars active
// at the playhead lit, the playhead, the loop marks and a tick at every 7500 ms pattern.
// The player owns one and sets its layers at every (re)load; Draw allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

class TimelineStrip {
 public:
  struct Bar {
    int32_t Start = 0;
    int32_t End = 0;
  };

  // The layers in the order they were added, and the production's end (ms). Allocates.
  void SetLayers(std::vector<Bar> bars, int32_t end);

  // Draws the strip over the window's back buffer (window's context current). A loop mark
  // below 0 is not drawn.
  void Draw(int windowWidth, int windowHeight, int32_t time, int32_t loopFrom, int32_t loopTo) const;

 private:
  std::vector<Bar> Bars;
  int32_t End = 1;
};
