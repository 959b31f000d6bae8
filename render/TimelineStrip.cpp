// The player's timeline strip (see TimelineStrip.h): flat quads and lines in window pixels.
#include "render/TimelineStrip.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "timeline/SyncTracks.h"

namespace {

// The layer bars fill this height less 4 pixels above and 4 below, so 120 pixels are shared among
// the bars, each row at most 12 pixels: 10 layers get 12 each, 30 layers get 4 each.
constexpr int StripHeight = 128;     // pixels at the bottom of the window, for the layers
constexpr int TrackRowHeight = 20;   // each track's row below them
// Height and DrawTracks both clamp by this, so the strip's size and the rows drawn stay in step.
constexpr size_t MostTrackRows = 8;  // more tracks than this are not shown
// A bar line needs a whole bar at least this wide; a beat line needs one beat this wide.
constexpr float FinestGrid = 4.0f;   // pixels between grid lines, at the least
// Ticks fall at 0, 7500, 15000 ms and so on, up to End.
constexpr int PatternMs = 7500;      // a tick at every pattern
// With a 12-pixel row a bar is 12 × 0.75 + 0.5 = 9.5 pixels tall.
constexpr float BarGap = 0.25f;      // of a row, left empty between bars

// Emits the four corners in order; the caller must already be inside glBegin(GL_QUADS).
void Quad(float x0, float y0, float x1, float y1) {
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
}

}  // namespace

// End is kept at 1 or more, because x() in Draw divides by it.
void TimelineStrip::SetLayers(std::vector<Bar> bars, int32_t end) {
  Bars = std::move(bars);
  End = std::max<int32_t>(end, 1);
}

// A negative or zero beat turns the grid off; beatsPerBar stays at 1 or more, because Draw takes
// the beat number modulo it.
void TimelineStrip::SetGrid(double beatMs, int beatsPerBar) {
  BeatMs = beatMs > 0.0 ? beatMs : 0.0;
  BeatsPerBar = std::max(beatsPerBar, 1);
}

// With 3 tracks this is 128 + 3 × 20 = 188 pixels.
int TimelineStrip::Height() const {
  const size_t rows = Tracks ? std::min(Tracks->Count(), MostTrackRows) : 0;
  return StripHeight + static_cast<int>(rows) * TrackRowHeight;
}

