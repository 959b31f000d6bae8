// Blur: a gaussian whose radius is given in pixels of a 1024-wide picture and reaches 3 sigma,
// worked out at reduced size (GaussianBlur). The reduced picture is the result: whatever reads
// it next (the next effect, the layer's output) samples it bilinearly at its own size, which
// is the scaling back up, so it costs no pass of its own.
#include <memory>

#include "render/effects/GaussianBlur.h"
#include "timeline/EffectTable.h"

namespace {

class BlurPass : public EffectPass {
 public:
  bool Build(const EffectSettings& settings, const EffectBuild& build, std::string& error) {
    Radius = ValueIndex(*settings.Kind, "radius");
    PixelScale = static_cast<float>(build.Width) / 1024.0f;
    return Gaussian.Build(build.Width, build.Height, true, error);
  }

  PassPicture Apply(LookContext& context, const PassPicture& input, const PassPicture& output,
                    const ShaderInputs& inputs, const float* values) override {
    const float sigma = values[Radius] * PixelScale / 3.0f;
    if (sigma <= 0.0f) return input;
    return Gaussian.Run(context, input, output, sigma, 0, -1.0f, inputs);
  }

 private:
  GaussianBlur Gaussian;
  int Radius = 0;
  float PixelScale = 1.0f;
};

}  // namespace

std::unique_ptr<EffectPass> MakeBlur(const EffectSettings& settings, const EffectBuild& build, std::string& error) {
  auto pass = std::make_unique<BlurPass>();
  if (!pass->Build(settings, build, error)) return nullptr;
  return pass;
}
