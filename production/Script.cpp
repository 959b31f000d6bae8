// Script: the scene registry, the layers and the render-target pool, filled at start-up
// with a console line for every step. The per-frame compositor is in Compositor.cpp.
#include "production/Script.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "production/Looks.h"
#include "render/Textures.h"
#include "render/SceneRenderer.h"
#include "scene/SceneIO.h"
#include "timeline/ProductionTracks.h"

namespace {

// Every console line ends with a line end and a flush, so the log stays in order with the
// driver's, the loader's and the render target's own lines.
void EndLine(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

SceneEntry::SceneEntry(const char* fileName, const char* alias) : Textures(std::make_unique<TextureList>()) {
  CopyName(FileName, fileName);
  CopyName(Alias, alias);
}

SceneEntry::~SceneEntry() = default;

Script::Script() : Renderer(std::make_unique<SceneRenderer>()) {}

Script::~Script() {
  // Render targets own GL contexts that share with the window's; the textures and display
  // lists live in that share group. Release them with the window's context current.
  if (Window) Window->MakeCurrent();
  ActiveLayers.clear();
  LayerLooks.reset();  // its GL objects live in the window's context, current here
  Layers.clear();
  for (int32_t i = RenderTargetCount - 1; i >= 0; --i) RenderTargets[i].reset();
  RenderTargetCount = 0;
  if (Window) Window->MakeCurrent();
  Renderer.reset();  // refers to a texture list and a scene: goes first
  Scenes.clear();
}

void Script::AddScene(const char* fileName, const char* alias) {
  auto entry = std::make_unique<SceneEntry>(fileName, alias);
  std::printf("Script -> Adding Scene \"%s\" referenced as \"%s\"\n", entry->FileName, entry->Alias);
  std::fflush(stdout);
  Scenes.push_back(std::move(entry));
}

void Script::AddScene(std::shared_ptr<SceneEntry> entry) { Scenes.push_back(std::move(entry)); }

::Scene* Script::FindScene(const char* alias) const {
  for (const auto& entry : Scenes) {
    if (std::strcmp(entry->Alias, alias) == 0) return entry->Scene.get();
  }
  return nullptr;
}

bool Script::LoadScenes() {
  EndLine("Script -> Loading Scenes...");
  SceneIO loader;
  for (auto& entry : Scenes) {
    std::printf("  Loading: \"%s\" alias is \"%s\"\n", entry->FileName, entry->Alias);
    std::fflush(stdout);
    std::unique_ptr<::Scene> scene;
    // The loader names the file and the cause of a failure itself.
    if (!loader.Load(scene, entry->FileName) || !scene) return false;
    entry->Scene = std::move(scene);
    Renderer->SetTextureList(entry->Textures.get());
    Renderer->SetScene(entry->Scene.get());
    Renderer->Prepare();
  }
  return true;
}

bool Script::AddLayer(std::unique_ptr<Layer> layer) {
  const int source = LayersOffered++;
  if (layer->IsShaderLayer()) {
    SourceIndex.push_back(source);
    Layers.push_back(std::move(layer));
    ActiveLayers.reserve(Layers.size());
    ActiveFlags.assign(Layers.size(), 0);
    return true;
  }
  ::Scene* scene = FindScene(layer->SceneAlias);
  if (!scene) {
    std::printf("Script -> Warning invalid Scene Alias: \"%s\" - discarding\n", layer->SceneAlias);
    std::fflush(stdout);
    return false;
  }
  layer->SetScene(scene);
  SourceIndex.push_back(source);
  Layers.push_back(std::move(layer));
  // Render collects into these lists every frame; their storage is kept large enough here.
  ActiveLayers.reserve(Layers.size());
  ActiveFlags.assign(Layers.size(), 0);
  return true;
}

bool Script::BuildLooks(const ProductionDescription& production, std::shared_ptr<const sound::MusicSamples> music) {
  if (!Window) return false;
  // The tracks first: the shaders declare them, and effects and opacities follow them.
  SyncTracks loaded;
  if (!LoadProductionTracks(production, loaded, LookError)) {
    EndLine(LookError.c_str());
    return false;
  }
  std::vector<size_t> opacityTracks(Layers.size(), SyncTracks::NoTrack);
  for (size_t i = 0; i < Layers.size(); ++i) {
    const std::string& name = Layers[i]->OpacityTrack;
    if (name.empty()) continue;
    opacityTracks[i] = loaded.Find(name);
    if (opacityTracks[i] == SyncTracks::NoTrack) {
      LookError = "tracks: layers[" + std::to_string(SourceIndex[i]) + "].opacity: no track \"" + name +
                  "\" in the production";
      EndLine(LookError.c_str());
      return false;
    }
  }
  TrackSet = std::move(loaded);
  OpacityTracks = std::move(opacityTracks);
  TrackNameList.clear();
  for (const SyncTrack& track : TrackSet.All()) TrackNameList.push_back(track.Name());
  Values.assign(TrackSet.Count(), 0.0f);
  BeatsPerSecond = production.Tempo ? production.Tempo->Bpm / 60.0 : 0.0;

  Window->MakeCurrent();
  std::vector<const Layer*> layers;
  for (const auto& layer : Layers) layers.push_back(layer.get());
  const int32_t width = RenderTargetCount > 0 ? RenderTargets[0]->Width() : Window->Width();
  const int32_t height = RenderTargetCount > 0 ? RenderTargets[0]->Height() : Window->Height() / 2;
  LayerLooks = std::make_unique<Looks>();
  if (LayerLooks->Build(Window->Host(), production, TrackSet, layers, SourceIndex, width, height, Window->Width(),
                        Window->Height(), std::move(music), LookError)) {
    return true;
  }
  EndLine(LookError.c_str());
  LayerLooks.reset();
  return false;
}

std::shared_ptr<const sound::MusicSamples> Script::LooksMusic() const {
  return LayerLooks ? LayerLooks->Music() : nullptr;
}

int Script::LooksToWarm() const { return LayerLooks && LayerLooks->Used() ? LayerLooks->Count() + 1 : 0; }

void Script::WarmUpLook(int index) {
  if (!LayerLooks || !Window || index < 0 || index >= LooksToWarm()) return;
  Window->MakeCurrent();
  const bool post = index == LayerLooks->Count();
  if (!post && RenderTargetCount == 0) return;
  const RenderTarget* target = post ? nullptr : RenderTargets[0].get();
  LayerLooks->WarmUp(post ? -1 : index, target ? target->Texture() : 0, target ? target->Width() : 0,
                     target ? target->Height() : 0);
}

void Script::ClearHistories() {
  if (LayerLooks) LayerLooks->ClearHistories();
}

void Script::UseFixedStep(float seconds) {
  if (LayerLooks) LayerLooks->UseFixedStep(seconds);
}

void Script::EvaluateTracks(int time) {
  const double seconds = time / 1000.0;
  // Tracks added after the build have no room in Values: only the built set is evaluated.
  if (TrackSet.Count() == Values.size()) {
    TrackSet.Evaluate(seconds, Values.data());
  } else {
    const double row = TrackSet.RowAt(seconds);
    for (size_t i = 0; i < Values.size() && i < TrackSet.Count(); ++i) Values[i] = TrackSet[i].ValueAt(row);
  }
  BeatNow = static_cast<float>(seconds * BeatsPerSecond);
}

float Script::OpacityOf(size_t index) const {
  const Layer& layer = *Layers[index];
  const size_t track = index < OpacityTracks.size() ? OpacityTracks[index] : SyncTracks::NoTrack;
  if (track == SyncTracks::NoTrack || track >= Values.size()) return layer.Opacity;
  return ClampValue(Values[track], 0.0f, 1.0f);
}

int Script::IndexOf(const Layer* layer) const {
  for (size_t i = 0; i < Layers.size(); ++i) {
    if (Layers[i].get() == layer) return static_cast<int>(i);
  }
  return -1;
}

void Script::SetRenderTargetLayout(int32_t count, int32_t width, int32_t height) {
  TargetsWanted = count;
  TargetWidth = width;
  TargetHeight = height;
}

bool Script::AllScenesLoaded() const {
  for (const auto& entry : Scenes) {
    if (!entry->Scene) return false;
  }
  return true;
}

bool Script::Init() {
  constexpr float NearestFilter = 9728.0f;  // GL_NEAREST, passed as the texture filter
  EndLine("Script -> Init ... Creating RenderTargets...");
  if (!Window) {
    EndLine("Script -> Init ... failed! (no window set)");
    return false;
  }
  const int32_t width = TargetWidth > 0 ? TargetWidth : Window->Width();
  // Only the window's width counts: a 1024 x 768 window with ratio 2.0 gives 1024 x 512.
  const float height = TargetHeight > 0 ? static_cast<float>(TargetHeight) : static_cast<float>(width) / AspectRatio;
  if (!(height >= 1.0f && height <= static_cast<float>(width) * 1024.0f)) {
    std::printf("Script -> Init ... failed! (aspect ratio %g gives no usable render-target height)\n",
                static_cast<double>(AspectRatio));
    std::fflush(stdout);
    return false;
  }
  for (int i = 0; i < TargetsWanted; ++i) {
    if (!AddRenderTarget(width, static_cast<int32_t>(height), NearestFilter)) return false;
  }
  EndLine("Script -> Init ... done!");
  return true;
}

bool Script::AddRenderTarget(int32_t width, int32_t height, float filter) {
  auto target = std::make_unique<RenderTarget>();
  std::printf("Script -> Adding RenderTarget %dx%d ... ", width, height);
  std::fflush(stdout);
  if (RenderTargetCount >= MaxRenderTargets || !Window) {
    EndLine("failed!");
    return false;
  }
  target->SetWidth(width);
  target->SetHeight(height);
  // The render target makes its texture in the current context and shares that context's
  // textures and display lists: the window's must be current.
  Window->MakeCurrent();
  if (!target->Create(*Window, filter)) {
    EndLine("failed!");
    return false;
  }
  EndLine("ok!");
  RenderTargets[RenderTargetCount++] = std::move(target);
  return true;
}

void Script::ShareRenderTargets(const Script& other) {
  for (int32_t i = 0; i < other.RenderTargetCount; ++i) RenderTargets[i] = other.RenderTargets[i];
  for (int32_t i = other.RenderTargetCount; i < RenderTargetCount; ++i) RenderTargets[i].reset();
  RenderTargetCount = other.RenderTargetCount;
}
