// Picture tests of billboards: corners and texture orientation of the worked
// example (also under a rolled camera), back-to-front order, the alpha-flag
// rule for blending and depth writes, and reuse of the sort storage.
#include <GL/gl.h>

#include "RenderTestSupport.h"

namespace rendertest {
namespace {

constexpr float TexelAlpha = 128.0f / 255.0f;

// Red, green, blue and yellow quadrants: top-left, top-right, bottom-left, bottom-right.
std::unique_ptr<TextureImage> Quadrants() {
  return QuadrantImage(64, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255});
}

Material* TexturedMaterial(Scene& scene, std::unique_ptr<TextureImage> image) {
  Material* material = AddMaterial(scene, White);
  GiveTexture(*material, std::move(image));
  return material;
}

struct RollCase {
  const char* Name;
  double Roll;
};

void PrintTo(const RollCase& row, std::ostream* os) { *os << row.Name; }

class BillboardCornerTest : public RenderTest, public ::testing::WithParamInterface<RollCase> {};

// The worked billboard, four times larger: 40 x 16 at the origin, so its
// corners lie at (+-20, 0, +-8). A rolled camera turns the billboard with it,
// so the picture is the same.
TEST_P(BillboardCornerTest, StandsUprightWithTextureRowZeroOnTop) {
  Scene scene;
  AddCamera(scene, WorkedEye, Origin, GetParam().Roll);
  AddBillboard(scene, Origin, 40.0, 16.0, TexturedMaterial(scene, Quadrants()));
  const Picture picture = RenderPicture(scene);

  struct Spot {
    float Right, Up;
    Rgba Colour;
  };
  const Rgba background = Fraction(0, 0, 0);
  const Spot spots[] = {
      {-10, 4, Fraction(1, 0, 0)},    {10, 4, Fraction(0, 1, 0)},     {-10, -4, Fraction(0, 0, 1)},
      {10, -4, Fraction(1, 1, 0)},    {-19.5f, 7.5f, Fraction(1, 0, 0)}, {19.5f, -7.5f, Fraction(1, 1, 0)},
      {-20.5f, 0, background},       {20.5f, 0, background},        {0, 8.5f, background},
      {0, -8.5f, background},
  };
  for (const Spot& spot : spots) {
    const PixelPosition p = ScreenPixel(spot.Right, spot.Up);
    EXPECT_TRUE(ColourNear(picture.At(p.X, p.Y), spot.Colour)) << "at " << spot.Right << ", " << spot.Up;
  }
  ASSERT_EQ(Renderer->BillboardsBackToFront().size(), 1u);
  EXPECT_FLOAT_EQ(Renderer->BillboardsBackToFront()[0].ViewPosition.z, -100.0f);
}

INSTANTIATE_TEST_SUITE_P(Rolls, BillboardCornerTest,
                         ::testing::Values(RollCase{"level camera", 0.0}, RollCase{"quarter turn roll", Pi / 2}),
                         NameOfCase());

class BillboardPitchTest : public RenderTest {};

// Seen from 45 degrees above, an upright 40 x 40 billboard at the origin is
// foreshortened: its top edge (0, 0, 20) appears 11.1 and its bottom edge
// 9.1 units (scaled to depth 100) off centre. Turned to face the camera fully
// it would reach 14.1 units both ways.
TEST_F(BillboardPitchTest, StaysUprightWhenTheCameraLooksDown) {
  Scene scene;
  AddCamera(scene, Vector4(0, -100, 100), Origin);
  AddBillboard(scene, Origin, 40.0, 40.0, nullptr);
  const Picture picture = RenderPicture(scene);
  struct Spot {
    float Up;
    bool Covered;
  };
  for (const Spot& spot : {Spot{0, true}, Spot{10, true}, Spot{12.6f, false}, Spot{-8, true}, Spot{-11.6f, false}}) {
    const PixelPosition p = ScreenPixel(0, spot.Up);
    EXPECT_TRUE(ColourNear(picture.At(p.X, p.Y), spot.Covered ? Fraction(1, 1, 1) : Fraction(0, 0, 0)))
        << "at " << spot.Up;
  }
}

class BillboardOrderTest : public RenderTest {};

TEST_F(BillboardOrderTest, DrawsTheFarthestFirst) {
  Scene scene;
  AddCamera(scene, WorkedEye, Origin);
  // Listed nearest first, 50 and 200 units from the eye on its line of sight.
  Billboard* nearer = AddBillboard(scene, Vector4(0, -50, 0), 10, 10,
                                   TexturedMaterial(scene, SolidImage(8, {255, 0, 0, 128}, true)));
  Billboard* farther = AddBillboard(scene, Vector4(0, 100, 0), 100, 100,
                                    TexturedMaterial(scene, SolidImage(8, {0, 0, 255, 128}, true)));
  const Picture picture = RenderPicture(scene);

  const auto& order = Renderer->BillboardsBackToFront();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].Billboard, farther);
  EXPECT_FLOAT_EQ(order[0].ViewPosition.z, -200.0f);
  EXPECT_EQ(order[1].Billboard, nearer);
  EXPECT_FLOAT_EQ(order[1].ViewPosition.z, -50.0f);
  // Blue over the black background, then red over both.
  const Vector4 blueOverBlack(0, 0, TexelAlpha);
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2),
                         Over(Vector4(1, 0, 0), TexelAlpha, blueOverBlack)));
}

