// EffectTable: the built-in effects' parameter tables. A parameter's range is what its pass
// handles well; the production reader refuses values outside it.
#include "timeline/EffectTable.h"

#include <cmath>
#include <cstdio>

// The table is a function-local static built on the first call and never changed, so the
// EffectKind pointers that FindEffectKind and EffectSettings hold stay valid for the rest of the
// program.
const std::vector<EffectKind>& BuiltInEffects() {
  static const std::vector<EffectKind> kinds = {
      {"blur",
       {{"radius", 1, 0.0f, 64.0f, 8.0f, "gaussian reach in pixels of a 1024-wide picture (3 sigma)"}},
       "gaussian blur"},
      {"bloom",
       {{"threshold", 1, 0.0f, 4.0f, 0.8f, "brightness above which colour glows"},
        {"intensity", 1, 0.0f, 8.0f, 1.0f, "how much of the glow is added"},
        {"radius", 1, 1.0f, 128.0f, 32.0f, "reach of the glow in pixels of a 1024-wide picture"}},
       "glow around bright colour, worked out at reduced size"},
      {"grade",
       {{"exposure", 1, -4.0f, 4.0f, 0.0f, "stops: colour times 2^exposure"},
        {"contrast", 1, 0.0f, 2.0f, 1.0f, "spread around mid grey 0.5"},
        {"saturation", 1, 0.0f, 2.0f, 1.0f, "0 grey, 1 unchanged"},
        {"lift", 3, -1.0f, 1.0f, 0.0f, "RGB added to the darks: c + lift (1 - c)"},
        {"gamma", 3, 0.1f, 4.0f, 1.0f, "RGB: c^(1/gamma)"},
        {"gain", 3, 0.0f, 4.0f, 1.0f, "RGB multiplier"}},
       "colour grading: exposure, gain and lift, gamma, contrast, saturation, in that order"},
      {"vignette",
       {{"strength", 1, 0.0f, 1.0f, 0.5f, "darkening at the corners"},
        {"radius", 1, 0.0f, 0.99f, 0.5f, "distance (centre 0, corner 1) where darkening starts"}},
       "darker corners"},
      {"chromatic",
       {{"amount", 1, 0.0f, 32.0f, 4.0f, "red and blue pulled apart by this many pixels at the corners"}},
       "chromatic aberration"},
      {"grain",
       {{"amount", 1, 0.0f, 1.0f, 0.1f, "noise added, peak to peak"}},
       "film grain, the same at the same timeline time"},
      {"feedback",
       {{"decay", 1, 0.0f, 1.0f, 0.5f, "the history's share left after one second"},
        {"zoom", 1, 0.25f, 4.0f, 1.0f, "the history's scale after one second"},
        {"rotate", 1, -360.0f, 360.0f, 0.0f, "the history's turn in degrees per second"},
        {"offset", 3, -1024.0f, 1024.0f, 0.0f, "the history's move in pixels per second (x, y; third unused)"}},
       "the picture over its own decaying history"},
  };
  return kinds;
}

// A linear search by exact name; the first kind that matches is returned.
const EffectKind* FindEffectKind(const std::string& name) {
  for (const EffectKind& kind : BuiltInEffects()) {
    if (name == kind.Name) return &kind;
  }
  return nullptr;
}

EffectSettings DefaultEffect(const EffectKind& kind) {
  EffectSettings effect;
  effect.Kind = &kind;
  for (const EffectParameter& parameter : kind.Parameters) {
    // Each parameter adds Components copies of its default. For grade that is 1+1+1+3+3+3 = 12
    // values, with lift at indices 3 to 5.
    effect.Values.insert(effect.Values.end(), parameter.Components, parameter.Default);
  }
  return effect;
}

// The start index is the sum of the Components of the parameters before it. For grade's gamma that
// is 3 single values plus lift's 3, giving 6.
int ValueIndex(const EffectKind& kind, const std::string& name) {
  int index = 0;
  for (const EffectParameter& parameter : kind.Parameters) {
    if (name == parameter.Name) return index;
    index += parameter.Components;
  }
  return -1;
}

float EffectValue(const EffectSettings& effect, const char* name, int component) {
  // A file effect has no table to look names up in, so it reads as 0.
  if (!effect.Kind) return 0.0f;
  const int index = ValueIndex(*effect.Kind, name);
  if (index < 0) return 0.0f;
  if (index + component < static_cast<int>(effect.Values.size())) return effect.Values[index + component];
  // Values too short to hold the component, for example settings that were never filled, fall back
  // to the table's default for that name.
  for (const EffectParameter& parameter : effect.Kind->Parameters) {
    if (std::string(name) == parameter.Name) return parameter.Default;
  }
  return 0.0f;
}

bool SetEffectParameter(EffectSettings& effect, const std::string& name, const float* values, int count,
                        std::string& error) {
  if (!effect.Kind) {
    error = "not a built-in effect";
    return false;
  }
  const EffectParameter* found = nullptr;
  for (const EffectParameter& parameter : effect.Kind->Parameters) {
    if (name == parameter.Name) found = &parameter;
  }
  if (!found) {
    error = "unknown parameter '" + name + "' of " + effect.Kind->Name;
    return false;
  }
  // The count must match exactly, so a three-component parameter such as lift refuses a single
  // number.
  if (count != found->Components) {
    error = name + (found->Components == 1 ? ": expected a number" : ": expected an array of 3 numbers");
    return false;
  }
  for (int i = 0; i < count; ++i) {
    // isfinite is tested first because NaN would pass both range comparisons. Bloom's threshold 7,
    // for example, fails against 0..4.
    if (!std::isfinite(values[i]) || values[i] < found->Min || values[i] > found->Max) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %g is out of range %g..%g", name.c_str(), values[i], found->Min,
                    found->Max);
      error = text;
      return false;
    }
  }
  // Every check above runs before anything is written, so a refusal leaves the settings untouched.
  // Empty Values are first filled with the defaults, so the other parameters read as their
  // defaults and the index below lands inside the vector.
  if (effect.Values.empty()) effect = DefaultEffect(*effect.Kind);
  // The index is never -1 here, because the parameter was already found in this kind's table.
  const int index = ValueIndex(*effect.Kind, name);
  for (int i = 0; i < count; ++i) effect.Values[index + i] = values[i];
  return true;
}
