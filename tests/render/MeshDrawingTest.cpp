// Picture tests of mesh drawing: how material, visibility, texture and culling
// flag decide colour, blending and pass; blended meshes write no depth; odd
// geometry (no faces, a face naming a missing vertex) draws what it can.
#include <GL/gl.h>

#include "RenderTestSupport.h"

namespace rendertest {
namespace {

const Vector4 Orange(1, 0.5f, 0);

// Lit by the grey head light (diffuse 0.9) with N.L 0.995 at the quad's corners.
constexpr float Lit = 0.9f * 0.99504f;
// The alpha of the test pictures' texels, 128 / 255.
constexpr float TexelAlpha = 128.0f / 255.0f;

enum class TextureKind { None, Opaque, AlphaFlagged };

struct MaterialCase {
  const char* Name;
  bool WithMaterial;
  Vector4 Colour;   // the material's diffuse, or the mesh's own colour
  Vector4 Ambient;  // the material's ambient
  float Opacity;
  float SelfIllumination;
  double Visibility;
  TextureKind Texture;  // a red picture with texel alpha 0.5
  bool BackfaceCulling;
  bool FacingAway;
  Vector4 Shows;   // the quad's colour
  float Coverage;  // how much of it covers the white backdrop (0: invisible)
};

void PrintTo(const MaterialCase& row, std::ostream* os) { *os << row.Name; }

// The quad stands at the origin in front of a white, unlit backdrop that comes
// later in the mesh list: a mesh that blends in the blended walk lies over the
// backdrop drawn in the opaque walk.
class MaterialTest : public RenderTest, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialTest, DecidesColourBlendingAndCulling) {
  const MaterialCase& c = GetParam();
  Scene scene;
  scene.ClearColor = Blue;
  AddCamera(scene, WorkedEye, Origin);
  Mesh* quad = c.FacingAway ? AddQuad(scene, Origin, Vector4(-10, 0, 0), Vector4(0, 0, 10))
                            : AddFacingQuad(scene, 0, 0, 0, 10);
  quad->BackfaceCulling = c.BackfaceCulling;
  quad->Visibility = c.Visibility;
  if (c.WithMaterial) {
    Material* material = AddMaterial(scene, c.Colour, c.Opacity, c.SelfIllumination);
    material->Ambient = c.Ambient;
    if (c.Texture != TextureKind::None) {
      GiveTexture(*material, SolidImage(8, {255, 0, 0, 128}, c.Texture == TextureKind::AlphaFlagged));
    }
    quad->Material = material;
  } else {
    quad->Color = c.Colour;
  }
  AddFacingQuad(scene, 0, 10, 0, 40)->Material = AddFlatMaterial(scene, White);

  const Picture picture = RenderPicture(scene);
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2), Over(c.Shows, c.Coverage, White)))
      << "on the quad";
  const PixelPosition beside = ScreenPixel(25, 0);
  EXPECT_TRUE(ColourNear(picture.At(beside.X, beside.Y), Fraction(1, 1, 1))) << "on the backdrop";
}

constexpr bool Cull = true;
constexpr bool NoCull = false;
constexpr bool Front = false;
constexpr bool Back = true;  // the quad turns its back to the camera (lit black when seen)

