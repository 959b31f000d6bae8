// EffectChain: passes in order over two scratch pictures.
#include "render/EffectChain.h"

bool EffectChain::Build(const std::vector<EffectSettings>& effects, const std::vector<std::string>& sources,
                        int width, int height, const std::vector<std::string>* tracks, std::string& error) {
  Passes.clear();
  EffectValues.clear();
  EffectBuild build;
  build.Width = width;
  build.Height = height;
  build.Tracks = tracks;
  static const std::string noSource;
  for (size_t i = 0; i < effects.size(); ++i) {
    std::unique_ptr<EffectPass> pass = MakeEffectPass(effects[i], i < sources.size() ? sources[i] : noSource, build, error);
    if (!pass) return false;
    Passes.push_back(std::move(pass));
    EffectValues.push_back(effects[i].Kind && effects[i].Values.empty() ? DefaultEffect(*effects[i].Kind).Values
                                                                        : effects[i].Values);
  }
  if (!effects.empty()) {
    for (FloatPicture& picture : Scratch) picture.Create(width, height);
  }
  return true;
}

PassPicture EffectChain::Run(LookContext& context, const PassPicture& input, const ShaderInputs& inputs,
                             const PassPicture* final) {
  PassPicture current = input;
  for (size_t i = 0; i < Passes.size(); ++i) {
    PassPicture output = current.Texture == Scratch[0].Texture() ? Scratch[1] : Scratch[0];
    // Every pass costs a whole picture's fill on a software renderer, so the last effect draws
    // straight into the final target rather than into a scratch picture copied there after;
    // not when it reads that target (the only effect over a layer's own texture). An effect
    // that keeps its result (feedback's history) or leaves it reduced (a blur) returns its own
    // picture, which the caller still copies.
    const bool last = i + 1 == Passes.size();
    if (last && final && current.Texture != final->Texture) output = *final;
    current = Passes[i]->Apply(context, current, output, inputs, EffectValues[i].data());
  }
  return current;
}

void EffectChain::Clear(LookContext& context) {
  for (auto& pass : Passes) pass->Clear(context);
}
