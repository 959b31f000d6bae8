// Bloom: what is brighter than the threshold, blurred at reduced size (at least one halving),
// added back over the picture. The glow brings its own coverage, so on a transparent layer it
// shows over the layers beneath.
#include <memory>

#include "render/GlFunctions.h"
#include "render/effects/GaussianBlur.h"
#include "timeline/EffectTable.h"

namespace {

using namespace gl33;

// For a transparent pixel whose glow is (0.5, 0.2, 0), alpha becomes 0.5; alpha never goes above
// 1.
const char* const CombineSource = R"(uniform float Intensity;
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = fragCoord / iResolution.xy;
  vec4 c = texture(iChannel0, uv);
  vec3 glow = texture(iChannel1, uv).rgb * Intensity;
  fragColor = vec4(c.rgb + glow, min(1.0, c.a + max(glow.r, max(glow.g, glow.b))));
}
)";

class BloomPass : public EffectPass {
 public:
  // Looks up each parameter's index once; Apply reads the values array at those indices. The blur
  // is built without a full-size scratch, so it always halves at least once. Fails, with error
  // filled in, if either program or the blur does not build.
  bool Build(const EffectSettings& settings, const EffectBuild& build, std::string& error) {
    Threshold = ValueIndex(*settings.Kind, "threshold");
    Intensity = ValueIndex(*settings.Kind, "intensity");
    Radius = ValueIndex(*settings.Kind, "radius");
    PixelScale = static_cast<float>(build.Width) / 1024.0f;
    if (!Combine.Build("(bloom)", CombineSource, error)) return false;
    IntensityLocation = Combine.Location("Intensity");
    return Gaussian.Build(build.Width, build.Height, false, error);
  }

  PassPicture Apply(LookContext& context, const PassPicture& input, const PassPicture& output,
                    const ShaderInputs& inputs, const float* values) override {
    // The radius reaches 3 sigma in pixels of a 1024-wide picture: a radius of 30 at 1920 wide
    // gives 30 × 1.875 / 3 = 18.75.
    const float sigma = values[Radius] * PixelScale / 3.0f;
    // One halving at least, and the threshold applied at that first halving; the glow comes back
    // at reduced size, and Combine's sampling scales it up to the output.
    const PassPicture glow = Gaussian.Run(context, input, output, sigma, 1, values[Threshold], inputs);
    const ChannelInput glowChannel = context.Channel(glow);
    // The input is iChannel0 and the glow iChannel1, both written into output.
    Combine.Begin(context, output, inputs, context.Channel(input), &glowChannel);
    glUniform1f(IntensityLocation, values[Intensity]);
    context.DrawQuad();
    return output;
  }

 private:
  GaussianBlur Gaussian;
  ProgramPass Combine;
  GLint IntensityLocation = -1;
  int Threshold = 0;
  int Intensity = 0;
  int Radius = 0;
  float PixelScale = 1.0f;
};

}  // namespace

// Returns null when Build fails, leaving the message in error.
std::unique_ptr<EffectPass> MakeBloom(const EffectSettings& settings, const EffectBuild& build, std::string& error) {
  auto pass = std::make_unique<BloomPass>();
  if (!pass->Build(settings, build, error)) return nullptr;
  return pass;
}
