// The effects' parameter table: every built-in has its parameters with defaults inside their
// ranges, values are found by name, and what a production may not say is refused with a
// reason that names the parameter.
#include "timeline/EffectTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// All seven names must be found, and the built-in count must equal seven, so no other built-in
// exists. Each kind needs at least one parameter, with Min <= Default <= Max.
TEST(EffectTable, EveryBuiltInHasItsParametersWithDefaultsInRange) {
  const std::vector<std::string> names = {"blur", "bloom", "grade", "vignette", "chromatic", "grain", "feedback"};
  ASSERT_EQ(BuiltInEffects().size(), names.size());
  for (const std::string& name : names) {
    const EffectKind* kind = FindEffectKind(name);
    ASSERT_TRUE(kind) << name;
    EXPECT_FALSE(kind->Parameters.empty()) << name;
    for (const EffectParameter& parameter : kind->Parameters) {
      EXPECT_LE(parameter.Min, parameter.Default) << name << "." << parameter.Name;
      EXPECT_LE(parameter.Default, parameter.Max) << name << "." << parameter.Name;
    }
  }
  // A name outside the table gives nullptr.
  EXPECT_EQ(FindEffectKind("glow"), nullptr);
}

// Values is one flat array in which each parameter's components follow the previous parameter's.
// Three single numbers come first, so lift starts at 3, gamma at 6 and gain at 9, making 12 in
// all. An unknown name gives -1.
TEST(EffectTable, ValuesLayOutParametersInOrderWithTheirComponents) {
  const EffectSettings grade = DefaultEffect(*FindEffectKind("grade"));
  // exposure, contrast, saturation, lift (3), gamma (3), gain (3).
  ASSERT_EQ(grade.Values.size(), 12u);
  EXPECT_EQ(ValueIndex(*grade.Kind, "lift"), 3);
  EXPECT_EQ(ValueIndex(*grade.Kind, "gain"), 9);
  EXPECT_EQ(ValueIndex(*grade.Kind, "hue"), -1);
  // The third argument picks a component, here gamma's last, whose default is 1.
  EXPECT_EQ(EffectValue(grade, "gamma", 2), 1.0f);
  EXPECT_EQ(EffectValue(grade, "contrast"), 1.0f);
}

// Values goes to the setter as a pointer and a count, so its size tells a single number from a
// triple. Name becomes the instance's name.
struct SetCase {
  const char* Name;
  const char* Effect;
  const char* Parameter;
  std::vector<float> Values;
  const char* Error;  // empty: accepted
};

class SetParameter : public testing::TestWithParam<SetCase> {};

// On success, each given component must land at the parameter's index plus its position. On
// refusal, the exact error is required and Values must equal the defaults copied before the call.
TEST_P(SetParameter, AcceptsOrRefusesWithTheReason) {
  const SetCase& c = GetParam();
  EffectSettings effect = DefaultEffect(*FindEffectKind(c.Effect));
  const EffectSettings before = effect;
  std::string error;
  const bool set = SetEffectParameter(effect, c.Parameter, c.Values.data(), static_cast<int>(c.Values.size()), error);
  if (std::string(c.Error).empty()) {
    ASSERT_TRUE(set) << error;
    const int index = ValueIndex(*effect.Kind, c.Parameter);
    for (size_t i = 0; i < c.Values.size(); ++i) EXPECT_EQ(effect.Values[index + i], c.Values[i]);
  } else {
    EXPECT_FALSE(set);
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(effect.Values, before.Values) << "unchanged when refused";
  }
}

// A triple with one component out of range is refused whole, and the error names that component's
// value. A single number given for a triple, or a triple given for a single, is refused with the
// shape that was expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetParameter,
    testing::Values(SetCase{"Threshold", "bloom", "threshold", {0.7f}, ""},
                    SetCase{"RangeEnds", "vignette", "radius", {0.99f}, ""},
                    SetCase{"Triple", "grade", "lift", {0.1f, -0.2f, 0.3f}, ""},
                    SetCase{"AboveRange", "bloom", "threshold", {7.0f}, "threshold 7 is out of range 0..4"},
                    SetCase{"BelowRange", "blur", "radius", {-1.0f}, "radius -1 is out of range 0..64"},
                    SetCase{"UnknownParameter", "bloom", "size", {1.0f}, "unknown parameter 'size' of bloom"},
                    SetCase{"NumberForTriple", "grade", "gain", {1.0f}, "gain: expected an array of 3 numbers"},
                    SetCase{"TripleForNumber", "grain", "amount", {0.1f, 0.1f, 0.1f}, "amount: expected a number"},
                    SetCase{"OneTripleComponentOut", "grade", "gamma", {1.0f, 5.0f, 1.0f}, "gamma 5 is out of range 0.1..4"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
