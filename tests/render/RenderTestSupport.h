// Test support for the renderer: a fixture that opens one headless window and
// one 1024 x 512 render target per test suite, scene builders (camera, boxes,
// quads, materials, pictures, lights, billboards) and picture read-back.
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

namespace rendertest {

constexpr int TargetWidth = 1024;
constexpr int TargetHeight = 512;
constexpr double Pi = 3.14159265358979323846;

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

struct Rgba {
  int R = 0, G = 0, B = 0, A = 255;
};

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

// Scene builders. Every object is appended to the scene, which owns it.
Camera* AddCamera(Scene& scene, const Vector4& eye, const Vector4& target, double roll = 0.0,
                  double fov = 45.0);
// A quad of two triangles around `centre`, spanned by the half extents;
// its front (counter-clockwise, normal halfRight x halfUp) faces that normal.
Mesh* AddQuad(Scene& scene, const Vector4& centre, const Vector4& halfRight, const Vector4& halfUp);
// A quad in the plane y = y0 facing -y (towards an eye on the -y side).
Mesh* AddFacingQuad(Scene& scene, float x, float y0, float z, float halfSize);
// A closed box of 12 triangles, half extent `half`, around the origin,
// moved to `position` through its Transform.
Mesh* AddBox(Scene& scene, const Vector4& position, float half);
Material* AddMaterial(Scene& scene, const Vector4& diffuse, float opacity = 1.0f, float selfIllumination = 0.0f);
// A self-illuminated material: drawn unlit in exactly its diffuse colour.
Material* AddFlatMaterial(Scene& scene, const Vector4& colour);
// A size x size picture of one colour (bytes), with the alpha flag given.
std::unique_ptr<TextureImage> SolidImage(int size, Rgba colour, bool alphaFlag);
// Four quadrants: top-left, top-right, bottom-left, bottom-right (row 0 = top).
std::unique_ptr<TextureImage> QuadrantImage(int size, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                                            Rgba bottomRight);
void GiveTexture(Material& material, std::unique_ptr<TextureImage> image);
Omnilight* AddLight(Scene& scene, const Vector4& position, const Vector4& colour);
Billboard* AddBillboard(Scene& scene, const Vector4& position, double width, double height,
                        Material* material);
void SetTranslation(Matrix4& transform, float x, float y, float z);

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
