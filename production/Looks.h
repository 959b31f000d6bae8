// Looks: what the Script draws beside its fixed-function scenes. The shader layers, the effect
// chains of scene layers, the post chain over the whole window, the pictures and the music's
// spectrum that shaders read, and the histories that feedback and `previous` keep. Owned by
// the Script, built with it in the window's context; the compositor calls it per frame.
// A production without any look never touches it, so its frames are drawn exactly as before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/ShaderInputs.h"
#include "sound/MusicSamples.h"
#include "timeline/EffectTable.h"

class ChannelImage;
class EffectChain;
class Layer;
class SyncTracks;
struct EffectParameter;
class LookContext;
class Platform;
class PictureEffects;
class ShaderLayer;
class SpectrumTexture;
struct ProductionDescription;
namespace sound {
class Spectrum;
}

class Looks {
 public:
  Looks();
  ~Looks();  // the window's context must be current
  Looks(const Looks&) = delete;
  Looks& operator=(const Looks&) = delete;

  // Builds the looks of `layers` (the Script's, each with its index in the production's
  // layers in `sourceIndex`) for render targets of targetWidth x targetHeight and a window of
  // windowWidth x windowHeight, in the window's (current) context: reads the shader, effect
  // and image files and decodes the music when a shader reads its spectrum. Every shader
  // declares each of `tracks` as a float uniform (UniformNameOf), and effect parameters that
  // name a track follow it. `music` (may be null) is the production's music decoded already
  // (a reload of the same file): then it is not decoded again. False with `error` one line
  // naming the file or place and the cause at the first failure.
  bool Build(Platform& platform, const ProductionDescription& production, const SyncTracks& tracks,
             const std::vector<const Layer*>& layers, const std::vector<int>& sourceIndex, int targetWidth,
             int targetHeight, int windowWidth, int windowHeight,
             std::shared_ptr<const sound::MusicSamples> music, std::string& error);
  // The music as the spectrum reads it (null when no shader reads it), for a next version.
  std::shared_ptr<const sound::MusicSamples> Music() const { return Samples; }
  // Draws layer `index`'s look once into `texture` (a render target's, width x height), or
  // with `index` -1 the post chain over the window's back buffer, so that the GL driver has
  // met every program before a frame needs it; then forgets the histories. For a version
  // built while another plays: the drawn pixels are drawn over before anything shows them.
  void WarmUp(int index, unsigned texture, int width, int height);
  int Count() const { return static_cast<int>(Layers.size()); }
  // True when the production has a look of any kind.
  bool Used() const { return InUse; }

  // This frame's track values (`count` of them, in the order of the tracks given to Build;
  // the caller keeps them until the frame is drawn) and iBeat. Sets the values of the effect
  // parameters that follow tracks, clamped to their ranges.
  void SetTracks(const float* values, int count, float beat);
  // Starts the frame at timeline time `time`: works out the step from the frame before (a
  // paused redraw does not advance a history; a jump back or far ahead clears every history,
  // as a seek or a loop does), clears the history of every layer that has just become active,
  // and uploads the spectrum. `active[i]` says whether the Script's layer i is drawn this frame.
  void BeginFrame(int32_t time, const std::vector<char>& active);
  // The Script's layer `index` is drawn into the render target whose texture is
  // `targetTexture`: a shader layer draws (or, paused, redraws) its picture into it; a scene
  // layer's picture, already there, goes through its effects. `layerAlpha` is its fade times
  // its opacity this frame (iLayerAlpha). Window's context current.
  void DrawLayer(int index, int32_t time, float layerAlpha, unsigned targetTexture, int targetWidth,
                 int targetHeight);
  // The post chain over the composited window (window's context current).
  void Finish(int32_t time);

  // Forgets every history: the next frame starts each one afresh (iFrame 0).
  void ClearHistories() { ClearPending = true; }
  // Every later frame steps by exactly `seconds` (a capture at its frame rate), whatever the
  // times between frames.
  void UseFixedStep(float seconds) { FixedStep = seconds; }

 private:
  // Binds every effect parameter of `effects` (a chain built as `chain`) that names a track;
  // false with `error` naming `place` when the production has no such track.
  bool BindTracked(const std::vector<EffectSettings>& effects, EffectChain& chain, const SyncTracks& tracks,
                   const std::string& place, std::string& error);

  struct LayerLook;  // one layer's shader, effects, channel images
  // An effect parameter that follows a track.
  struct TrackedParameter {
    EffectChain* Chain;  // a LayerLook's or Post's
    int Effect;
    int ValueIndex;
    size_t Track;
    const EffectParameter* Parameter;  // its range
  };
  bool InUse = false;
  std::unique_ptr<LookContext> Context;
  std::vector<std::unique_ptr<LayerLook>> Layers;  // by the Script's layer index
  std::vector<int> ScriptIndexOf;                  // by production layer index; -1: not in the Script
  std::vector<int> DrawnInto;                      // by Script layer: target texture this frame, 0: none
  std::vector<int> DrawnSize;                      // width, height pairs of DrawnInto
  std::unique_ptr<PictureEffects> Post;
  std::shared_ptr<const sound::MusicSamples> Samples;  // shared with the version before when the same
  sound::MusicSamples Silence;                         // read while there is no music
  std::unique_ptr<sound::Spectrum> SpectrumMaker;
  std::unique_ptr<SpectrumTexture> SpectrumPicture;
  std::vector<uint8_t> SpectrumBytes;
  bool ReadsSpectrum = false;
  int32_t Lead = 0;
  int WindowWidth = 0;
  int WindowHeight = 0;

  std::vector<const Layer*> Rows;  // the Script's layers (owned by the Script)
  std::vector<std::string> TrackUniforms;  // by track: the uniform every shader declares
  std::vector<TrackedParameter> Tracked;
  std::vector<char> WasActive;
  ShaderInputs Inputs;
  bool HaveFrame = false;  // a frame has been drawn since the histories were cleared
  int32_t LastTime = 0;
  bool Advance = true;
  float Step = 1.0f / 60.0f;
  float FixedStep = 0.0f;  // 0: the step follows the times between frames
  bool ClearPending = true;
  std::vector<float> LastValues;  // the tracks' values of the frame before
  bool TracksChanged = false;
};
