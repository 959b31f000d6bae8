// EffectPass: one effect of a chain as GL work. Each built-in lives in a file of its own under
// render/effects/ with its GLSL and its pass; a file effect runs an author's shader. Made by
// MakeEffectPass from the production's settings (timeline/EffectTable.h); owned and run by
// an EffectChain.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/LookContext.h"
#include "render/ShaderInputs.h"

struct EffectSettings;

class EffectPass {
 public:
  virtual ~EffectPass() = default;
  // Draws `input` through the effect, with the effect's current `values` (its settings' Values
  // layout), into `output` (the chain's size; its last draw there, by output's alpha rule) or
  // into a picture of its own (a history, or a reduced picture that readers scale up as they
  // sample it), and returns the one that holds the result (`input` itself when it changes
  // nothing). Inputs may be of any size: passes sample them by their own pixel's place
  // (fragCoord / iResolution). Premultiplied colour in and out. Called between
  // LookContext::Begin and End; allocates nothing.
  virtual PassPicture Apply(LookContext& context, const PassPicture& input, const PassPicture& output,
                            const ShaderInputs& inputs, const float* values) = 0;
  // Forgets any history (feedback); the next Apply starts from nothing.
  virtual void Clear(LookContext& /*context*/) {}
};

// What every pass is built with.
struct EffectBuild {
  int Width = 0;   // the chain's picture size in pixels
  int Height = 0;
  const std::vector<std::string>* Tracks = nullptr;  // track uniforms for file effects, may be null
};

// Makes the pass for `settings`, in the current context. A file effect's shader text is
// `source` (read by the caller; ignored for built-ins). Null with `error` as one line on
// failure ("shader: FILE:LINE: error: ...").
std::unique_ptr<EffectPass> MakeEffectPass(const EffectSettings& settings, const std::string& source,
                                           const EffectBuild& build, std::string& error);
