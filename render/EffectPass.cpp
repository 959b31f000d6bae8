// MakeEffectPass: from a built-in's name to the file that draws it.
#include "render/EffectPass.h"

#include <cstring>

#include "render/effects/ProgramPass.h"
#include "timeline/EffectTable.h"

std::unique_ptr<EffectPass> MakeEffectPass(const EffectSettings& settings, const std::string& source,
                                           const EffectBuild& build, std::string& error) {
  // Without a Kind the effect is a file effect: its shader text is the caller's `source`, and the
  // built-in table below is never searched.
  if (!settings.Kind) return MakeFileEffect(settings, source, build, error);
  using Maker = std::unique_ptr<EffectPass> (*)(const EffectSettings&, const EffectBuild&, std::string&);
  static const struct {
    const char* Name;
    Maker Make;
  } makers[] = {{"blur", MakeBlur},           {"bloom", MakeBloom}, {"grade", MakeGrade},       {"vignette", MakeVignette},
                {"chromatic", MakeChromatic}, {"grain", MakeGrain}, {"feedback", MakeFeedback}};
  for (const auto& maker : makers) {
    // The name is matched exactly, and the first entry that matches makes the pass.
    if (std::strcmp(maker.Name, settings.Kind->Name) == 0) return maker.Make(settings, build, error);
  }
  // A kind that the effect table knows but this table lacks fails the build with this one-line
  // error.
  error = std::string("effect ") + settings.Kind->Name + " has no pass";
  return nullptr;
}
