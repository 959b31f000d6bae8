// Vignette: the colour darkens from `radius` (0 at the centre, 1 at a corner, measured across
// the picture as it stands, whatever its aspect) to the corners, where it keeps 1 - strength.
#include "render/effects/ProgramPass.h"

namespace {

const char* const Source = R"(uniform float Strength;
uniform float Radius;
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = fragCoord / iResolution.xy;
  vec4 c = texture(iChannel0, uv);
  float d = length(uv - 0.5) / length(vec2(0.5));
  c.rgb *= 1.0 - Strength * smoothstep(Radius, 1.0, d);
  fragColor = c;
}
)";

const UniformOfParameter Table[] = {{"Strength", "strength"}, {"Radius", "radius"}};

}  // namespace

std::unique_ptr<EffectPass> MakeVignette(const EffectSettings& settings, const EffectBuild& build,
                                         std::string& error) {
  return MakeTablePass("(vignette)", Source, Table, 2, settings, build, error);
}
