// Grain: noise from an integer hash of the pixel and the timeline ms, so the same time gives
// the same grain in the player, a frame dump and a capture. Scaled by coverage, so what is
// transparent stays so.
#include "render/effects/ProgramPass.h"

namespace {

const char* const Source = R"(uniform float Amount;
uniform int Seed;
uint Hash(uint x) {
  x ^= x >> 16; x *= 0x7feb352du;
  x ^= x >> 15; x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec4 c = texture(iChannel0, fragCoord / iResolution.xy);
  uvec2 p = uvec2(fragCoord);
  float n = float(Hash(p.x + Hash(p.y + Hash(uint(Seed)))) & 0xffffu) / 65535.0;
  c.rgb += Amount * (n - 0.5) * c.a;
  fragColor = vec4(max(c.rgb, 0.0), c.a);
}
)";

const UniformOfParameter Table[] = {{"Amount", "amount"}};

}  // namespace

std::unique_ptr<EffectPass> MakeGrain(const EffectSettings& settings, const EffectBuild& build, std::string& error) {
  return MakeTablePass("(grain)", Source, Table, 1, settings, build, error);
}
