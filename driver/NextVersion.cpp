// NextVersion (see NextVersion.h): the Script is assembled at once (no GL), then the GL work
// is cut into pieces: one material texture or one mesh's display list of a new scene, the
// render targets of a new layout, one warm-up pass of a layer that brings something new, the
// looks (with the music the playing version decoded, when it is the same), then one warm-up
// draw of each look.
#include "driver/NextVersion.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/GLWindow.h"
#include "render/Textures.h"
#include "scene/SceneIO.h"

namespace {

// A name compared as the Script keeps it: cut to NameLength - 1 characters.
bool SameName(const char* kept, const std::string& name) {
  char cut[NameLength];
  CopyName(cut, name.c_str());
  return std::strcmp(kept, cut) == 0;
}

}  // namespace

NextVersion::NextVersion(ReloadUpdate& update, const Script& playing,
                         const ProductionDescription& playingProduction, GLWindow& window)
    : Next(std::make_unique<Script>()), Production(update.Production) {
  const ProductionDescription& production = update.Production;
  Next->SetWindow(&window);
  Next->SetAspectRatio(static_cast<float>(production.RenderTargetWidth) /
                       static_cast<float>(production.RenderTargetHeight));
  Next->SetRenderTargetLayout(production.RenderTargetCount, production.RenderTargetWidth,
                              production.RenderTargetHeight);

  for (size_t i = 0; i < production.Scenes.size(); ++i) {
    const ProductionScene& scene = production.Scenes[i];
    std::unique_ptr<::Scene> parsed = i < update.Scenes.size() ? std::move(update.Scenes[i]) : nullptr;
    if (!parsed) {
      const auto& entries = playing.SceneEntries();
      const auto same = std::find_if(entries.begin(), entries.end(), [&](const std::shared_ptr<SceneEntry>& entry) {
        return entry->Scene && SameName(entry->FileName, scene.File) && SameName(entry->Alias, scene.Alias);
      });
      if (same != entries.end()) {
        Next->AddScene(*same);
        Kept.push_back((*same)->Scene.get());
        continue;
      }
      // The loader keeps only what plays; should the two ever disagree, the file is read here.
      SceneIO reader;
      reader.Load(parsed, scene.File.c_str());
    }
    auto entry = std::make_shared<SceneEntry>(scene.File.c_str(), scene.Alias.c_str());
    entry->Scene = std::move(parsed);
    if (entry->Scene) {
      Uploader.SetScene(entry->Scene.get());
      Uploads.push_back({entry.get(), Uploader.PrepareSteps()});
    }
    Next->AddScene(std::move(entry));
  }
  for (const Layer& layer : production.Layers) Next->AddLayer(std::make_unique<Layer>(layer));

  // Each render target has a GL context of its own: the same layout draws into the same ones.
  SharedTargets = production.RenderTargetCount == playingProduction.RenderTargetCount &&
                  production.RenderTargetWidth == playingProduction.RenderTargetWidth &&
                  production.RenderTargetHeight == playingProduction.RenderTargetHeight &&
                  playing.TargetCount() == production.RenderTargetCount;
  if (SharedTargets) Next->ShareRenderTargets(playing);
  // The same music needs no decoding again for the spectrum.
  if (!update.MusicChanged && production.Music == playingProduction.Music) PlayingMusic = playing.LooksMusic();
}

bool NextVersion::Step(std::chrono::nanoseconds budget) {
  const auto start = std::chrono::steady_clock::now();
  do {
    if (!Piece()) return true;
  } while (std::chrono::steady_clock::now() - start < budget);
  return false;
}

bool NextVersion::Piece() {
  while (UploadIndex < Uploads.size()) {
    Upload& upload = Uploads[UploadIndex];
    if (UploadStep >= upload.Steps) {
      ++UploadIndex;
      UploadStep = 0;
      continue;
    }
    Uploader.SetTextureList(upload.Entry->Textures.get());
    Uploader.SetScene(upload.Entry->Scene.get());
    Uploader.PrepareStep(UploadStep++);
    return true;
  }
  if (!SharedTargets && !TargetsMade) {
    // A new layout: its targets are made in one piece (this is rare: a changed window).
    TargetsMade = true;
    Next->Init();
    return true;
  }
  // Warm-up for what is new: a new scene, or every layer in new targets. A layer whose scene
  // was already playing in the same targets has met the driver before.
  const size_t layers = Next->AllLayers().size();
  while (WarmIndex < layers) {
    const size_t index = WarmIndex++;
    const ::Scene* scene = Next->AllLayers()[index]->Scene;
    if (SharedTargets && std::find(Kept.begin(), Kept.end(), scene) != Kept.end()) continue;
    if (Next->WarmUpLayer(index, Warmed)) return true;
  }
  if (!LooksBuilt) {
    // The looks read their files and compile their shaders here, in one piece.
    LooksBuilt = true;
    Next->BuildLooks(Production, std::move(PlayingMusic));
    return !Refused();
  }
  // Then each look is drawn once, a piece each: the GL driver compiles a program's code the
  // first time it draws, which would otherwise all fall on the first frame shown.
  if (LooksWarmed < Next->LooksToWarm()) {
    Next->WarmUpLook(LooksWarmed++);
    return true;
  }
  return false;
}
