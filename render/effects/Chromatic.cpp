// Chromatic: red spread outward and blue drawn inward from green, as a lens that bends the
// colours unequally, apart by `amount` pixels (of a 1024-wide picture) at the corners and by
// nothing at the centre.
#include "render/effects/ProgramPass.h"

namespace {

const char* const Source = R"(uniform float Amount;
uniform float PixelScale;
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 centre = iResolution.xy * 0.5;
  vec2 offset = (fragCoord - centre) / length(centre) * Amount * PixelScale;
  vec4 g = texture(iChannel0, fragCoord / iResolution.xy);
  vec4 r = texture(iChannel0, (fragCoord - offset) / iResolution.xy);
  vec4 b = texture(iChannel0, (fragCoord + offset) / iResolution.xy);
  fragColor = vec4(r.r, g.g, b.b, max(g.a, max(r.a, b.a)));
}
)";

const UniformOfParameter Table[] = {{"Amount", "amount"}};

}  // namespace

std::unique_ptr<EffectPass> MakeChromatic(const EffectSettings& settings, const EffectBuild& build,
                                          std::string& error) {
  return MakeTablePass("(chromatic)", Source, Table, 1, settings, build, error);
}
