// Picture tests of one renderer pass: where the camera puts things, the clip
// planes, the lights, the background, a scene without camera, preparation of
// textures and display lists, and the GL state a pass leaves behind.
#include <GL/gl.h>
#include <GL/glext.h>

#include "RenderTestSupport.h"

namespace rendertest {
namespace {

const Vector4 Navy(0, 0, 0.5f);

// ---------------------------------------------------------------------------
// Camera: a red marker box seen through the camera lands where the frame says.

struct CameraCase {
  const char* Name;
  Vector4 Eye;
  Vector4 Target;
  double Roll;
  Vector4 Marker;           // world position of the marker (through its Transform)
  float Right, Up;          // where it appears: world units off centre at depth 100
  float EmptyRight, EmptyUp;  // a place that must show the background
};

void PrintTo(const CameraCase& row, std::ostream* os) { *os << row.Name; }

class CameraTest : public RenderTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraTest, PutsTheMarkerWhereTheFrameSays) {
  const CameraCase& c = GetParam();
  Scene scene;
  scene.ClearColor = Navy;
  AddCamera(scene, c.Eye, c.Target, c.Roll);
  AddBox(scene, c.Marker, 3.0f)->Material = AddFlatMaterial(scene, Red);
  const Picture picture = RenderPicture(scene);

  const PixelPosition marker = ScreenPixel(c.Right, c.Up);
  EXPECT_TRUE(ColourNear(picture.At(marker.X, marker.Y), Fraction(1, 0, 0))) << "at the marker";
  const PixelPosition empty = ScreenPixel(c.EmptyRight, c.EmptyUp);
  EXPECT_TRUE(ColourNear(picture.At(empty.X, empty.Y), Fraction(0, 0, 0.5f))) << "away from the marker";
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraTest,
    ::testing::Values(
        CameraCase{"worked camera: origin at the centre", WorkedEye, Origin, 0.0, {0, 0, 0}, 0, 0, 20, 0},
        CameraCase{"worked camera: world x to the right", WorkedEye, Origin, 0.0, {20, 0, 0}, 20, 0, -20, 0},
        CameraCase{"worked camera: world z up", WorkedEye, Origin, 0.0, {0, 0, 10}, 0, 10, 0, -10},
        CameraCase{"roll a quarter turn: world x points down", WorkedEye, Origin, Pi / 2, {20, 0, 0}, 0, -20, 20, 0},
        CameraCase{"roll a quarter turn: world z points right", WorkedEye, Origin, Pi / 2, {0, 0, 10}, 10, 0, 0, 10},
        CameraCase{"eye on its target looks along +y", WorkedEye, WorkedEye, 0.0, {20, 0, 0}, 20, 0, -20, 0},
        CameraCase{"straight down: world x right", {0, 0, 100}, Origin, 0.0, {20, 0, 0}, 20, 0, -20, 0},
        CameraCase{"straight down: world y up", {0, 0, 100}, Origin, 0.0, {0, 20, 0}, 0, 20, 0, -20},
        CameraCase{"straight up: world y down", {0, 0, -100}, Origin, 0.0, {0, 20, 0}, 0, -20, 0, 20}),
    NameOfCase());

// ---------------------------------------------------------------------------
// Clip planes at 1 and 15000 units from the eye.

struct ClipCase {
  const char* Name;
  float Depth;  // distance of the marker's centre from the eye
  float Half;   // half extent of the marker box
  bool Visible;
};

void PrintTo(const ClipCase& row, std::ostream* os) { *os << row.Name; }

class ClipPlaneTest : public RenderTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipPlaneTest, ClipsOutsideNearAndFar) {
  const ClipCase& c = GetParam();
  Scene scene;
  AddCamera(scene, WorkedEye, Origin);
  AddBox(scene, Vector4(0, WorkedEye.y + c.Depth, 0), c.Half)->Material = AddFlatMaterial(scene, Red);
  const Picture picture = RenderPicture(scene);
  const Rgba expected = c.Visible ? Fraction(1, 0, 0) : Fraction(0, 0, 0);
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2), expected));
}

INSTANTIATE_TEST_SUITE_P(Planes, ClipPlaneTest,
                         ::testing::Values(ClipCase{"nearer than 1 unit", 0.5f, 0.2f, false},
                                           ClipCase{"just beyond the near plane", 3.0f, 0.2f, true},
                                           ClipCase{"just before the far plane", 14950.0f, 40.0f, true},
                                           ClipCase{"beyond the far plane", 15200.0f, 40.0f, false}),
                         NameOfCase());

// ---------------------------------------------------------------------------
// Lights: a white quad facing the worked camera, lit by the scene's lights.

struct LightSpec {
  Vector4 Position;
  Vector4 Colour;
};

struct LightCase {
  const char* Name;
  Vector4 SceneAmbient;
  Vector4 MaterialAmbient;
  std::vector<LightSpec> Lights;
  Vector4 Expected;
  int EnabledLights;  // how many of GL_LIGHT0.. are on after the pass
};

void PrintTo(const LightCase& row, std::ostream* os) { *os << row.Name; }

