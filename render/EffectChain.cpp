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

const FloatPicture& EffectChain::Run(LookContext& context, const FloatPicture& input, const ShaderInputs& inputs) {
  const FloatPicture* current = &input;
  for (size_t i = 0; i < Passes.size(); ++i) {
    FloatPicture& output = current == &Scratch[0] ? Scratch[1] : Scratch[0];
    current = &Passes[i]->Apply(context, *current, output, inputs, EffectValues[i].data());
  }
  return *current;
}

void EffectChain::Clear(LookContext& context) {
  for (auto& pass : Passes) pass->Clear(context);
}
