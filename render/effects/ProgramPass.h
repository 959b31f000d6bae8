// ProgramPass: the shape of an effect that is one program over its input, the input bound as
// iChannel0 and the output as the target. Grade, vignette, chromatic, grain and file effects
// are made of it; the multi-step effects use its Run for each step.
#pragma once

#include <string>
#include <vector>

#include "render/EffectPass.h"
#include "render/FloatPicture.h"
#include "render/LookContext.h"
#include "render/ShaderProgram.h"

class ProgramPass {
 public:
  // Builds the program from an engine source (`name` is what its errors would be called).
  bool Build(const char* name, const char* source, std::string& error) {
    return Program.Build(name, source, {}, {}, ShaderOutput::AsWritten, error);
  }
  // Targets `output`, uses the program with `inputs` and the channels given (the rest black),
  // writing by output's alpha rule; the caller sets its own uniforms, then draws.
  void Begin(LookContext& context, const PassPicture& output, const ShaderInputs& inputs, const ChannelInput& first,
             const ChannelInput* second = nullptr) {
    context.Target(output);
    const ChannelInput black = context.Black();
    ChannelInput channels[ChannelCount] = {first, second ? *second : black, black, black};
    Program.Use(inputs, static_cast<float>(output.Width), static_cast<float>(output.Height), channels, output.Alpha);
  }
  GLint Location(const char* name) const { return Program.Location(name); }
  ShaderProgram Program;
};

// An effect that is one program whose uniforms are its parameters: each parameter of the
// table becomes the uniform named beside it (float or vec3 by its components). Every such
// program may also read `int Seed` (the timeline ms) and `float PixelScale` (the picture's
// width / 1024, for sizes given in pixels of a 1024-wide picture).
struct UniformOfParameter {
  const char* Uniform;
  const char* Parameter;
};

class TablePass : public EffectPass {
 public:
  bool Build(const char* name, const char* source, const UniformOfParameter* table, int count,
             const EffectSettings& settings, const EffectBuild& build, std::string& error);
  PassPicture Apply(LookContext& context, const PassPicture& input, const PassPicture& output,
                    const ShaderInputs& inputs, const float* values) override;

 private:
  struct Binding {
    GLint Location = -1;
    int Index = 0;
    int Components = 1;
  };
  ProgramPass Pass;
  std::vector<Binding> Bindings;
  GLint Seed = -1;
  GLint PixelScale = -1;
  float Scale = 1.0f;
};

// Builds a TablePass for a built-in: null with `error` set on failure.
std::unique_ptr<EffectPass> MakeTablePass(const char* name, const char* source, const UniformOfParameter* table,
                                          int count, const EffectSettings& settings, const EffectBuild& build,
                                          std::string& error);

// The effects' factories, one per file in render/effects/.
std::unique_ptr<EffectPass> MakeBlur(const EffectSettings& settings, const EffectBuild& build, std::string& error);
std::unique_ptr<EffectPass> MakeBloom(const EffectSettings& settings, const EffectBuild& build, std::string& error);
std::unique_ptr<EffectPass> MakeGrade(const EffectSettings& settings, const EffectBuild& build, std::string& error);
std::unique_ptr<EffectPass> MakeVignette(const EffectSettings& settings, const EffectBuild& build, std::string& error);
std::unique_ptr<EffectPass> MakeChromatic(const EffectSettings& settings, const EffectBuild& build,
                                          std::string& error);
std::unique_ptr<EffectPass> MakeGrain(const EffectSettings& settings, const EffectBuild& build, std::string& error);
std::unique_ptr<EffectPass> MakeFeedback(const EffectSettings& settings, const EffectBuild& build,
                                         std::string& error);
std::unique_ptr<EffectPass> MakeFileEffect(const EffectSettings& settings, const std::string& source,
                                           const EffectBuild& build, std::string& error);
