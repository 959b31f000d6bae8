// EffectChain: a layer's (or the window's) effects in order, each drawing the previous one's
// result, through two scratch pictures taken in turn. Owns its passes, their values for the
// frame and the scratch pictures, all made at build time. Used by ShaderLayer and
// PictureEffects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/EffectPass.h"
#include "render/FloatPicture.h"
#include "timeline/EffectTable.h"

class EffectChain {
 public:
  // Builds a pass for every effect at width x height in the current context. A file effect's
  // text is `sources[i]` (sources may be shorter than effects when none are files); `tracks`
  // (may be null) are the track uniforms file effects declare. False with `error` as one line.
  bool Build(const std::vector<EffectSettings>& effects, const std::vector<std::string>& sources, int width,
             int height, const std::vector<std::string>* tracks, std::string& error);
  bool Empty() const { return Passes.empty(); }
  int Size() const { return static_cast<int>(Passes.size()); }

  // Runs every effect over `input` (a float picture, or an RGBA8 texture read as it is);
  // returns the picture that holds the result (`input` itself when the chain is empty). With
  // a `final` target (the chain's size), the last effect draws there by its alpha rule when it
  // can, and the result is `final`; otherwise the result may be smaller than the chain's size
  // (a blur last): read it scaled, linear, as LookContext::Output does. Between
  // LookContext::Begin and End; allocates nothing.
  PassPicture Run(LookContext& context, const PassPicture& input, const ShaderInputs& inputs,
                  const PassPicture* final = nullptr);
  // Clears the histories of the effects that keep one.
  void Clear(LookContext& context);

  // Effect `index`'s values, in its settings' layout, as the next Run uses them; the place to
  // set a value that moves (a track) before the frame. Values outside a parameter's range are
  // the caller's to clamp.
  float* Values(int index) { return EffectValues[static_cast<size_t>(index)].data(); }

 private:
  std::vector<std::unique_ptr<EffectPass>> Passes;
  std::vector<std::vector<float>> EffectValues;
  FloatPicture Scratch[2];
};
