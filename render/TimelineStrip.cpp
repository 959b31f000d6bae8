// The player's timeline strip (see TimelineStrip.h): flat quads and lines in window pixels.
#include "render/TimelineStrip.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

constexpr int StripHeight = 128;     // pixels at the bottom of the window
constexpr int PatternMs = 7500;      // a tick at every pattern
constexpr float BarGap = 0.25f;      // of a row, left empty between bars

void Quad(float x0, float y0, float x1, float y1) {
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
}

}  // namespace

void TimelineStrip::SetLayers(std::vector<Bar> bars, int32_t end) {
  Bars = std::move(bars);
  End = std::max<int32_t>(end, 1);
}

void TimelineStrip::Draw(int windowWidth, int windowHeight, int32_t time, int32_t loopFrom, int32_t loopTo) const {
  const float width = static_cast<float>(windowWidth);
  const float top = static_cast<float>(windowHeight - StripHeight);
  const float bottom = static_cast<float>(windowHeight);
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

  glBegin(GL_QUADS);
  glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
  Quad(0.0f, top, width, bottom);
  constexpr float TallestRow = 12.0f;  // a production of few layers keeps thin bars
  const float row = std::min(TallestRow, (bottom - top - 8.0f) / static_cast<float>(std::max<size_t>(Bars.size(), 1)));
  for (size_t i = 0; i < Bars.size(); ++i) {
    const Bar& bar = Bars[i];
    const bool active = bar.Start <= time && time < bar.End;
    if (active) {
      glColor4f(1.0f, 0.55f, 0.1f, 1.0f);
    } else {
      glColor4f(0.35f, 0.4f, 0.5f, 0.8f);
    }
    const float y0 = top + 4.0f + row * static_cast<float>(i);
    Quad(x(bar.Start), y0, std::max(x(bar.End), x(bar.Start) + 1.0f), y0 + row * (1.0f - BarGap) + 0.5f);
  }
  glEnd();

  glBegin(GL_LINES);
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
  glVertex2f(x(time) + 0.5f, top);
  glVertex2f(x(time) + 0.5f, bottom);
  glEnd();
  glDisable(GL_BLEND);
}
