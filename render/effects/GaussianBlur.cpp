// GaussianBlur: halvings by one bilinear fetch (the mean of a 2 x 2 block), then a separable
// gaussian whose weights are worked out here, per run, into a few uniforms.
#include "render/effects/GaussianBlur.h"

#include <algorithm>
#include <cmath>

#include "render/GlFunctions.h"

namespace {

using namespace gl33;

constexpr int MaxTapPairs = 8;

const char* const DownsampleSource = R"(uniform float Threshold;
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec4 c = texture(iChannel0, fragCoord / iResolution.xy);
  if (Threshold >= 0.0) {
    // Keep the part of the colour above the threshold, by brightness, and as much coverage.
    float bright = max(c.r, max(c.g, c.b));
    float kept = bright > 0.0 ? max(bright - Threshold, 0.0) / bright : 0.0;
    c *= kept;
  }
  fragColor = c;
}
)";

const char* const GaussianSource = R"(uniform vec2 Step;
uniform float Centre;
uniform vec2 Taps[8];
uniform int TapCount;
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = fragCoord / iResolution.xy;
  vec4 sum = texture(iChannel0, uv) * Centre;
  for (int i = 0; i < TapCount; ++i) {
    vec2 offset = Step * Taps[i].x;
    sum += (texture(iChannel0, uv + offset) + texture(iChannel0, uv - offset)) * Taps[i].y;
  }
  fragColor = sum;
}
)";

}  // namespace

bool GaussianBlur::Build(int width, int height, bool fullSize, std::string& error) {
  if (!Downsample.Build("(blur halving)", DownsampleSource, error)) return false;
  if (!Gaussian.Build("(gaussian)", GaussianSource, error)) return false;
  Threshold = Downsample.Location("Threshold");
  Step = Gaussian.Location("Step");
  Centre = Gaussian.Location("Centre");
  Taps = Gaussian.Location("Taps");
  TapCount = Gaussian.Location("TapCount");
  for (int i = 0; i < MaxHalvings; ++i) {
    const int w = std::max(1, width >> (i + 1));
    const int h = std::max(1, height >> (i + 1));
    Reduced[i].Create(w, h);
    Scratch[i].Create(w, h);
  }
  HasFullScratch = fullSize;
  if (fullSize) FullScratch.Create(width, height);
  return true;
}

void GaussianBlur::Blur(LookContext& context, const PassPicture& from, const PassPicture& to, float sigma,
                        bool across, const ShaderInputs& inputs) {
  // Weights of texels 0..radius, then pairs of neighbours folded into one fetch each, at the
  // point between them that gives the bilinear filter their ratio.
  const int radius = std::min(2 * MaxTapPairs, static_cast<int>(std::ceil(3.0f * sigma)));
  float weights[2 * MaxTapPairs + 2] = {};
  float total = 0.0f;
  for (int i = 0; i <= radius; ++i) {
    weights[i] = sigma > 0.0f ? std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma)) : (i == 0 ? 1.0f : 0.0f);
    total += i == 0 ? weights[i] : 2.0f * weights[i];
  }
  float taps[2 * MaxTapPairs] = {};
  int pairs = 0;
  for (int i = 1; i <= radius; i += 2) {
    const float a = weights[i];
    const float b = weights[i + 1];
    const float w = a + b;
    if (w <= 0.0f) break;
    taps[2 * pairs] = (static_cast<float>(i) * a + static_cast<float>(i + 1) * b) / w;
    taps[2 * pairs + 1] = w / total;
    ++pairs;
  }
  Gaussian.Begin(context, to, inputs, context.Channel(from));
  const float dx = across ? 1.0f / static_cast<float>(from.Width) : 0.0f;
  const float dy = across ? 0.0f : 1.0f / static_cast<float>(from.Height);
  glUniform2f(Step, dx, dy);
  glUniform1f(Centre, weights[0] / total);
  glUniform2fv(Taps, MaxTapPairs, taps);
  glUniform1i(TapCount, pairs);
  context.DrawQuad();
}

PassPicture GaussianBlur::Run(LookContext& context, const PassPicture& input, const PassPicture& output, float sigma,
                              int minHalvings, float threshold, const ShaderInputs& inputs) {
  // Halving f times blurs by itself: the 2 x 2 means add up to a box of variance
  // (f^2 - 1) / 12 (less where an edge falls on a block's border; half of it is counted) and
  // the bilinear scaling back up a tent of f^2 / 6. The gaussian at reduced size adds only
  // what is missing. The picture is halved while the gaussian left is at least a texel wide
  // there, below which the result would be the tent's shape rather than a gaussian's.
  int halvings = minHalvings;
  while (halvings < MaxHalvings && static_cast<float>(2 << halvings) <= sigma) ++halvings;
  if (halvings == 0 && !HasFullScratch) halvings = 1;

  if (halvings == 0) {
    Blur(context, input, FullScratch, sigma, true, inputs);
    Blur(context, FullScratch, output, sigma, false, inputs);
    return output;
  }
  PassPicture from = input;
  for (int i = 0; i < halvings; ++i) {
    Downsample.Begin(context, Reduced[i], inputs, context.Channel(from));
    glUniform1f(Threshold, i == 0 ? threshold : -1.0f);
    context.DrawQuad();
    from = Reduced[i];
  }
  const float f = static_cast<float>(1 << halvings);
  const float missing = sigma * sigma - (f * f - 1.0f) / 24.0f - f * f / 6.0f;
  const float reducedSigma = std::sqrt(std::max(0.0f, missing)) / f;
  FloatPicture& reduced = Reduced[halvings - 1];
  Blur(context, reduced, Scratch[halvings - 1], reducedSigma, true, inputs);
  Blur(context, Scratch[halvings - 1], reduced, reducedSigma, false, inputs);
  return reduced;
}
