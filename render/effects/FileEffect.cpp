// FileEffect: an author's shader as an effect: the picture so far as iChannel0, every
// parameter a float uniform of its name, the tracks beside them, the shader layers' uniforms.
#include <memory>

#include "render/effects/ProgramPass.h"
#include "timeline/EffectTable.h"

namespace {

class FilePass : public EffectPass {
 public:
  bool Build(const EffectSettings& settings, const std::string& source, const EffectBuild& build,
             std::string& error) {
    // A static empty list, so the reference passed on stays valid when the build has no tracks.
    static const std::vector<std::string> noTracks;
    // Each parameter name becomes a float uniform of the program, in the order of ParameterNames.
    return Program.Build(settings.ShaderFile, source, settings.ParameterNames, build.Tracks ? *build.Tracks : noTracks,
                         ShaderOutput::AsWritten, error);
  }

  PassPicture Apply(LookContext& context, const PassPicture& input, const PassPicture& output,
                    const ShaderInputs& inputs, const float* values) override {
    context.Target(output);
    const ChannelInput black = context.Black();
    // Only iChannel0 carries the picture; the other three channels are black.
    const ChannelInput channels[ChannelCount] = {context.Channel(input), black, black, black};
    Program.Use(inputs, static_cast<float>(output.Width), static_cast<float>(output.Height), channels, output.Alpha);
    // values[i] goes to the uniform of the i-th parameter name; ParameterCount is 0 until
    // MakeFileEffect sets it, and then no parameter is set.
    for (int i = 0; i < ParameterCount; ++i) Program.SetParameter(i, values[i]);
    context.DrawQuad();
    return output;
  }

  int ParameterCount = 0;

 private:
  ShaderProgram Program;
};

}  // namespace

std::unique_ptr<EffectPass> MakeFileEffect(const EffectSettings& settings, const std::string& source,
                                           const EffectBuild& build, std::string& error) {
  auto pass = std::make_unique<FilePass>();
  if (!pass->Build(settings, source, build, error)) return nullptr;
  // Set only after a successful build, from the same names that the program's uniforms were made
  // from.
  pass->ParameterCount = static_cast<int>(settings.ParameterNames.size());
  return pass;
}