// Sets its own projection and state and leaves blending off, with texturing, depth, lighting and
// culling still disabled; a caller that needs them must enable them again.
void TimelineStrip::Draw(int windowWidth, int windowHeight, int32_t time, int32_t loopFrom, int32_t loopTo) const {
  const float width = static_cast<float>(windowWidth);
  const float top = static_cast<float>(windowHeight - Height());
  const float layersBottom = top + static_cast<float>(StripHeight);
  const float bottom = static_cast<float>(windowHeight);
  // Times outside 0..End are pinned to the edges; with End 60000 and width 1200, t = 15000 maps to
  // x = 300.
  const auto x = [&](int32_t t) { return width * static_cast<float>(std::clamp(t, 0, End)) / static_cast<float>(End); };

  glViewport(0, 0, windowWidth, windowHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, windowWidth, windowHeight, 0.0, -1.0, 1.0);  // one unit a pixel, y down
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // The dark backing covers the track rows too, since bottom is the window's bottom.
  glBegin(GL_QUADS);
  glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
  Quad(0.0f, top, width, bottom);
  constexpr float TallestRow = 12.0f;  // a production of few layers keeps thin bars
  const float row =
      std::min(TallestRow, (layersBottom - top - 8.0f) / static_cast<float>(std::max<size_t>(Bars.size(), 1)));
  for (size_t i = 0; i < Bars.size(); ++i) {
    const Bar& bar = Bars[i];
    // The interval is half-open: a layer ending exactly at the playhead is not lit.
    const bool active = bar.Start <= time && time < bar.End;
    if (active) {
      glColor4f(1.0f, 0.55f, 0.1f, 1.0f);
    } else {
      glColor4f(0.35f, 0.4f, 0.5f, 0.8f);
    }
    const float y0 = top + 4.0f + row * static_cast<float>(i);
    // A layer of zero length still gets a bar one pixel wide.
    Quad(x(bar.Start), y0, std::max(x(bar.End), x(bar.Start) + 1.0f), y0 + row * (1.0f - BarGap) + 0.5f);
  }
  glEnd();

  // Called between the two batches because DrawTracks opens and closes its own glBegin/glEnd.
  DrawTracks(width, layersBottom);

  glBegin(GL_LINES);
  // The musical grid: bars, and beats where they are far enough apart to tell.
  const float beatPixels = static_cast<float>(BeatMs) * width / static_cast<float>(End);
  // With End 120000 ms at 1200 pixels, a 500 ms beat is 5 pixels, so beats and bars are drawn; a
  // 300 ms beat is 3 pixels, so only the bar lines (12 pixels apart at 4 beats) are drawn.
  if (BeatMs > 0.0 && beatPixels * static_cast<float>(BeatsPerBar) >= FinestGrid) {
    const bool beats = beatPixels >= FinestGrid;
    const long count = static_cast<long>(static_cast<double>(End) / BeatMs);
    for (long beat = 0; beat <= count; ++beat) {
      const bool bar = beat % BeatsPerBar == 0;
      if (!bar && !beats) continue;
      glColor4f(0.6f, 0.8f, 1.0f, bar ? 0.35f : 0.12f);
      // The half pixel puts a one-pixel line on a pixel's centre rather than on its edge.
      const float at = x(static_cast<int32_t>(std::lround(static_cast<double>(beat) * BeatMs))) + 0.5f;
      glVertex2f(at, top);
      glVertex2f(at, bottom);
    }
  }
  glColor4f(1.0f, 1.0f, 1.0f, 0.25f);
  for (int32_t t = 0; t <= End; t += PatternMs) {
    glVertex2f(x(t) + 0.5f, top);
    glVertex2f(x(t) + 0.5f, top + 6.0f);
  }
  glColor4f(1.0f, 0.9f, 0.2f, 1.0f);
  for (int32_t mark : {loopFrom, loopTo}) {
    if (mark < 0) continue;
    glVertex2f(x(mark) + 0.5f, top);
    glVertex2f(x(mark) + 0.5f, bottom);
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // The playhead is drawn last, so it lies over the grid and the loop marks.
  glVertex2f(x(time) + 0.5f, top);
  glVertex2f(x(time) + 0.5f, bottom);
  glEnd();
  glDisable(GL_BLEND);
}

// The tracks are read through the pointer at every draw, so edits show on the next frame.
void TimelineStrip::DrawTracks(float width, float rowsTop) const {
  if (!Tracks) return;
  const size_t rows = std::min(Tracks->Count(), MostTrackRows);
  const int columns = static_cast<int>(width);
  for (size_t i = 0; i < rows; ++i) {
    const SyncTrack& track = (*Tracks)[i];
    const float y0 = rowsTop + static_cast<float>(i * TrackRowHeight) + 3.0f;
    const float y1 = y0 + static_cast<float>(TrackRowHeight) - 6.0f;
    // Each curve fills its own row: its keys' lowest value at the bottom, highest at the top.
    float low = 0.0f;
    float high = 0.0f;
    for (size_t k = 0; k < track.Keys().size(); ++k) {
      const float value = track.Keys()[k].Value;
      low = k == 0 ? value : std::min(low, value);
      high = k == 0 ? value : std::max(high, value);
    }
    const float span = high > low ? high - low : 1.0f;
    const auto y = [&](float value) { return y1 - (y1 - y0) * (value - low) / span; };
    // With width 1200 and End 60000, column 600.5 is about 30.025 s.
    const auto seconds = [&](float column) { return static_cast<double>(column) / width * End / 1000.0; };

    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 0.06f);
    Quad(0.0f, y0 - 2.0f, width, y1 + 2.0f);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glColor4f(0.4f, 1.0f, 0.6f, 0.9f);
    // One vertex per pixel column, sampled at the column's centre; the column's time goes through
    // RowAt to give the row that ValueAt reads.
    for (int c = 0; c < columns; ++c) {
      const float column = static_cast<float>(c) + 0.5f;
      glVertex2f(column, y(track.ValueAt(Tracks->RowAt(seconds(column)))));
    }
    glEnd();
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 0.9f);
    for (const SyncKey& key : track.Keys()) {
      // The key's row is turned back into seconds by dividing by RowAt(1.0), the row reached after
      // one second.
      const double keySeconds = key.Row / Tracks->RowAt(1.0);
      // Unlike x(), this is not clamped, so a key past End lands beyond the right edge.
      const float at = static_cast<float>(keySeconds * 1000.0 / End) * width;
      Quad(at - 1.5f, y(key.Value) - 1.5f, at + 1.5f, y(key.Value) + 1.5f);
    }
    glEnd();
  }
}