struct AlphaRuleCase {
  const char* Name;
  bool WithMaterial;
  bool WithTexture;
  bool AlphaFlag;
  float Opacity;
  Rgba Shows;         // over the black background
  bool WritesDepth;
};

void PrintTo(const AlphaRuleCase& row, std::ostream* os) { *os << row.Name; }

class BillboardAlphaTest : public RenderTest, public ::testing::WithParamInterface<AlphaRuleCase> {};

TEST_P(BillboardAlphaTest, BlendsOnlyAlphaFlaggedTextures) {
  const AlphaRuleCase& c = GetParam();
  Scene scene;
  AddCamera(scene, WorkedEye, Origin);
  Material* material = nullptr;
  if (c.WithMaterial) {
    material = AddMaterial(scene, Vector4(0.2f, 0.2f, 0.2f), c.Opacity);
    if (c.WithTexture) GiveTexture(*material, SolidImage(8, {0, 255, 0, 128}, c.AlphaFlag));
  }
  AddBillboard(scene, Origin, 20, 20, material);
  Render(scene);

  // Depth in the target's context, which the pass leaves current.
  GLfloat depth = 0.0f;
  glReadPixels(TargetWidth / 2, TargetHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  if (c.WritesDepth) {
    EXPECT_LT(depth, 1.0f);
  } else {
    EXPECT_EQ(depth, 1.0f);
  }
  EXPECT_TRUE(ColourNear(ReadTarget().At(TargetWidth / 2, TargetHeight / 2), c.Shows));
}

INSTANTIATE_TEST_SUITE_P(
    AlphaRule, BillboardAlphaTest,
    ::testing::Values(
        // Unlit: colours come out as stored, never as a material or a light says.
        AlphaRuleCase{"no material: opaque white", false, false, false, 1.0f, {255, 255, 255, 255}, true},
        AlphaRuleCase{"material without texture: opaque white", true, false, false, 1.0f, {255, 255, 255, 255}, true},
        AlphaRuleCase{"texture without alpha flag: opaque", true, true, false, 1.0f, {0, 255, 0, 255}, true},
        AlphaRuleCase{"opacity 0_2 without alpha flag: opaque", true, true, false, 0.2f, {0, 255, 0, 255}, true},
        AlphaRuleCase{"alpha flagged texture: blended, no depth", true, true, true, 1.0f, {0, 128, 0, 255}, false}),
    NameOfCase());

}  // namespace
}  // namespace rendertest
