// EffectTable: what a production can say about effects, as data. The built-in effects with
// their parameters (ranges and defaults), and one effect of a chain as a production gives it:
// a built-in with its values, or a shader file with named float parameters. No GL here: the
// production reader checks against the table, and render/ draws the passes from it.
#pragma once

#include <string>
#include <vector>

// One parameter of a built-in effect: a number, or an RGB triple (Components 3).
struct EffectParameter {
  const char* Name;
  int Components;  // 1 or 3
  float Min;
  float Max;
  float Default;  // every component
  const char* Meaning;
};

struct EffectKind {
  const char* Name;
  std::vector<EffectParameter> Parameters;
  const char* Meaning;
};

// The built-in effects, in the order the README lists them.
const std::vector<EffectKind>& BuiltInEffects();
// The built-in named `name`; null when there is none.
const EffectKind* FindEffectKind(const std::string& name);

// One effect of a chain. Values hold a built-in's parameters in its table's order, each
// parameter's components one after another (grade's lift is three values); a file effect has
// one value per entry of ParameterNames, each a float uniform of that name.
struct EffectSettings {
  const EffectKind* Kind = nullptr;  // null: a shader file
  std::string ShaderFile;            // a file effect's fragment shader, as the production gives it
  std::vector<std::string> ParameterNames;  // file effects only
  std::vector<float> Values;
};

// A built-in effect with every parameter at its default.
EffectSettings DefaultEffect(const EffectKind& kind);
// Where parameter `name` of `kind` starts in Values; -1 when the kind has no such parameter.
int ValueIndex(const EffectKind& kind, const std::string& name);
// The value of the built-in's parameter `name` (component `component`); its default when the
// settings lack it. For the passes, which read their values by name.
float EffectValue(const EffectSettings& effect, const char* name, int component = 0);

// Sets parameter `name` of a built-in from `count` numbers. False with `error` saying why
// (unknown parameter, wrong count, a value out of its range, e.g. "threshold 7 is out of
// range 0..4"); the settings are unchanged then.
bool SetEffectParameter(EffectSettings& effect, const std::string& name, const float* values, int count,
                        std::string& error);
