// Compositing onto the window (see Compositing.h): the frame's clear and projection, and one
// blended, textured quad per layer. Called by the Script's compositor once per frame.
#include "render/Compositing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "platform/RenderTarget.h"

void BeginComposite(int windowWidth, int windowHeight) {
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // One unit is one pixel, y grows downward from the top edge.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0.0, windowWidth, windowHeight, 0.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void CompositeLayer(RenderTarget& target, int windowHeight, float alpha) {
  const float w = static_cast<float>(target.Width());
  const float h = static_cast<float>(target.Height());
  const float y0 = (static_cast<float>(windowHeight) - h) * 0.5f;
  alpha = std::min(1.0f, std::max(0.0f, alpha));

  // The target's alpha is 1 with an opaque background and the coverage of what was drawn
  // with a transparent one (render/Coverage.h): the layer lies over what is beneath by its
  // fade, times that coverage.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  target.BindTexture();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The texture environment stays modulate: each texel is scaled by (1, 1, 1, alpha).
  glColor4f(1.0f, 1.0f, 1.0f, alpha);
  glEnable(GL_TEXTURE_2D);
  // Texture row 1 is the top of the rendered picture, so it is shown upright.
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2d(0.0, y0);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2d(w, y0);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2d(w, y0 + h);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2d(0.0, y0 + h);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}
