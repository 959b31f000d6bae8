// Picture tests of what a render target's alpha says: 1 everywhere in a layer with an
// opaque background; in a layer with a transparent background 1 under opaque surfaces,
// accumulated "over" under blended ones and 0 where nothing was drawn. The colours are
// the same in both. One row per rule, read back from the target.
#include "platform/Extensions.h"

#include "RenderTestSupport.h"

namespace rendertest {
namespace {

// Surfaces 20 units wide across the centre of the picture, `y` units beyond the origin
// (a smaller y is nearer the eye). Blended meshes are drawn in list order, so a row lists
// the farther one first.

// Self-lit white with a picture of alpha 128 that has the alpha flag: half transparent.
void HalfTransparent(Scene& scene, float y) {
  Material* material = AddFlatMaterial(scene, White);
  GiveTexture(*material, SolidImage(8, {255, 255, 255, 128}, true));
  AddFacingQuad(scene, 0, y, 0, 10)->Material = material;
}

void OpaqueRed(Scene& scene, float y) { AddFacingQuad(scene, 0, y, 0, 10)->Material = AddFlatMaterial(scene, Red); }

// A blue picture whose texels have alpha 10 but which has no alpha flag: opaque.
void FaintTexels(Scene& scene, float y) {
  Material* material = AddFlatMaterial(scene, White);
  GiveTexture(*material, SolidImage(8, {0, 0, 255, 10}, false));
  AddFacingQuad(scene, 0, y, 0, 10)->Material = material;
}

// A green billboard whose texels have alpha `alpha`, with the alpha flag or not.
void GreenBillboard(Scene& scene, int alpha, bool alphaFlag) {
  Material* material = AddMaterial(scene, White);
  GiveTexture(*material, SolidImage(8, {0, 255, 0, alpha}, alphaFlag));
  AddBillboard(scene, Origin, 20, 20, material);
}

struct CoverageCase {
  const char* Name;
  bool Transparent;
  void (*Draw)(Scene&);
  Rgba Centre;  // colour and alpha where the surfaces lie; beside them the clear colour
};

void PrintTo(const CoverageCase& row, std::ostream* os) { *os << row.Name; }

class CoverageTest : public RenderTest, public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(CoverageTest, TargetAlphaIsCoverage) {
  const CoverageCase& c = GetParam();
  Scene scene;  // clear colour black
  AddCamera(scene, WorkedEye, Origin);
  c.Draw(scene);
  const Picture picture = RenderPicture(scene, c.Transparent);
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2), c.Centre, 2, true)) << "on the surfaces";
  const PixelPosition beside = ScreenPixel(30, 0);
  EXPECT_TRUE(ColourNear(picture.At(beside.X, beside.Y), {0, 0, 0, c.Transparent ? 0 : 255}, 0, true))
      << "where nothing was drawn";
}

constexpr bool Opaque = false;
constexpr bool Transparent = true;

// 128 over 128: 128 + 128 x (1 - 128 / 255) = 192, for colour and coverage alike.
INSTANTIATE_TEST_SUITE_P(
    Rules, CoverageTest,
    ::testing::Values(
        CoverageCase{"opaque background: nothing drawn", Opaque, [](Scene&) {}, {0, 0, 0, 255}},
        CoverageCase{"opaque background: half transparent over black", Opaque,
                     [](Scene& s) { HalfTransparent(s, 0); }, {128, 128, 128, 255}},
        CoverageCase{"opaque background: half transparent over opaque red", Opaque,
                     [](Scene& s) { OpaqueRed(s, 10); HalfTransparent(s, 0); }, {255, 128, 128, 255}},
        CoverageCase{"opaque background: two half transparent", Opaque,
                     [](Scene& s) { HalfTransparent(s, 10); HalfTransparent(s, 0); }, {192, 192, 192, 255}},
        CoverageCase{"opaque background: billboard with faint texels, no alpha flag", Opaque,
                     [](Scene& s) { GreenBillboard(s, 10, false); }, {0, 255, 0, 255}},
        CoverageCase{"opaque background: alpha flagged billboard", Opaque,
                     [](Scene& s) { GreenBillboard(s, 128, true); }, {0, 128, 0, 255}},
        CoverageCase{"transparent background: nothing drawn", Transparent, [](Scene&) {}, {0, 0, 0, 0}},
        CoverageCase{"transparent background: opaque surface", Transparent, [](Scene& s) { OpaqueRed(s, 0); },
                     {255, 0, 0, 255}},
        CoverageCase{"transparent background: surface with faint texels, no alpha flag", Transparent,
                     [](Scene& s) { FaintTexels(s, 0); }, {0, 0, 255, 255}},
        CoverageCase{"transparent background: billboard with faint texels, no alpha flag", Transparent,
                     [](Scene& s) { GreenBillboard(s, 10, false); }, {0, 255, 0, 255}},
        CoverageCase{"transparent background: half transparent alone", Transparent,
                     [](Scene& s) { HalfTransparent(s, 0); }, {128, 128, 128, 128}},
        CoverageCase{"transparent background: half transparent over opaque red", Transparent,
                     [](Scene& s) { OpaqueRed(s, 10); HalfTransparent(s, 0); }, {255, 128, 128, 255}},
        CoverageCase{"transparent background: two half transparent", Transparent,
                     [](Scene& s) { HalfTransparent(s, 10); HalfTransparent(s, 0); }, {192, 192, 192, 192}},
        CoverageCase{"transparent background: alpha flagged billboard over half transparent", Transparent,
                     [](Scene& s) { HalfTransparent(s, 10); GreenBillboard(s, 128, true); }, {64, 192, 64, 192}},
        CoverageCase{"transparent background: self lit of opacity 0_5 covers", Transparent,
                     [](Scene& s) { AddFacingQuad(s, 0, 0, 0, 10)->Material = AddMaterial(s, Red, 0.5f, 1.0f); },
                     {255, 0, 0, 255}}),
    NameOfCase());

class CoverageFallbackTest : public RenderTest {};

// Without separate blend factors (a GL before 1.4) a layer with an opaque background
// still keeps alpha 1: it is not written after the clear.
TEST_F(CoverageFallbackTest, OpaqueBackgroundStaysOpaqueWithoutSeparateBlendFactors) {
  const PFNGLBLENDFUNCSEPARATEPROC separate = ext::glBlendFuncSeparate;
  ext::glBlendFuncSeparate = nullptr;
  Scene scene;
  AddCamera(scene, WorkedEye, Origin);
  HalfTransparent(scene, 10);
  HalfTransparent(scene, 0);
  const Picture picture = RenderPicture(scene, false);
  ext::glBlendFuncSeparate = separate;
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2), {192, 192, 192, 255}, 2, true));
}

}  // namespace
}  // namespace rendertest