class LightTest : public RenderTest, public ::testing::WithParamInterface<LightCase> {};

// N.L at the corners of the quad for a light at the eye: 100 / sqrt(100^2 + 200).
constexpr float Facing = 0.99504f;
const Vector4 Behind(0, 100, 0);

TEST_P(LightTest, LightsTheQuad) {
  const LightCase& c = GetParam();
  Scene scene;
  scene.AmbientColor = c.SceneAmbient;
  AddCamera(scene, WorkedEye, Origin);
  Material* material = AddMaterial(scene, White);
  material->Ambient = c.MaterialAmbient;
  AddFacingQuad(scene, 0, 0, 0, 10)->Material = material;
  for (const LightSpec& light : c.Lights) AddLight(scene, light.Position, light.Colour);

  Render(scene);
  // The target's context is current after the pass.
  const GLenum lights[8] = {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHT4, GL_LIGHT5, GL_LIGHT6, GL_LIGHT7};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(glIsEnabled(lights[i]) == GL_TRUE, i < c.EnabledLights) << "GL_LIGHT" << i;
  }
  const Picture picture = ReadTarget();
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2),
                         Fraction(c.Expected.x, c.Expected.y, c.Expected.z)));
}

std::vector<LightSpec> Lights(int blackLights, const LightSpec& last) {
  std::vector<LightSpec> lights(blackLights, LightSpec{WorkedEye, Black});
  lights.push_back(last);
  return lights;
}

INSTANTIATE_TEST_SUITE_P(
    Lights, LightTest,
    ::testing::Values(
        LightCase{"no omnilight: grey head light at the eye", Black, Black, {}, Vector4(0.9f, 0.9f, 0.9f).Scale(Facing), 1},
        LightCase{"red omnilight at the eye", Black, Black, {{WorkedEye, Red}}, Red.Scale(Facing), 1},
        LightCase{"omnilight behind the quad", Black, Black, {{Behind, White}}, Black, 1},
        LightCase{"sixth omnilight is used", Black, Black, Lights(5, {WorkedEye, White}), White.Scale(Facing), 6},
        LightCase{"seventh omnilight is ignored", Black, Black, Lights(6, {WorkedEye, White}), Black, 6},
        // Each light carries the scene ambient; GL's global ambient 0.2 adds to it.
        LightCase{"scene ambient through every light", Vector4(0.25f, 0.25f, 0.25f), White,
                  Lights(1, {WorkedEye, Black}), Vector4(0.7f, 0.7f, 0.7f), 2}),
    NameOfCase());

class LightHistoryTest : public RenderTest {};

TEST_F(LightHistoryTest, LightsOfAnEarlierSceneAreSwitchedOff) {
  Scene earlier;
  AddCamera(earlier, WorkedEye, Origin);
  AddFacingQuad(earlier, 0, 0, 0, 10)->Material = AddMaterial(earlier, White);
  for (int i = 0; i < 5; ++i) AddLight(earlier, WorkedEye, Vector4(0, 1, 0));
  Render(earlier);

  Scene later;
  AddCamera(later, WorkedEye, Origin);
  AddFacingQuad(later, 0, 0, 0, 10)->Material = AddMaterial(later, White);
  AddLight(later, WorkedEye, Red);
  Render(later);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  for (GLenum light : {GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHT4}) EXPECT_FALSE(glIsEnabled(light));
  EXPECT_TRUE(ColourNear(ReadTarget().At(TargetWidth / 2, TargetHeight / 2), Fraction(Facing, 0, 0)));
}

// ---------------------------------------------------------------------------
// Background and a pass without camera.

struct BackgroundCase {
  const char* Name;
  bool Transparent;
  int Alpha;
};

void PrintTo(const BackgroundCase& row, std::ostream* os) { *os << row.Name; }

class BackgroundTest : public RenderTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, ClearsToTheSceneColour) {
  Scene scene;
  scene.ClearColor = Vector4(0.2f, 0.4f, 0.6f, 0.5f);
  AddCamera(scene, WorkedEye, Origin);
  const Picture picture = RenderPicture(scene, GetParam().Transparent);
  for (const PixelPosition& p : {PixelPosition{0, 0}, PixelPosition{TargetWidth - 1, TargetHeight - 1},
                                 PixelPosition{TargetWidth / 2, TargetHeight / 2}}) {
    Rgba expected = Fraction(0.2f, 0.4f, 0.6f);
    expected.A = GetParam().Alpha;
    EXPECT_TRUE(ColourNear(picture.At(p.X, p.Y), expected, 1, true)) << p.X << ", " << p.Y;
  }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, BackgroundTest,
                         ::testing::Values(BackgroundCase{"transparent clears alpha to 0", true, 0},
                                           BackgroundCase{"opaque clears alpha to 1", false, 255}),
                         NameOfCase());

class NoCameraTest : public RenderTest {};

