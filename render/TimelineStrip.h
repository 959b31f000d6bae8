// TimelineStrip: the player's overview of a production, drawn over the bottom of the
// window (never into the render targets): one bar per layer over time, the bars active
// at the playhead lit, the playhead, the loop marks and a tick at every 7500 ms pattern.
// With a tempo it shows the musical grid, bars and beats, and one row per track with its
// curve and its keys marked. The player owns one and sets its layers at every (re)load;
// Draw allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

class SyncTracks;

class TimelineStrip {
 public:
  struct Bar {
    int32_t Start = 0;
    int32_t End = 0;
  };

  // The layers in the order they were added, and the production's end (ms). Allocates.
  void SetLayers(std::vector<Bar> bars, int32_t end);
  // The grid: a beat every `beatMs` of timeline time (0: no grid), `beatsPerBar` to a bar.
  void SetGrid(double beatMs, int beatsPerBar);
  // The tracks to show, one row each (null: none), evaluated on the same timeline as the
  // bars; only looked at while drawing, so live edits show at once.
  void SetTracks(const SyncTracks* tracks) { Tracks = tracks; }
  // The strip's height in pixels for the tracks set.
  int Height() const;

  // Draws the strip over the window's back buffer (window's context current). A loop mark
  // below 0 is not drawn.
  void Draw(int windowWidth, int windowHeight, int32_t time, int32_t loopFrom, int32_t loopTo) const;

 private:
  // The track rows, from rowsTop down.
  void DrawTracks(float width, float rowsTop) const;

  std::vector<Bar> Bars;
  int32_t End = 1;
  double BeatMs = 0.0;
  int BeatsPerBar = 4;
  const SyncTracks* Tracks = nullptr;  // not owned
};