INSTANTIATE_TEST_SUITE_P(
    Materials, MaterialTest,
    ::testing::Values(
        MaterialCase{"opaque material lit by the head light", true, Red, Black, 1, 0, 1, TextureKind::None, Cull, Front,
                     Red.Scale(Lit), 1},
        MaterialCase{"material ambient meets the global ambient", true, Red, Blue, 1, 0, 1, TextureKind::None, Cull,
                     Front, Vector4(Lit, 0, 0.2f), 1},
        MaterialCase{"opacity 0.5 blends", true, Red, Black, 0.5f, 0, 1, TextureKind::None, Cull, Front, Red.Scale(Lit),
                     0.5f},
        MaterialCase{"opacity 0.5 shows its back", true, Red, Black, 0.5f, 0, 1, TextureKind::None, Cull, Back, Black,
                     0.5f},
        MaterialCase{"visibility 0.4 fades", true, Red, Black, 1, 0, 0.4, TextureKind::None, Cull, Front, Red.Scale(Lit),
                     0.4f},
        MaterialCase{"visibility 0.4 turns culling off", true, Red, Black, 1, 0, 0.4, TextureKind::None, Cull, Back,
                     Black, 0.4f},
        MaterialCase{"visibility 0 leaves no trace", true, Red, Black, 1, 0, 0.0, TextureKind::None, Cull, Front, Red, 0},
        MaterialCase{"opacity 0.8 at visibility 2 is opaque", true, Red, Black, 0.8f, 0, 2.0, TextureKind::None, Cull,
                     Front, Red.Scale(Lit), 1},
        MaterialCase{"opacity 0.8 at visibility 2 keeps culling", true, Red, Black, 0.8f, 0, 2.0, TextureKind::None, Cull,
                     Back, Red, 0},
        MaterialCase{"culling flag off shows the back", true, Red, Black, 1, 0, 1, TextureKind::None, NoCull, Back, Black,
                     1},
        MaterialCase{"self illumination 1 is unlit", true, Orange, Black, 1, 1.0f, 1, TextureKind::None, Cull, Front,
                     Orange, 1},
        MaterialCase{"self illumination 0_999 is lit", true, Orange, Black, 1, 0.999f, 1, TextureKind::None, Cull, Front,
                     Orange.Scale(Lit), 1},
        MaterialCase{"self illumination 1 with opacity 0_5 covers", true, Orange, Black, 0.5f, 1.0f, 1,
                     TextureKind::None, Cull, Front, Orange, 1},
        MaterialCase{"no material lights the mesh colour", false, Green, Black, 1, 0, 1, TextureKind::None, Cull, Front,
                     Green.Scale(Lit), 1},
        MaterialCase{"no material at visibility 0_5 blends", false, Green, Black, 1, 0, 0.5, TextureKind::None, Cull,
                     Front, Green.Scale(Lit), 0.5f},
        MaterialCase{"no material at visibility 0_5 keeps culling", false, Green, Black, 1, 0, 0.5, TextureKind::None,
                     Cull, Back, Green, 0},
        MaterialCase{"no material at visibility 2 is opaque", false, Green, Black, 1, 0, 2.0, TextureKind::None, Cull,
                     Front, Green.Scale(Lit), 1},
        // A texture replaces the material's colours, its white ambient too: the
        // scene ambient (black) stays.
        MaterialCase{"texture without alpha flag is opaque", true, Blue, White, 1, 0, 1, TextureKind::Opaque, Cull, Front,
                     Red.Scale(Lit), 1},
        MaterialCase{"texture without alpha flag keeps culling", true, Blue, White, 1, 0, 1, TextureKind::Opaque, Cull,
                     Back, Red, 0},
        MaterialCase{"alpha flagged texture blends", true, Blue, White, 1, 0, 1, TextureKind::AlphaFlagged, Cull, Front,
                     Red.Scale(Lit), TexelAlpha},
        MaterialCase{"alpha flagged texture shows its back", true, Blue, White, 1, 0, 1, TextureKind::AlphaFlagged, Cull,
                     Back, Black, TexelAlpha},
        MaterialCase{"self illuminated alpha texture", true, Blue, White, 1, 1.0f, 1, TextureKind::AlphaFlagged, Cull,
                     Front, Red, TexelAlpha}),
    NameOfCase());

class BlendedPassTest : public RenderTest {};

TEST_F(BlendedPassTest, DrawsInListOrderWithoutWritingDepth) {
  Scene scene;
  AddCamera(scene, WorkedEye, Origin);
  // Nearer first: had it written depth, the farther one would be hidden.
  AddFacingQuad(scene, 0, 0, 0, 10)->Material = AddMaterial(scene, Red, 0.5f);
  AddFacingQuad(scene, 0, 5, 0, 10)->Material = AddMaterial(scene, Green, 0.5f);
  AddFacingQuad(scene, 0, 10, 0, 40)->Material = AddFlatMaterial(scene, White);
  const Picture picture = RenderPicture(scene);
  const Rgba expected = Over(Green.Scale(Lit), 0.5f, Vector4(Lit * 0.5f + 0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2), expected));
}

class GeometryTest : public RenderTest {};

TEST_F(GeometryTest, DrawsWhatTheGeometryHolds) {
  Scene scene;
  AddCamera(scene, WorkedEye, Origin);
  Material* red = AddFlatMaterial(scene, Red);

  // A quad whose first triangle names a vertex that does not exist and whose
  // second comes by index only (no resolved references).
  Mesh* quad = AddFacingQuad(scene, 0, 0, 0, 10);
  quad->Material = red;
  Face& broken = quad->Geometry->Faces[0];
  broken.VertexRef[1] = nullptr;
  broken.VertexIndex[1] = 99;
  Face& byIndex = quad->Geometry->Faces[1];
  for (auto& ref : byIndex.VertexRef) ref = nullptr;

  // A mesh without faces compiles an empty list.
  Mesh* empty = AddFacingQuad(scene, 30, 0, 0, 5);
  empty->Material = red;
  empty->Geometry->Faces.clear();
  empty->Geometry->FaceCount = 0;

  // A face count larger than the faces held draws only what is there.
  Mesh* overcounted = AddFacingQuad(scene, -30, 0, 0, 5);
  overcounted->Material = red;
  overcounted->Geometry->FaceCount = 1000;

  const Picture picture = RenderPicture(scene);
  // The second triangle (0, 2, 3) covers the upper left, the broken first one
  // the lower right.
  const PixelPosition upperLeft = ScreenPixel(-5, 5);
  const PixelPosition lowerRight = ScreenPixel(5, -5);
  EXPECT_TRUE(ColourNear(picture.At(upperLeft.X, upperLeft.Y), Fraction(1, 0, 0)));
  EXPECT_TRUE(ColourNear(picture.At(lowerRight.X, lowerRight.Y), Fraction(0, 0, 0)));
  EXPECT_NE(empty->Geometry->DisplayList, 0u);
  const PixelPosition emptyCentre = ScreenPixel(30, 0);
  EXPECT_TRUE(ColourNear(picture.At(emptyCentre.X, emptyCentre.Y), Fraction(0, 0, 0)));
  const PixelPosition overcountedCentre = ScreenPixel(-31, 1);
  EXPECT_TRUE(ColourNear(picture.At(overcountedCentre.X, overcountedCentre.Y), Fraction(1, 0, 0)));
}

}  // namespace
}  // namespace rendertest
