// Script: the production's timeline object. Owns the scene registry with the loaded scenes
// and their textures, the layers, the pool of render targets, the SceneRenderer and the
// tracks of values with this frame's values; refers to the window. Filled by BuildScript, or
// in pieces by the player's reload; the session calls Render once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "production/FrameProbe.h"
#include "timeline/Layer.h"
#include "timeline/SyncTracks.h"
#include "scene/Scene.h"

struct ProductionDescription;

class GLWindow;
class Looks;
namespace sound {
struct MusicSamples;
}
class RenderTarget;
class SceneRenderer;
class TextureList;

// One scene file registered under its Scene Alias, with the textures made for it.
struct SceneEntry {
  SceneEntry(const char* fileName, const char* alias);
  ~SceneEntry();

  char FileName[NameLength] = {};
  char Alias[NameLength] = {};
  std::unique_ptr<::Scene> Scene;  // null until LoadScenes has loaded the file
  std::unique_ptr<TextureList> Textures;  // the textures the renderer made for Scene
};

class Script {
 public:
  static constexpr int MaxRenderTargets = 32;

  Script();
  // Releases layers, render targets, renderer, scenes and their textures (those it shares
  // go with the last Script that holds them). The window must still be open: its context is
  // made current so that the GL objects go with a live share group.
  virtual ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  void SetWindow(GLWindow* window) { Window = window; }  // not owned; must outlive the Script
  void SetAspectRatio(float ratio) { AspectRatio = ratio; }
  // Makes Init create `count` render targets of width x height instead of four as wide as
  // the window and AspectRatio-high.
  void SetRenderTargetLayout(int32_t count, int32_t width, int32_t height);

  // Registers a file under an alias (nothing is loaded; no check for a repeated alias).
  void AddScene(const char* fileName, const char* alias);
  // Registers an entry already loaded (and prepared, or being prepared), quietly. The player's
  // reload hands the next version the entries of scenes whose files are unchanged.
  void AddScene(std::shared_ptr<SceneEntry> entry);
  // The scene of the first entry with exactly this alias; null when none matches or its
  // file is not loaded.
  ::Scene* FindScene(const char* alias) const;
  // Loads and prepares every registered file in order, in the window's (current) context;
  // stops at the first file that fails and returns false, leaving it and the rest unloaded.
  bool LoadScenes();
  // True when every registered file has been loaded.
  bool AllScenesLoaded() const;
  // Keeps the layer when it is a shader layer or its alias names a loaded scene (returns
  // true); otherwise warns and discards it. Layers are added in the production's order: the
  // n-th call adds the production's layer n, which channels name.
  bool AddLayer(std::unique_ptr<Layer> layer);
  // Loads the production's tracks (inline and its track file) and builds the looks (shader
  // layers, effects, post, the spectrum) in the window's context, after Init and AddLayer.
  // False with LooksError() one line naming the file or place and the cause: a track file
  // that does not load, a track named that the production does not have, a shader that
  // does not compile.
  // `music`: the production's music decoded already (a reload of the same file), or null.
  bool BuildLooks(const ProductionDescription& production,
                  std::shared_ptr<const sound::MusicSamples> music = nullptr);
  const std::string& LooksError() const { return LookError; }
  // The music the looks decoded for the spectrum (null: none), to share with a next version.
  std::shared_ptr<const sound::MusicSamples> LooksMusic() const;
  // How many looks WarmUpLook takes: one a layer, then the post chain.
  int LooksToWarm() const;
  // Draws look `index` of LooksToWarm once, into a render target or the window's back buffer,
  // so that the first frame that shows it meets no program the GL driver has not seen (a
  // version built while another plays). Histories start afresh afterwards.
  void WarmUpLook(int index);
  // Histories (feedback, `previous`, iFrame) start afresh at the next frame.
  void ClearHistories();
  // Every later frame steps the histories by exactly `seconds` (a capture at its rate).
  void UseFixedStep(float seconds);
  // Creates the render targets of the layout (by default four: the window's width,
  // width / AspectRatio high). False at the first one that cannot be made; the pool keeps
  // those made before it.
  bool Init();
  // Creates one render target sharing the window context's textures and display lists and
  // adds it to the pool; false (and not added) when it cannot be made or the pool is full.
  bool AddRenderTarget(int32_t width, int32_t height, float filter);
  // Takes `other`'s pool of render targets instead of making its own (Init): the next version
  // of a production with the same layout draws into the same targets, quietly.
  void ShareRenderTargets(const Script& other);

