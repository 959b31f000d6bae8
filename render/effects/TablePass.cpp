// TablePass: a one-program effect driven by its parameter table.
#include <cmath>

#include "render/GlFunctions.h"
#include "render/effects/ProgramPass.h"
#include "timeline/EffectTable.h"

using namespace gl33;

// Compiles the program, then resolves each table row once: its uniform location, its offset into
// the `values` array that Apply receives, and its component count from the parameter of the same
// name in settings.Kind. A row that names no parameter keeps Binding's default Components. Returns
// false only when Pass.Build fails.
bool TablePass::Build(const char* name, const char* source, const UniformOfParameter* table, int count,
                      const EffectSettings& settings, const EffectBuild& build, std::string& error) {
  if (!Pass.Build(name, source, error)) return false;
  for (int i = 0; i < count; ++i) {
    Binding binding;
    binding.Location = Pass.Location(table[i].Uniform);
    binding.Index = ValueIndex(*settings.Kind, table[i].Parameter);
    for (const EffectParameter& parameter : settings.Kind->Parameters) {
      if (std::string(table[i].Parameter) == parameter.Name) binding.Components = parameter.Components;
    }
    Bindings.push_back(binding);
  }
  Seed = Pass.Location("Seed");
  PixelScale = Pass.Location("PixelScale");
  // PixelScale is the output width relative to 1024 pixels: a 2048-wide build gives 2.0, a
  // 512-wide one 0.5.
  Scale = static_cast<float>(build.Width) / 1024.0f;
  return true;
}

PassPicture TablePass::Apply(LookContext& context, const PassPicture& input, const PassPicture& output,
                             const ShaderInputs& inputs, const float* values) {
  Pass.Begin(context, output, inputs, context.Channel(input));
  for (const Binding& binding : Bindings) {
    const float* v = values + binding.Index;
    // A 3-component parameter is sent as a vec3 from three consecutive floats; any other count
    // sends only the first float.
    if (binding.Components == 3) {
      glUniform3f(binding.Location, v[0], v[1], v[2]);
    } else {
      glUniform1f(binding.Location, v[0]);
    }
  }
  // The seed is the timeline time rounded to whole milliseconds: 1234.6 ms gives 1235.
  glUniform1i(Seed, static_cast<int>(std::lround(inputs.TimelineMs)));
  glUniform1f(PixelScale, Scale);
  context.DrawQuad();
  return output;
}

std::unique_ptr<EffectPass> MakeTablePass(const char* name, const char* source, const UniformOfParameter* table,
                                          int count, const EffectSettings& settings, const EffectBuild& build,
                                          std::string& error) {
  // Returns null when Build fails, with the cause left in `error`.
  auto pass = std::make_unique<TablePass>();
  if (!pass->Build(name, source, table, count, settings, build, error)) return nullptr;
  return pass;
}