TEST_F(NoCameraTest, LeavesTheTargetPictureAsItWas) {
  Scene first;
  first.ClearColor = Red;
  AddCamera(first, WorkedEye, Origin);
  Render(first);

  Scene withoutCamera;
  withoutCamera.ClearColor = Vector4(0, 1, 0);
  AddFacingQuad(withoutCamera, 0, 0, 0, 10);
  Render(withoutCamera);
  EXPECT_TRUE(ColourNear(ReadTarget().At(TargetWidth / 2, TargetHeight / 2), Fraction(1, 0, 0)));

  // Nor does a renderer without a scene touch it.
  Renderer->SetScene(nullptr);
  Renderer->RenderScene(*Target, false);
  EXPECT_TRUE(ColourNear(ReadTarget().At(0, 0), Fraction(1, 0, 0)));
}

// ---------------------------------------------------------------------------
// Preparation: textures and display lists, made once.

class PrepareTest : public RenderTest {};

TEST_F(PrepareTest, MakesTexturesAndListsOnceAndInstancesShareThem) {
  Scene scene;
  AddCamera(scene, WorkedEye, Origin);
  Material* first = AddFlatMaterial(scene, White);
  GiveTexture(*first, SolidImage(4, {255, 0, 0, 255}, false));
  Material* twin = AddFlatMaterial(scene, White);
  GiveTexture(*twin, SolidImage(4, {255, 0, 0, 255}, false));
  Material* emptySlot = AddFlatMaterial(scene, White);
  emptySlot->TextureSlot = std::make_unique<TextureSlot>();
  AddFlatMaterial(scene, White);  // no slot at all

  Mesh* owner = AddFacingQuad(scene, 0, 0, 0, 5);
  owner->Material = first;
  auto instance = std::make_unique<Mesh>();
  instance->InstanceOf = owner->Id;
  instance->Geometry = owner->Geometry;
  instance->Material = twin;
  SetTranslation(instance->Transform, 30, 0, 0);
  scene.AddMesh(std::move(instance));
  auto orphan = std::make_unique<Mesh>();  // its source was never found: no geometry
  orphan->InstanceOf = 999;
  scene.AddMesh(std::move(orphan));

  const int32_t texturesBefore = Textures->Count();
  Window->MakeCurrent();
  Renderer->SetScene(&scene);
  Renderer->Prepare();
  EXPECT_EQ(Textures->Count(), texturesBefore + 2);
  ASSERT_NE(first->TextureSlot->Texture, nullptr);
  ASSERT_NE(twin->TextureSlot->Texture, nullptr);
  EXPECT_NE(first->TextureSlot->Texture->Name, twin->TextureSlot->Texture->Name);
  EXPECT_EQ(first->TextureSlot->Texture->Image, first->TextureSlot->Image.get());
  EXPECT_EQ(emptySlot->TextureSlot->Texture, nullptr);
  const unsigned list = owner->Geometry->DisplayList;
  EXPECT_NE(list, 0u);

  Renderer->Prepare();  // again: nothing new
  EXPECT_EQ(Textures->Count(), texturesBefore + 2);
  EXPECT_EQ(owner->Geometry->DisplayList, list);

  // The instance draws the owner's list with its own transform; the mesh
  // without geometry is skipped.
  const Picture picture = RenderPicture(scene);
  EXPECT_TRUE(ColourNear(picture.At(TargetWidth / 2, TargetHeight / 2), Fraction(1, 0, 0)));
  const PixelPosition moved = ScreenPixel(30, 0);
  EXPECT_TRUE(ColourNear(picture.At(moved.X, moved.Y), Fraction(1, 0, 0)));
  const PixelPosition between = ScreenPixel(15, 0);
  EXPECT_TRUE(ColourNear(picture.At(between.X, between.Y), Fraction(0, 0, 0)));
}

// ---------------------------------------------------------------------------
// The state a pass leaves in the target's context.

class PassStateTest : public RenderTest {};

TEST_F(PassStateTest, LeavesLightingOffDepthTestOnAndTheViewMatrixLoaded) {
  Scene scene;
  AddCamera(scene, Vector4(30, -80, 20), Vector4(0, 10, 5), 0.3);
  AddFacingQuad(scene, 0, 5, 0, 10)->Material = AddMaterial(scene, White, 0.5f);
  // The last mesh is opaque and textured. Its material is applied in the
  // blended walk too, so its state, not the blended mesh's, stays behind.
  Material* textured = AddMaterial(scene, White);
  GiveTexture(*textured, SolidImage(4, {255, 255, 255, 255}, false));
  AddFacingQuad(scene, 0, 0, 0, 10)->Material = textured;
  Render(scene);

  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_FALSE) << "no billboard turned depth writes back on";
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], TargetWidth);
  EXPECT_EQ(viewport[3], TargetHeight);

  GLfloat modelView[16];
  glGetFloatv(GL_TRANSPOSE_MODELVIEW_MATRIX, modelView);
  const Matrix4& view = Renderer->View();
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(modelView[i], view.m[i]) << "element " << i;
  // Aspect 2 reaches the projection: x is scaled half as much as y.
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_NEAR(projection[5] / projection[0], 2.0f, 1e-5f);
}

}  // namespace
}  // namespace rendertest