  // The compositor (Compositor.cpp): draws the layers active at `time` into the window's
  // back buffer, stacked by Order; returns the polygon count of the scenes drawn. Virtual
  // only so that the session's tests can script their frames.
  virtual int Render(int time);
  // Draws each layer's first frame into the render target it will use, once for every
  // combination of scene, background and target, and one composite onto the window, so
  // that the GL driver has built its programs before the first frame is timed. Leaves the
  // window cleared to black and its context current; a later Render redraws every target
  // it shows. Run once after Init; prints nothing.
  void WarmUp();
  // One combination WarmUp has drawn.
  struct WarmedPass {
    const ::Scene* Scene;
    bool Transparent;
    int32_t Target;
  };
  // WarmUp's step for the layer at `index`: draws its first frame unless `warmed` lists its
  // combination already, and lists it. True when it drew. The window is left as it was, so
  // the player's reload warms the next version's layers one a frame while another plays.
  bool WarmUpLayer(size_t index, std::vector<WarmedPass>& warmed);
  // One layer's off-screen pass: poses the scene, selects the camera, renders into target.
  void RenderLayerScene(::Scene& scene, RenderTarget& target, int32_t animationTime, const char* cameraName,
                        bool transparentBackground);

  // The production's tracks, for live editing: keys may be set and deleted between frames
  // (sync/EditorKeys.h), and every later frame shows them. The set of tracks and their order
  // stay as built; a track added here is neither a uniform nor evaluated.
  SyncTracks& Tracks() { return TrackSet; }
  const SyncTracks& Tracks() const { return TrackSet; }
  // The tracks' names in their order: the order of the values, of the uniforms and of the
  // editor's track requests.
  const std::vector<std::string>& TrackNames() const { return TrackNameList; }
  // Every track's value at the last Render's timeline time, in TrackNames' order.
  const std::vector<float>& TrackValues() const { return Values; }
  // iBeat at the last Render: timeline seconds x bpm / 60 with a tempo, else 0.
  float Beat() const { return BeatNow; }

  // Tells `probe` (not owned; null for none) of every step of every later Render.
  void SetFrameProbe(FrameProbe* probe) { Probe = probe; }

  // Read access for tools and tests.
  const std::vector<std::unique_ptr<Layer>>& AllLayers() const { return Layers; }
  const std::vector<std::shared_ptr<SceneEntry>>& SceneEntries() const { return Scenes; }
  int32_t TargetCount() const { return RenderTargetCount; }
  RenderTarget* TargetAt(int32_t index) const { return RenderTargets[index].get(); }
  // The layers drawn (or meant to be drawn) by the last Render, in stacking order.
  const std::vector<Layer*>& ShownLayers() const { return ActiveLayers; }

 private:
  // Fills ActiveLayers with the layers active at `time`, stacked by Order.
  void CollectActiveLayers(int time);
  // The index in Layers of a layer the Script holds.
  int IndexOf(const Layer* layer) const;
  // Evaluates every track at timeline time `time` (ms) into Values, and the beat.
  void EvaluateTracks(int time);
  // Layer `index`'s opacity this frame: its track's value clamped to 0..1, or its number.
  float OpacityOf(size_t index) const;

  std::vector<std::unique_ptr<Layer>> Layers;
  std::vector<int> SourceIndex;  // by Layers: the index in the production's layers
  int LayersOffered = 0;         // AddLayer calls so far
  std::unique_ptr<Looks> LayerLooks;
  std::string LookError;
  std::vector<char> ActiveFlags;  // by Layers, for the looks; sized at AddLayer
  SyncTracks TrackSet;
  std::vector<std::string> TrackNameList;
  std::vector<float> Values;          // by track; sized when the tracks are loaded
  std::vector<size_t> OpacityTracks;  // by Layers: the opacity's track, or SyncTracks::NoTrack
  double BeatsPerSecond = 0.0;        // bpm / 60; 0 without a tempo
  float BeatNow = 0.0f;
  // Shared only while the player's reload builds the next version beside the one playing:
  // an unchanged scene is in both, and goes with the last of them.
  std::vector<std::shared_ptr<SceneEntry>> Scenes;
  std::unique_ptr<SceneRenderer> Renderer;
  // Rebuilt by every Render; reserved to the number of layers so a frame never allocates.
  std::vector<Layer*> ActiveLayers;
  int32_t RenderTargetCount = 0;
  // Shared the same way, between two versions with the same layout.
  std::shared_ptr<RenderTarget> RenderTargets[MaxRenderTargets];
  GLWindow* Window = nullptr;
  FrameProbe* Probe = nullptr;  // not owned
  float AspectRatio = 0.0f;  // set by SetAspectRatio before Init
  int32_t TargetsWanted = 4;
  int32_t TargetWidth = 0;   // 0: the window's width, with the height from AspectRatio
  int32_t TargetHeight = 0;
};
