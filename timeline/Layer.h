// Layer: one entry of the timeline, plain data read in place. Which scene (by Scene Alias) is seen
// through which camera, or which fragment shader draws, during which span of timeline time, how
// its animation runs, how it fades and stacks, and the effects its picture goes through. Made
// by the production's build, owned by the Script, read by Render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "timeline/EffectTable.h"

// One input of a shader layer (iChannel0..3).
struct LayerChannel {
  enum class Kind {
    Image,     // a PNG or JPEG file
    Layer,     // this frame's picture of another layer, after its effects
    Previous,  // this layer's own picture of the previous frame
    Spectrum,  // the music's spectrum and waveform
  };
  Kind Type = Kind::Image;
  std::string File;       // Image: the path, resolved as the production's other paths
  int32_t LayerIndex = 0;  // Layer: the index in the production's layers
};

class Layer {
 public:
  // The texts are copied (at most 511 characters kept); the scene stays null until the
  // Script resolves the alias. TransparentBackground comes last, as in the timeline table.
  Layer(int32_t start, int32_t end, const char* sceneAlias, const char* cameraName, float speed,
        int32_t frameOffset, int32_t order, bool fadeIn, int32_t fadeInLength, bool fadeOut,
        int32_t fadeOutLength, bool transparentBackground);

  // Called by Script::AddLayer with the scene its registry resolved (not owned).
  void SetScene(::Scene* scene) { Scene = scene; }

  // True for Start <= time < End.
  bool IsActive(int32_t time) const { return Start <= time && time < End; }

  // Keyframer time (ticks) at which the scene is posed at this timeline time, looping
  // every EndFrame + 1 ticks. A timing without a usable rate or loop (FPS 0, EndFrame
  // below 0) gives 0. Meaningful while the layer is active.
  int32_t AnimationTime(int32_t time, const ::Keyframer& timing) const;
  // Opacity 0..1 from the fades at this timeline time. Meaningful while the layer is active.
  float LayerAlpha(int32_t time) const;

  // The row's values, read by the compositor and the tools.
  int32_t Start;
  int32_t End;
  char SceneAlias[NameLength] = {};
  char CameraName[NameLength] = {};
  float Speed;
  int32_t FrameOffset;
  int32_t Order;
  bool TransparentBackground;
  ::Scene* Scene = nullptr;  // owned by the Script's scene registry
  bool FadeIn;
  int32_t FadeInLength;
  bool FadeOut;
  int32_t FadeOutLength;

  // Looks. A layer with a ShaderFile is drawn by that fragment shader instead of a scene
  // and camera (SceneAlias and CameraName stay empty); any layer may have effects.
  std::string ShaderFile;
  std::vector<LayerChannel> Channels;  // shader layers only, at most four
  std::vector<EffectSettings> Effects;  // applied in order after the layer is drawn
  float Scale = 1.0f;    // 0.25..1: a shader layer drawn at this fraction of its target's size
  bool Hidden = false;   // drawn for the channels that read it, never composited
  float Opacity = 1.0f;  // 0..1, times the fade's alpha

  bool IsShaderLayer() const { return !ShaderFile.empty(); }
};
