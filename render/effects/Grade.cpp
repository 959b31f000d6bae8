// Grade: exposure, then gain and lift, gamma, contrast around mid grey and saturation against
// Rec. 709 luma, in that order, on the colour behind the premultiplied alpha.
#include "render/effects/ProgramPass.h"

namespace {

const char* const Source = R"(uniform float Exposure;
uniform float Contrast;
uniform float Saturation;
uniform vec3 Lift;
uniform vec3 Gamma;
uniform vec3 Gain;
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec4 p = texture(iChannel0, fragCoord / iResolution.xy);
  vec3 c = p.a > 0.0 ? p.rgb / p.a : vec3(0.0);
  c *= exp2(Exposure);
  c = c * Gain;
  c = c + Lift * (1.0 - c);
  c = pow(max(c, 0.0), 1.0 / Gamma);
  c = (c - 0.5) * Contrast + 0.5;
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = max(mix(vec3(luma), c, Saturation), 0.0);
  fragColor = vec4(c * p.a, p.a);
}
)";

const UniformOfParameter Table[] = {{"Exposure", "exposure"}, {"Contrast", "contrast"}, {"Saturation", "saturation"},
                                    {"Lift", "lift"},         {"Gamma", "gamma"},       {"Gain", "gain"}};

}  // namespace

std::unique_ptr<EffectPass> MakeGrade(const EffectSettings& settings, const EffectBuild& build, std::string& error) {
  return MakeTablePass("(grade)", Source, Table, 6, settings, build, error);
}
