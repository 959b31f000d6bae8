// NextVersion: the next version of a production, built on the frame loop's thread in small
// pieces while the current one plays, from what the reload's loader has read and parsed. It
// uploads the changed scenes (textures, display lists) a few at a time, makes render
// targets only when the layout changed (otherwise it draws into the current ones), warms
// the GL driver for what is new, one layer pass at a time, and builds the looks (shader
// layers and effects) in one piece. Scenes whose files did not change
// are the current version's own, shared. Made and stepped by the session, which lets its
// Script take over at one frame once Step says it is ready.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "driver/ReloadLoader.h"
#include "production/Script.h"
#include "render/SceneRenderer.h"

class GLWindow;

class NextVersion {
 public:
  // Takes the update's parsed scenes; refers to `playing` (the Script shown now, from
  // `playingProduction`) for what is kept. No GL work is done here.
  NextVersion(ReloadUpdate& update, const Script& playing, const ProductionDescription& playingProduction,
              GLWindow& window);

  // Does the next pieces of work for about `budget` (at least one piece), with the window's
  // context current; leaves it current. True once the Script is ready to be shown, or
  // refused (Refused).
  bool Step(std::chrono::nanoseconds budget);
  // The build cannot be shown: a look did not build (the Script has printed why).
  bool Refused() const { return !Next->LooksError().empty(); }
  // Why, as the one line the Script printed.
  const std::string& Refusal() const { return Next->LooksError(); }
  // The built Script (once Step said true).
  std::unique_ptr<Script> TakeScript() { return std::move(Next); }

 private:
  // One piece of work; false when nothing was left.
  bool Piece();

  struct Upload {
    SceneEntry* Entry;
    size_t Steps;
  };

  std::unique_ptr<Script> Next;
  bool SharedTargets = false;
  bool TargetsMade = false;
  bool LooksBuilt = false;
  int LooksWarmed = 0;  // of Next->LooksToWarm()
  std::shared_ptr<const sound::MusicSamples> PlayingMusic;  // the same music, decoded already
  const ProductionDescription& Production;  // the update's, which outlives the build
  std::vector<Upload> Uploads;   // the new scenes, in order
  size_t UploadIndex = 0;        // the scene being uploaded
  size_t UploadStep = 0;         // its next step
  SceneRenderer Uploader;
  std::vector<const ::Scene*> Kept;  // scenes of the playing version: already warm
  std::vector<Script::WarmedPass> Warmed;
  size_t WarmIndex = 0;          // the next layer to warm
};
