// The Script's compositor: once per frame it collects the layers active at the timeline
// time, stacks them by Order, renders each into a render target of its own and blends the
// render targets onto the window's back buffer. Called by the session's frame loop.
// Nothing in a frame allocates, opens files or prints, except the warning when targets run
// out; WarmUp, run while the production is built, keeps a list of what it has drawn.
#include <algorithm>
#include <vector>
#include <cstdint>
#include <cstdio>

#include "production/Script.h"
#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "production/Looks.h"
#include "render/Compositing.h"
#include "render/SceneRenderer.h"

void Script::RenderLayerScene(::Scene& scene, RenderTarget& target, int32_t animationTime, const char* cameraName,
                              bool transparentBackground) {
  scene.SetTime(animationTime, false);  // an unchanged time is not evaluated again
  scene.SetCamera(cameraName);
  Renderer->SetScene(&scene);
  Renderer->RenderScene(target, transparentBackground);
}

void Script::CollectActiveLayers(int time) {
  // Collect and stack in one walk: each active layer goes after every layer already taken
  // whose Order is not greater, so equal Orders keep the order they were added in (the later
  // one on top). The list's storage is reserved by AddLayer, so inserting never allocates
  // (a stable sort would take a scratch buffer every frame).
  // ActiveFlags marks the same layers by index, for the looks.
  ActiveLayers.clear();
  for (size_t i = 0; i < Layers.size(); ++i) {
    const auto& layer = Layers[i];
    ActiveFlags[i] = layer->IsActive(time) ? 1 : 0;
    if (!ActiveFlags[i]) continue;
    const auto place = std::upper_bound(ActiveLayers.begin(), ActiveLayers.end(), layer->Order,
                                        [](int32_t order, const Layer* other) { return order < other->Order; });
    ActiveLayers.insert(place, layer.get());
  }
}

void Script::WarmUp() {
  if (!Window || RenderTargetCount == 0) return;
  std::vector<WarmedPass> warmed;
  for (size_t i = 0; i < Layers.size(); ++i) WarmUpLayer(i, warmed);
  // The window's own combination: one composite, wiped by the caller's next blank frame.
  Window->MakeCurrent();
  BeginComposite(Window->Width(), Window->Height());
  CompositeLayer(*RenderTargets[0], Window->Height(), 1.0f);
  BeginComposite(Window->Width(), Window->Height());
}

bool Script::WarmUpLayer(size_t index, std::vector<WarmedPass>& warmed) {
  // The GL driver builds a program the first time a context meets a combination of state,
  // which made the first frame of a layer a hitch. The combination follows the scene (its
  // materials and lights), the background and the render target's context, so each such
  // triple is drawn once, at the first frame of a layer that brings it.
  if (!Window || index >= Layers.size()) return false;
  const Layer& layer = *Layers[index];
  const int time = layer.Start;
  CollectActiveLayers(time);
  const auto place = std::find(ActiveLayers.begin(), ActiveLayers.end(), &layer);
  const bool drawn = place != ActiveLayers.end();
  const int32_t targetIndex = static_cast<int32_t>(place - ActiveLayers.begin());
  // Render collects again before it draws; the list is left empty.
  ActiveLayers.clear();
  if (!drawn || targetIndex >= RenderTargetCount || !layer.Scene) return false;
  ::Scene& scene = *layer.Scene;
  const bool transparent = layer.TransparentBackground;
  const bool seen = std::any_of(warmed.begin(), warmed.end(), [&](const WarmedPass& w) {
    return w.Scene == &scene && w.Transparent == transparent && w.Target == targetIndex;
  });
  if (seen) return false;
  warmed.push_back({&scene, transparent, targetIndex});
  RenderLayerScene(scene, *RenderTargets[targetIndex], layer.AnimationTime(time, scene.Keyframer), layer.CameraName,
                   transparent);
  Window->MakeCurrent();
  return true;
}

int Script::Render(int time) {
  // Summed in 64 bits and capped, so scenes of absurd size cannot overflow the count.
  int64_t polyCount = 0;
  int32_t targetIndex = 0;

  CollectActiveLayers(time);
  if (!Window) return 0;
  EvaluateTracks(time);
  const int windowHeight = Window->Height();
  BeginComposite(Window->Width(), windowHeight);
  if (Probe) Probe->StepDone(FrameProbe::Step::Begin, -1);
  const bool looks = LayerLooks && LayerLooks->Used();
  if (looks) {
    LayerLooks->SetTracks(Values.data(), static_cast<int>(Values.size()), BeatNow);
    LayerLooks->BeginFrame(time, ActiveFlags);
  }

  for (Layer* layer : ActiveLayers) {
    if (targetIndex >= RenderTargetCount) {
      // The topmost layers are left out of this frame; said again in every such frame.
      std::fputs("Script -> Warning !!! Skipping Layer due to Lack of RenderTargets !!!\n", stdout);
      std::fflush(stdout);
      break;
    }
    RenderTarget& target = *RenderTargets[targetIndex++];
    const int index = IndexOf(layer);
    const float alpha = layer->LayerAlpha(time) * OpacityOf(static_cast<size_t>(index));
    if (layer->Scene) {
      ::Scene& scene = *layer->Scene;
      RenderLayerScene(scene, target, layer->AnimationTime(time, scene.Keyframer), layer->CameraName,
                       layer->TransparentBackground);
      polyCount += scene.PolyCount();
    }
    if (looks && (layer->IsShaderLayer() || !layer->Effects.empty())) {
      // Looks draw in the window's context, straight into the target's texture.
      Window->MakeCurrent();
      LayerLooks->DrawLayer(index, time, alpha, target.Texture(), target.Width(), target.Height());
    }
    if (Probe) Probe->StepDone(FrameProbe::Step::LayerPass, targetIndex - 1);
    Window->MakeCurrent();

    // A hidden layer is drawn only for the channels that read it.
    if (!layer->Hidden) CompositeLayer(target, windowHeight, alpha);
    if (Probe) Probe->StepDone(FrameProbe::Step::Composite, targetIndex - 1);
  }
  if (looks) {
    Window->MakeCurrent();
    LayerLooks->Finish(time);
  }
  return static_cast<int>(std::min<int64_t>(polyCount, INT32_MAX));
}
