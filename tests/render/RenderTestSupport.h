// Test support for the renderer: a fixture that opens one headless window and
// one 1024 x 512 render target per test suite, picture read-back and colour
// comparison; the scenes come from the shared builders (tests/support).
// Used by the tests in tests/render/.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "platform/SdlPlatform.h"
#include "render/Textures.h"
#include "render/SceneRenderer.h"
#include "scene/Scene.h"
#include "tests/support/SceneBuilders.h"

namespace rendertest {

constexpr int TargetWidth = 1024;
constexpr int TargetHeight = 512;
constexpr double Pi = 3.14159265358979323846;

// The eye of the worked examples, 100 units before the origin on the -y side, and the
// colours the tests draw with.
inline const Vector4 WorkedEye(0, -100, 0);
inline const Vector4 Origin(0, 0, 0);
inline const Vector4 White(1, 1, 1);
inline const Vector4 Black(0, 0, 0);
inline const Vector4 Red(1, 0, 0);
inline const Vector4 Green(0, 1, 0);
inline const Vector4 Blue(0, 0, 1);

// A case's description as a test name: letters and digits, the rest as '_'.
inline std::string CaseName(const char* text) {
  std::string name;
  for (const char* c = text; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// Names the instances of a table test after each row's Name field.
struct NameOfCase {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.Name);
  }
};

using builders::Rgba;

// A colour given as fractions (1.0 = full), as the scenes give them.
inline Rgba Fraction(float r, float g, float b, float a = 1.0f) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
  return {byte(r), byte(g), byte(b), byte(a)};
}

// `top` (colour and coverage alpha) blended over an opaque `bottom`.
inline Rgba Over(const Vector4& top, float alpha, const Vector4& bottom) {
  return Fraction(top.x * alpha + bottom.x * (1.0f - alpha), top.y * alpha + bottom.y * (1.0f - alpha),
                  top.z * alpha + bottom.z * (1.0f - alpha));
}

::testing::AssertionResult ColourNear(const Rgba& actual, const Rgba& expected, int tolerance = 3,
                                      bool compareAlpha = false);

// A picture read back from a render target's texture; rows top to bottom.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // as GL returns them: row 0 is the bottom row
  // Pixel at column x, row y counted from the top of the picture.
  Rgba At(int x, int y) const;
};

// Where a point appears on the 1024 x 512 picture when it lies `right` and
// `up` world units off the view axis at `depth` units in front of an eye with
// a 45-degree vertical field of view (x from the left, y from the top).
struct PixelPosition {
  int X = 0;
  int Y = 0;
};
PixelPosition ScreenPixel(float right, float up, float depth = 100.0f);

// The scene builders the render tests use, from tests/support.
using builders::AddBillboard;
using builders::AddBox;
using builders::AddCamera;
using builders::AddFacingQuad;
using builders::AddFlatMaterial;
using builders::AddLight;
using builders::AddMaterial;
using builders::AddQuad;
using builders::GiveTexture;
using builders::QuadrantImage;
using builders::SetTranslation;
using builders::SolidImage;

// Opens the window and the target once per test suite; every test renders
// with one renderer and one texture list.
class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // Prepares the scene in the window's context and renders one pass. The
  // target's context is current afterwards.
  void Render(Scene& scene, bool transparentBackground = false);
  // Reads the target's texture back in the window's context.
  Picture ReadTarget();
  // Render, then ReadTarget.
  Picture RenderPicture(Scene& scene, bool transparentBackground = false);

  // Made by SetUpTestSuite, released by TearDownTestSuite in reverse order.
  static std::unique_ptr<SdlPlatform> Platform;
  static std::unique_ptr<GLWindow> Window;
  static std::unique_ptr<RenderTarget> Target;
  static std::unique_ptr<TextureList> Textures;
  static std::unique_ptr<SceneRenderer> Renderer;
};

}  // namespace rendertest
