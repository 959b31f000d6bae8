// The Script's compositor: once per frame it collects the layers active at the timeline
// time, stacks them by Order, renders each into a render target of its own and blends the
// render targets onto the window's back buffer. Called by the driver's frame loop.
// Nothing here allocates, opens files or prints, except the warning when targets run out.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "driver/Script.h"
#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "render/SceneRenderer.h"

void Script::RenderLayerScene(::Scene& scene, RenderTarget& target, int32_t animationTime, const char* cameraName,
                              bool transparentBackground) {
  scene.SetTime(animationTime, false);  // an unchanged time is not evaluated again
  scene.SetCamera(cameraName);
  Renderer->SetScene(&scene);
  Renderer->RenderScene(Window, target, transparentBackground);
}

int Script::Render(int time) {
  // Summed in 64 bits and capped, so scenes of absurd size cannot overflow the count.
  int64_t polyCount = 0;
  int32_t targetIndex = 0;
  const auto reported = [&polyCount] { return static_cast<int>(std::min<int64_t>(polyCount, INT32_MAX)); };

  // Collect and stack in one walk: each active layer goes after every layer already taken
  // whose Order is not greater, so equal Orders keep the order they were added in (the later
  // one on top). The list's storage is reserved by AddLayer, so inserting never allocates
  // (a stable sort would take a scratch buffer every frame).
  ActiveLayers.clear();
  for (const auto& layer : Layers) {
    if (!layer->IsActive(time)) continue;
    const auto place = std::upper_bound(ActiveLayers.begin(), ActiveLayers.end(), layer->GetOrder(),
                                        [](int32_t order, const Layer* other) { return order < other->GetOrder(); });
    ActiveLayers.insert(place, layer.get());
  }

  if (!Window) return 0;
  const int windowWidth = Window->Width();
  const int windowHeight = Window->Height();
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

  for (Layer* layer : ActiveLayers) {
    ::Scene& scene = *layer->GetScene();
    const int32_t animationTime = layer->AnimationTime(time, scene.Keyframer);
    if (targetIndex >= RenderTargetCount) {
      // The topmost layers are left out of this frame; said again in every such frame.
      std::fputs("Script -> Warning !!! Skipping Layer due to Lack of RenderTargets !!!\n", stdout);
      std::fflush(stdout);
      return reported();
    }
    RenderTarget& target = *RenderTargets[targetIndex++];
    RenderLayerScene(scene, target, animationTime, layer->GetCameraName(), layer->GetTransparentBackground());
    polyCount += scene.PolyCount();
    Window->MakeCurrent();

    // The picture keeps its pixel size, against the left edge, centred vertically: the
    // production's 1024 x 512 targets cover rows 128 to 640 of the 1024 x 768 window.
    const float w = static_cast<float>(target.GetWidth());
    const float h = static_cast<float>(target.GetHeight());
    const float y0 = (static_cast<float>(windowHeight) - h) * 0.5f;
    float alpha = layer->LayerAlpha(time);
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
  return reported();
}
