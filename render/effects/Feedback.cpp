// Feedback: the picture over its own history, the history decayed by decay^dt and moved by
// zoom^dt, rotate x dt and offset x dt, so the look depends on time passed, not on frames
// drawn: a capture at 60 fps and the player at its own rate look alike. The history is two
// RGBA16F pictures taken in turn; the one just written is the result.
#include <cmath>
#include <memory>

#include "render/GlFunctions.h"
#include "render/effects/ProgramPass.h"
#include "timeline/EffectTable.h"

namespace {

using namespace gl33;

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

const char* const Source = R"(uniform float Decay;
uniform float Zoom;
uniform float Angle;
uniform vec2 Offset;
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 centre = iResolution.xy * 0.5;
  float c = cos(Angle);
  float s = sin(Angle);
  // Where this pixel was in the history: the move undone, turned back, scaled back.
  vec2 q = mat2(c, -s, s, c) * ((fragCoord - centre - Offset) / Zoom) + centre;
  vec4 history = vec4(0.0);
  if (all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, iResolution.xy)))
    history = texture(iChannel1, q / iResolution.xy);
  fragColor = texture(iChannel0, fragCoord / iResolution.xy) + Decay * history;
}
)";

class FeedbackPass : public EffectPass {
 public:
  bool Build(const EffectSettings& settings, const EffectBuild& build, std::string& error) {
    DecayIndex = ValueIndex(*settings.Kind, "decay");
    ZoomIndex = ValueIndex(*settings.Kind, "zoom");
    RotateIndex = ValueIndex(*settings.Kind, "rotate");
    OffsetIndex = ValueIndex(*settings.Kind, "offset");
    PixelScale = static_cast<float>(build.Width) / 1024.0f;
    if (!Pass.Build("(feedback)", Source, error)) return false;
    Decay = Pass.Location("Decay");
    Zoom = Pass.Location("Zoom");
    Angle = Pass.Location("Angle");
    Offset = Pass.Location("Offset");
    for (FloatPicture& picture : History) picture.Create(build.Width, build.Height);
    NeedsClear = true;
    return true;
  }

  // The result is the history, so the chain's final target is never drawn here.
  PassPicture Apply(LookContext& context, const PassPicture& input, const PassPicture& /*output*/,
                    const ShaderInputs& inputs, const float* values) override {
    if (NeedsClear) Clear(context);
    const float dt = inputs.TimeDelta;
    FloatPicture& next = History[1 - Latest];
    const ChannelInput history = context.Channel(History[Latest]);
    Pass.Begin(context, next, inputs, context.Channel(input), &history);
    glUniform1f(Decay, std::pow(values[DecayIndex], dt));
    glUniform1f(Zoom, std::pow(values[ZoomIndex], dt));
    glUniform1f(Angle, values[RotateIndex] * dt * DegreesToRadians);
    glUniform2f(Offset, values[OffsetIndex] * dt * PixelScale, values[OffsetIndex + 1] * dt * PixelScale);
    context.DrawQuad();
    Latest = 1 - Latest;
    return next;
  }

  void Clear(LookContext& context) override {
    for (FloatPicture& picture : History) {
      context.Target(picture);
      context.ClearTarget();
    }
    NeedsClear = false;
  }

 private:
  ProgramPass Pass;
  GLint Decay = -1;
  GLint Zoom = -1;
  GLint Angle = -1;
  GLint Offset = -1;
  int DecayIndex = 0;
  int ZoomIndex = 0;
  int RotateIndex = 0;
  int OffsetIndex = 0;
  float PixelScale = 1.0f;
  FloatPicture History[2];
  int Latest = 0;  // the history holding the last result
  bool NeedsClear = true;
};

}  // namespace

std::unique_ptr<EffectPass> MakeFeedback(const EffectSettings& settings, const EffectBuild& build,
                                         std::string& error) {
  auto pass = std::make_unique<FeedbackPass>();
  if (!pass->Build(settings, build, error)) return nullptr;
  return pass;
}
