// The importer's mapping, one rule per test or table: small glTF and OBJ models
// written by hand, imported, written as a scene file and read back with SceneIO.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "ImportFixtures.h"
#include "timeline/Layer.h"
#include "scene/TextureImage.h"
#include "render/RenderTestSupport.h"
#include "scene/Tracks.h"

namespace importtest {
namespace {

// Absolute and per component: Near checks each of x, y and z against it separately, so the allowed
// region is a small box, not a sphere.
constexpr float Tolerance = 1e-4f;
constexpr double Pi = 3.14159265358979323846;

using rendertest::NameOfCase;

::testing::AssertionResult Near(const Vector4& actual, const Vector4& expected, float tolerance = Tolerance) {
  // Only x, y and z are compared and w is ignored, so points and directions compare alike.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The mean of a mesh's vertices where its transform places them.
Vector4 WorldCentre(const Mesh& mesh) {
  Vector4 sum(0, 0, 0);
  // For the squares used here, whose corners sit symmetrically about their origin, the mean is
  // where the node's transform puts that origin.
  for (int v = 0; v < mesh.Geometry->VertexCount; ++v) sum = sum.Add(WorldVertex(mesh, v));
  return sum.Scale(1.0f / static_cast<float>(mesh.Geometry->VertexCount));
}

// A direction turned by a mesh's transform (its 3 x 3 part).
Vector4 Turned(const Mesh& mesh, const Vector4& d) {
  // Reads the matrix as rows of four: elements 0-2, 4-6 and 8-10 form the 3 x 3 part, applied to d
  // as a column vector. The translation elements (3, 7, 11) are left out, as a direction needs.
  const float* m = mesh.Transform.m;
  return Vector4(m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
                 m[8] * d.x + m[9] * d.y + m[10] * d.z);
}

// The up direction the renderer gives a camera: its tilted up turned square to the view.
Vector4 RendererUp(const Camera& camera) {
  // Back points from the target to the camera. Example, roll 0 looking along +y: back is (0, -1,
  // 0), tilted (0, 0, 1), side (1, 0, 0) and up (0, 0, 1).
  Vector4 back = camera.Position.Subtract(camera.Target);
  back.Normalize();
  // The roll leans the world's up (z) towards x or -x only, never towards y.
  const Vector4 tilted(std::sin(-camera.Roll), 0.0f, std::cos(-camera.Roll));
  Vector4 side = tilted.Cross(back);
  side.Normalize();
  Vector4 up = back.Cross(side);
  up.Normalize();
  return up;
}

Vector4 ViewDirection(const Camera& camera) {
  // Unit vector from Position towards Target. The distance to the target is lost here and checked
  // apart.
  Vector4 d = camera.Target.Subtract(camera.Position);
  d.Normalize();
  return d;
}

// A model of one square at `node` (translation, rotation, scale as glTF gives them).
std::string SquareAt(const ScratchFolder& folder, const nlohmann::json& node) {
  GltfModel model;
  // Copies the caller's node and adds the square's mesh index, so callers give only a name and a
  // placement. Each call writes the same square.gltf, replacing any earlier one in that folder.
  nlohmann::json placed = node;
  placed["mesh"] = model.Square(1.0f);
  model.Node(placed);
  const std::string path = folder.File("square.gltf");
  model.Write(path);
  return path;
}

// ---- axes and scale ------------------------------------------------------------------

struct PlacementCase {
  const char* Name;
  // The glTF node translation, in glTF axes (y up, +z front).
  std::vector<float> Translation;
  // The import scale handed to ImportAndLoad; 1 leaves sizes alone.
  float Scale;
  // Where the square's centre should land, in scene axes, after scaling.
  Vector4 Centre;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, NodeTranslationLandsInSceneAxes) {
  const PlacementCase& c = GetParam();
  ScratchFolder folder;
  // The scale goes in as an import option, not as a node scale, so it must reach both positions
  // and sizes.
  auto scene = ImportAndLoad(SquareAt(folder, {{"name", "Square"}, {"translation", c.Translation}}), nullptr, c.Scale);
  ASSERT_TRUE(scene);
  const Mesh& mesh = *scene->Meshes[0];
  EXPECT_TRUE(Near(WorldCentre(mesh), c.Centre));
  // The square faces glTF's front (+z), which is the scene's -y, and its normals come
  // out of the scaled transform at unit length (the renderer does not renormalise):
  // OpenGL turns them by the inverse transpose, here the transform over scale squared.
  const Vector4 normal = Turned(mesh, mesh.Geometry->Faces[0].Normal[0]).Scale(1.0f / (c.Scale * c.Scale));
  EXPECT_TRUE(Near(normal, Vector4(0.0f, -1.0f, 0.0f))) << "normal";
  // Positions scale, sizes too: the square's side is 2 x scale.
  EXPECT_NEAR(WorldVertex(mesh, 1).Subtract(WorldVertex(mesh, 0)).Length(), 2.0f * c.Scale, 1e-4f * c.Scale);
}

// Each case checks that glTF (x, y, z) times scale lands at (x, -z, y) times scale: (1, 2, 3) at
// scale 10 gives (10, -30, 20).
INSTANTIATE_TEST_SUITE_P(
    ImportTest, Placement,
    ::testing::Values(PlacementCase{"glTF up is the scene's up (z)", {0, 2, 0}, 1.0f, Vector4(0, 0, 2)},
                      PlacementCase{"glTF front (+z) is the scene's -y", {0, 0, 3}, 1.0f, Vector4(0, -3, 0)},
                      PlacementCase{"x stays x", {4, 0, 0}, 1.0f, Vector4(4, 0, 0)},
                      PlacementCase{"scale multiplies positions", {1, 2, 3}, 10.0f, Vector4(10, -30, 20)}),
    NameOfCase());

// ---- meshes: names, instances, triangulation ----------------------------------------

TEST(ImportTest, MeshesKeepTheirNodeNamesOnePerPrimitive) {
  ScratchFolder folder;
  GltfModel model;
  // The square's one primitive is copied below, so both primitives share positions and differ only
  // in material.
  const int mesh = model.Square(1.0f, 0);
  model.Json["materials"] = {{{"name", "Stone"}}, {{"name", "Glass"}}};
  nlohmann::json second = model.Json["meshes"][mesh]["primitives"][0];
  second["material"] = 1;
  // A second primitive of the same mesh. The import names it after the node with a .1 suffix, in
  // primitive order.
  model.Json["meshes"][mesh]["primitives"].push_back(second);
  model.Node({{"name", "Tower"}, {"mesh", mesh}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Meshes.size(), 2u);
  EXPECT_STREQ(scene->Meshes[0]->Name, "Tower");
  EXPECT_STREQ(scene->Meshes[1]->Name, "Tower.1");
  EXPECT_STREQ(scene->Meshes[0]->Material->Name, "Stone");
  EXPECT_STREQ(scene->Meshes[1]->Material->Name, "Glass");
}

TEST(ImportTest, SharedGeometryBecomesInstancesUnlessSizeOrMirroringDiffers) {
  ScratchFolder folder;
  GltfModel model;
  const int mesh = model.Square(1.0f);
  // Four nodes of one mesh: B only moves, Mirrored has a negative scale and Large a uniform scale
  // of 3.
  model.Node({{"name", "A"}, {"mesh", mesh}});
  model.Node({{"name", "B"}, {"mesh", mesh}, {"translation", {5, 0, 0}}});
  model.Node({{"name", "Mirrored"}, {"mesh", mesh}, {"scale", {-1, 1, 1}}});
  model.Node({{"name", "Large"}, {"mesh", mesh}, {"scale", {3, 3, 3}}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  const Mesh* a = FindMesh(*scene, "A");
  const Mesh* b = FindMesh(*scene, "B");
  const Mesh* mirrored = FindMesh(*scene, "Mirrored");
  const Mesh* large = FindMesh(*scene, "Large");
  ASSERT_TRUE(a && b && mirrored && large);
  EXPECT_EQ(a->InstanceOf, -1);
  // A moved copy reuses the first mesh's geometry and records which mesh it copies; its own
  // transform carries the move.
  EXPECT_EQ(b->InstanceOf, a->Id);
  EXPECT_EQ(b->Geometry, a->Geometry);
  EXPECT_TRUE(Near(WorldCentre(*b), Vector4(5, 0, 0)));
  // Its own geometry: the normals are stored three times longer...
  EXPECT_EQ(large->InstanceOf, -1);
  EXPECT_NEAR(large->Geometry->Faces[0].Normal[0].Length(), 3.0f, 1e-4f);
  // ...and the mirrored copy's triangles are turned over, so they still face the front.
  EXPECT_EQ(mirrored->InstanceOf, -1);
  // Each triangle's front comes from its world positions in index order, (p1 - p0) x (p2 - p0). A
  // negative scale reverses that cross product, so the mirrored copy would face +y unless its
  // triangles were turned over.
  for (const Mesh* placed : {a, mirrored}) {
    const Face& face = placed->Geometry->Faces[0];
    const Vector4 p0 = WorldVertex(*placed, face.VertexIndex[0]);
    const Vector4 p1 = WorldVertex(*placed, face.VertexIndex[1]);
    const Vector4 p2 = WorldVertex(*placed, face.VertexIndex[2]);
    Vector4 facing = p1.Subtract(p0).Cross(p2.Subtract(p0));
    facing.Normalize();
    EXPECT_TRUE(Near(facing, Vector4(0, -1, 0))) << placed->Name;
  }
  // Two triangles for each of the four squares: an instance counts as many as its original.
  EXPECT_EQ(scene->PolyCount(), 8);
}

TEST(ImportTest, ObjQuadsAreTriangulatedWithTheirMtlMaterial) {
  ScratchFolder folder;
  // A quad in the z = 0 plane. Its counter-clockwise order makes +z its front, which must land at
  // the scene's -y, as the last check expects.
  WriteText(folder.File("panel.obj"),
            "mtllib panel.mtl\n"
            "o Panel\n"
            "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
            "usemtl Paint\n"
            "f 1 2 3 4\n");
  // Kd gives the diffuse colour and d the opacity.
  WriteText(folder.File("panel.mtl"), "newmtl Paint\nKd 0.2 0.4 0.6\nd 0.5\nillum 0\n");
  auto scene = ImportAndLoad(folder.File("panel.obj"));
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Meshes.size(), 1u);
  EXPECT_STREQ(scene->Meshes[0]->Name, "Panel");
  // The four-corner face is split into two triangles.
  EXPECT_EQ(scene->Meshes[0]->Geometry->FaceCount, 2);
  const Material& paint = *scene->Meshes[0]->Material;
  EXPECT_STREQ(paint.Name, "Paint");
  EXPECT_TRUE(Near(paint.Diffuse, Vector4(0.2f, 0.4f, 0.6f)));
  EXPECT_FLOAT_EQ(paint.Opacity, 0.5f);
  EXPECT_FLOAT_EQ(paint.SelfIllumination, 1.0f);  // illum 0: a colour without lighting
  // OBJ has no normals here: they are made, facing the quad's front.
  EXPECT_TRUE(Near(Turned(*scene->Meshes[0], scene->Meshes[0]->Geometry->Faces[0].Normal[0]), Vector4(0, -1, 0)));
}

// ---- materials ---------------------------------------------------------------------------

struct MaterialCase {
  const char* Name;
  // The glTF material as written, placed at index 0.
  nlohmann::json Source;
  Vector4 Diffuse;
  float Opacity;
  float SelfIllumination;
  // Expected on the mesh's BackfaceCulling, not on the material.
  bool Culling;
};

class Materials : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(Materials, MapOntoTheSceneMaterial) {
  const MaterialCase& c = GetParam();
  ScratchFolder folder;
  GltfModel model;
  // The only material, index 0, which the square's primitive refers to through Square's second
  // argument.
  model.Json["materials"] = {c.Source};
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f, 0)}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  const Mesh& mesh = *scene->Meshes[0];
  ASSERT_NE(mesh.Material, nullptr);
  EXPECT_TRUE(Near(mesh.Material->Diffuse, c.Diffuse));
  EXPECT_FLOAT_EQ(mesh.Material->Opacity, c.Opacity);
  EXPECT_FLOAT_EQ(mesh.Material->SelfIllumination, c.SelfIllumination);
  EXPECT_EQ(mesh.BackfaceCulling, c.Culling);
  // None of these cases has a picture to carry, not even the blended one, because it is lit.
  EXPECT_EQ(mesh.Material->TextureSlot, nullptr);
}

// The extension's presence alone marks a material unlit; its object is empty.
const nlohmann::json Unlit = {{"KHR_materials_unlit", nlohmann::json::object()}};

// MASK without alphaCutoff uses glTF's default of 0.5, so alpha 0.3 hides the surface (opacity 0),
// while a cutoff of 0.2 makes it opaque. Under the default OPAQUE mode, alpha 0.5 is ignored.
INSTANTIATE_TEST_SUITE_P(
    ImportTest, Materials,
    ::testing::Values(
        MaterialCase{"base colour factor",
                     {{"pbrMetallicRoughness", {{"baseColorFactor", {0.2, 0.4, 0.6, 1.0}}}}},
                     Vector4(0.2f, 0.4f, 0.6f), 1.0f, 0.0f, true},
        MaterialCase{"an opaque material ignores its alpha",
                     {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.5}}}}},
                     Vector4(1, 1, 1), 1.0f, 0.0f, true},
        MaterialCase{"blend takes the alpha factor as opacity",
                     {{"alphaMode", "BLEND"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 0.25}}}}},
                     Vector4(1, 0, 0), 0.25f, 0.0f, true},
        MaterialCase{"mask below its cutoff hides the surface",
                     {{"alphaMode", "MASK"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.3}}}}},
                     Vector4(1, 1, 1), 0.0f, 0.0f, true},
        MaterialCase{"mask above its cutoff is opaque",
                     {{"alphaMode", "MASK"},
                      {"alphaCutoff", 0.2},
                      {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.3}}}}},
                     Vector4(1, 1, 1), 1.0f, 0.0f, true},
        MaterialCase{"unlit becomes self-illumination 1", {{"extensions", Unlit}}, Vector4(1, 1, 1), 1.0f, 1.0f, true},
        MaterialCase{"double-sided turns culling off", {{"doubleSided", true}}, Vector4(1, 1, 1), 1.0f, 0.0f,
                     false}),
    NameOfCase());

TEST(ImportTest, AnUnlitBlendedColourTravelsInAOneTexelPicture) {
  // The renderer draws self-illuminated surfaces with full alpha, so the opacity
  // of an unlit surface without a picture is carried by a picture of its own.
  ScratchFolder folder;
  GltfModel model;
  model.Json["materials"] = {{{"alphaMode", "BLEND"},
                              {"extensions", Unlit},
                              {"pbrMetallicRoughness", {{"baseColorFactor", {0.0, 1.0, 0.0, 0.5}}}}}};
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f, 0)}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  const Material& material = *scene->Materials[0];
  // The picture is made for the material even though the glTF material names none.
  ASSERT_TRUE(material.TextureSlot && material.TextureSlot->Image);
  const TextureImage& image = *material.TextureSlot->Image;
  EXPECT_EQ(image.Width, 1);
  EXPECT_TRUE(image.Alpha);
  // Green at alpha 0.5: 0.5 x 255 = 127.5, which rounds to 128, and full green 1.0 gives 255.
  EXPECT_EQ(image.Pixels, (std::vector<uint8_t>{0, 255, 0, 128}));
}

// ---- pictures ----------------------------------------------------------------------------

struct PictureCase {
  const char* Name;
  std::vector<uint8_t> Texels;  // 2 x 2, rows from the top
  nlohmann::json Source;        // the material without its picture
  // The texels after import, in the same order.
  std::vector<uint8_t> Expected;
  // Whether the imported picture is flagged as carrying alpha.
  bool AlphaFlag;
};

class Pictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, CarryTheBaseColourAndTheAlphaTheModeAsksFor) {
  const PictureCase& c = GetParam();
  ScratchFolder folder;
  GltfModel model;
  nlohmann::json material = c.Source;
  // Picture returns the index that a texture reference needs. The copy of Source gains that
  // reference, so each case gives only its mode and factor.
  material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", model.Picture(2, 2, c.Texels)}};
  model.Json["materials"] = {material};
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f, 0)}});
  auto scene = ImportAndLoad(folder, model);
  ASSERT_TRUE(scene);
  const Material& out = *scene->Materials[0];
  ASSERT_TRUE(out.TextureSlot && out.TextureSlot->Image);
  const TextureImage& image = *out.TextureSlot->Image;
  EXPECT_EQ(image.Width, 2);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.Pixels, c.Expected);  // first row first, as the picture is stored
  EXPECT_EQ(image.Alpha, c.AlphaFlag);
}

// Every texel is opaque, so these cases show whether the factor and the flag apply, not what
// happens to alpha.
const std::vector<uint8_t> Quadrants = {200, 0, 0, 255, 0, 200, 0, 255,  // top: red, green
                                        0, 0, 200, 255, 200, 200, 200, 255};  // bottom: blue, grey

// Factor (0.5, 1, 0.5): red 200 x 0.5 = 100 and green stays 200, so grey 200 becomes (100, 200,
// 100). MASK with the default cutoff of 0.5 (127.5 of 255) turns alpha 100 and 0 into 0, and 200
// and 255 into 255.
INSTANTIATE_TEST_SUITE_P(
    ImportTest, Pictures,
    ::testing::Values(
        PictureCase{"a plain picture stays as it is", Quadrants, nlohmann::json::object(), Quadrants, false},
        PictureCase{"the factor multiplies the picture",
                    Quadrants,
                    {{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 1.0, 0.5, 1.0}}}}},
                    {100, 0, 0, 255, 0, 200, 0, 255, 0, 0, 100, 255, 100, 200, 100, 255},
                    false},
        PictureCase{"an opaque material drops the picture's alpha",
                    {10, 20, 30, 128, 10, 20, 30, 0, 10, 20, 30, 255, 10, 20, 30, 64},
                    nlohmann::json::object(),
                    {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255},
                    false},
        PictureCase{"blend keeps the picture's alpha",
                    {10, 20, 30, 128, 10, 20, 30, 0, 10, 20, 30, 255, 10, 20, 30, 64},
                    {{"alphaMode", "BLEND"}},
                    {10, 20, 30, 128, 10, 20, 30, 0, 10, 20, 30, 255, 10, 20, 30, 64},
                    true},
        PictureCase{"blend flags even an opaque picture", Quadrants, {{"alphaMode", "BLEND"}}, Quadrants, true},
        PictureCase{"mask cuts the picture's alpha at the cutoff",
                    {10, 20, 30, 100, 10, 20, 30, 200, 10, 20, 30, 255, 10, 20, 30, 0},
                    {{"alphaMode", "MASK"}},
                    {10, 20, 30, 0, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 0},
                    true}),
    NameOfCase());

TEST(ImportTest, PicturesBesideTheModelAreReadAndAMissingOneIsLeftOutWithAWarning) {
  ScratchFolder folder;
  // PngBytes takes texels row by row. The first texel's alpha is 128; the others are 255.
  const std::vector<uint8_t> png = PngBytes(2, 2, {10, 20, 30, 128, 10, 20, 30, 255, 10, 20, 30, 255, 1, 2, 3, 255});
  // A space in the file name: the OBJ reads it from the rest of the map_Kd line, and the glTF
  // below percent-encodes it as %20.
  WriteText(folder.File("wall paint.png"), std::string(png.begin(), png.end()));
  // OBJ: map_Kd beside the model, and a picture with alpha below 255 sets the alpha flag.
  WriteText(folder.File("wall.obj"),
            "mtllib wall.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
            "usemtl Wall\nf 1/1 2/2 3/3\nusemtl Bare\nf 3/3 2/2 1/1\n");
  // Wall's picture exists beside the model but Bare's gone.png does not. Bare must still import,
  // without a picture and with a warning, rather than failing the whole model.
  WriteText(folder.File("wall.mtl"), "newmtl Wall\nKd 1 1 1\nmap_Kd wall paint.png\nnewmtl Bare\nKd 1 1 1\nmap_Kd gone.png\n");
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder.File("wall.obj"), &warnings);
  ASSERT_TRUE(scene);
  const Material* wall = nullptr;
  const Material* bare = nullptr;
  // Materials are found by name, since the test does not fix their order in the scene.
  for (const auto& material : scene->Materials) {
    if (std::string(material->Name) == "Wall") wall = material.get();
    if (std::string(material->Name) == "Bare") bare = material.get();
  }
  ASSERT_TRUE(wall && bare);
  ASSERT_TRUE(wall->TextureSlot && wall->TextureSlot->Image);
  // OBJ has no alpha mode, so the flag comes from the picture: one texel below 255 sets it.
  EXPECT_TRUE(wall->TextureSlot->Image->Alpha);
  EXPECT_EQ(wall->TextureSlot->Image->Pixels[3], 128);
  EXPECT_EQ(bare->TextureSlot, nullptr);
  EXPECT_NE(WarningWith(warnings, "material \"Bare\": picture \"gone.png\" left out: cannot open it"), "")
      << ::testing::PrintToString(warnings);
  // glTF: a picture file named by a URI.
  GltfModel model;
  // The URI is percent-encoded, and %20 has to be decoded to the space to find the same file.
  model.Json["images"] = {{{"uri", "wall%20paint.png"}}};
  model.Json["textures"] = {{{"source", 0}}};
  // BLEND keeps the picture's alpha on the glTF path, so its texels can compare equal to the OBJ
  // import's, alpha 128 included.
  model.Json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}, {"alphaMode", "BLEND"}}};
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f, 0)}});
  // Written into the same folder, beside the picture its URI names.
  auto gltf = ImportAndLoad(folder, model);
  ASSERT_TRUE(gltf);
  ASSERT_TRUE(gltf->Materials[0]->TextureSlot);
  EXPECT_EQ(gltf->Materials[0]->TextureSlot->Image->Pixels, wall->TextureSlot->Image->Pixels);
}

// ---- cameras -------------------------------------------------------------------------------

// A quaternion (x, y, z, w) turning `degrees` about the unit axis (x, y, z).
std::vector<double> Turn(double x, double y, double z, double degrees) {
  // Half the angle, in radians. For 90 degrees this gives 0.785, so the quaternion is (0.707 x,
  // 0.707 y, 0.707 z, 0.707).
  const double half = degrees * Pi / 360.0;
  return {x * std::sin(half), y * std::sin(half), z * std::sin(half), std::cos(half)};
}

struct CameraCase {
  const char* Name;
  std::vector<double> Rotation;  // of the camera's node
  Vector4 View;                  // where it looks, in scene axes
  Vector4 Up;                    // its up, in scene axes
  // False when the renderer's up cannot show the node's roll; only the warning is then checked.
  bool Expressible;
};

class Cameras : public ::testing::TestWithParam<CameraCase> {};

TEST_P(Cameras, StandWhereTheSourceCameraStandsAndLookTheSameWay) {
  const CameraCase& c = GetParam();
  ScratchFolder folder;
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  // A vertical angle of 0.5 radians, made for a 3:1 picture.
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.5}, {"aspectRatio", 3.0}, {"znear", 0.1}}}}};
  // glTF (0, 0, 5) is the scene's (0, -5, 0). A glTF camera looks along its local -z, so an
  // unturned one looks towards the square along the scene's +y.
  model.Node({{"name", "Eye"}, {"camera", 0}, {"translation", {0, 0, 5}}, {"rotation", c.Rotation}});
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder, model, &warnings);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Cameras.size(), 1u);  // no framing camera beside the model's own
  const Camera& camera = *scene->Cameras[0];
  EXPECT_STREQ(camera.Name, "Eye");
  EXPECT_TRUE(Near(camera.Position, Vector4(0, -5, 0)));
  EXPECT_TRUE(Near(ViewDirection(camera), c.View, 1e-3f));
  // The target must lie a real distance ahead; one nearly on the camera would leave the view
  // direction to rounding.
  EXPECT_GT(camera.Target.Subtract(camera.Position).Length(), 0.9f);
  // Made for a 3:1 picture and shown in a 2:1 one: the horizontal angle stays.
  EXPECT_NEAR(camera.Fov, 2.0 * std::atan(std::tan(0.25) * 3.0 / 2.0) * 180.0 / Pi, 1e-3);
  // Searched for in every case, so that an expressible roll is also checked to give no warning.
  const std::string rollWarning = WarningWith(warnings, "camera \"Eye\" is rolled in a way");
  if (c.Expressible) {
    EXPECT_TRUE(Near(RendererUp(camera), c.Up, 2e-3f));
    EXPECT_EQ(rollWarning, "");
  } else {
    EXPECT_NE(rollWarning, "") << ::testing::PrintToString(warnings);
  }
}

// A turn about glTF z rolls the camera about its view: 30 degrees moves glTF up (0, 1, 0) to
// (-0.5, 0.866, 0), the scene's (-0.5, 0, 0.866). Turning -30 about x tips the view from glTF -z
// down to (0, -0.5, -0.866), the scene's (0, 0.866, -0.5).
INSTANTIATE_TEST_SUITE_P(
    ImportTest, Cameras,
    ::testing::Values(
        CameraCase{"level", Turn(0, 0, 1, 0), Vector4(0, 1, 0), Vector4(0, 0, 1), true},
        CameraCase{"rolled 30 degrees", Turn(0, 0, 1, 30), Vector4(0, 1, 0), Vector4(-0.5f, 0, 0.8660254f), true},
        CameraCase{"rolled -120 degrees", Turn(0, 0, 1, -120), Vector4(0, 1, 0),
                   Vector4(0.8660254f, 0, -0.5f), true},
        CameraCase{"upside down", Turn(0, 0, 1, 180), Vector4(0, 1, 0), Vector4(0, 0, -1), true},
        CameraCase{"looking down 30 degrees", Turn(1, 0, 0, -30), Vector4(0, 0.8660254f, -0.5f),
                   Vector4(0, 0.5f, 0.8660254f), true},
        CameraCase{"turned to look along -x", Turn(0, 1, 0, 90), Vector4(-1, 0, 0), Vector4(0, 0, 1), true},
        // Looking along x, the renderer's up only tilts towards x: a roll it cannot make.
        CameraCase{"looking along -x and rolled",
                   {0.1830127, 0.6830127, 0.1830127, 0.6830127},  // 90 degrees about y, then 30 about the view
                   Vector4(-1, 0, 0), Vector4(0, 0, 1), false}),
    NameOfCase());

TEST(ImportTest, CameraNamesStayUniqueAndOrthographicCamerasWarn) {
  ScratchFolder folder;
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  // Camera 0 states no aspect ratio. Camera 1 is orthographic, with a half-height (ymag) of 2.
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}},
                           {{"type", "orthographic"},
                            {"orthographic", {{"xmag", 2.0}, {"ymag", 2.0}, {"znear", 0.1}, {"zfar", 100.0}}}}};
  model.Node({{"name", "Shot"}, {"camera", 0}, {"translation", {0, 0, 4}}});
  // A second node of the same name, which the import renames; the checks below expect Shot.2.
  model.Node({{"name", "Shot"}, {"camera", 1}, {"translation", {0, 0, 4}}});
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder, model, &warnings);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Cameras.size(), 2u);
  EXPECT_STREQ(scene->Cameras[0]->Name, "Shot");
  EXPECT_STREQ(scene->Cameras[1]->Name, "Shot.2");
  EXPECT_NEAR(scene->Cameras[0]->Fov, 0.8 * 180.0 / Pi, 1e-3);  // no aspect ratio given
  // Half the height (2) at the model's distance (4): about 53 degrees.
  EXPECT_NEAR(scene->Cameras[1]->Fov, 2.0 * std::atan(2.0 / 4.0) * 180.0 / Pi, 0.1);
  EXPECT_NE(WarningWith(warnings, "\"Shot.2\""), "");
  EXPECT_NE(WarningWith(warnings, "camera \"Shot.2\" is orthographic"), "") << ::testing::PrintToString(warnings);
}

// A scene file's camera has only a vertical angle, baked for the picture it is shown in.
struct LensCase {
  const char* Name;
  nlohmann::json Perspective;  // the glTF camera's
  double ShownAspect;          // ImportOptions::Aspect
  double Fov;                  // the vertical degrees it gets
  const char* Warning;         // the one warning it gets, or "" for none
};

double Degrees(double radians) { return radians * 180.0 / Pi; }
// The vertical angle that shows the horizontal angle of a shot with vertical angle `yfov` at `from` in a picture of `to`.
double SameWidth(double yfov, double from, double to) { return Degrees(2.0 * std::atan(std::tan(yfov / 2) * from / to)); }

class Lenses : public ::testing::TestWithParam<LensCase> {};

TEST_P(Lenses, KeepTheWidthOfALandscapeShotAndTheHeightOfAPortraitOne) {
  const LensCase& c = GetParam();
  ScratchFolder folder;
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  // The lens under test is the only camera, on a node 5 units in front of the square.
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", c.Perspective}}};
  model.Node({{"name", "Eye"}, {"camera", 0}, {"translation", {0, 0, 5}}});
  model.Write(folder.File("model.gltf"));
  ImportOptions options;
  // The shape of the shown picture, width over height; the other tests leave it at its default.
  options.Aspect = c.ShownAspect;
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder.File("model.gltf"), options, &warnings);
  ASSERT_TRUE(scene);
  EXPECT_NEAR(scene->Cameras[0]->Fov, c.Fov, 1e-3);
  // Every aspect warning contains "made for a", so this finds the one warning each case expects,
  // or nothing.
  const std::string warning = WarningWith(warnings, "made for a");
  EXPECT_EQ(warning, c.Warning) << ::testing::PrintToString(warnings);
}

// Landscape sources keep their horizontal angle: 0.6 radians at 4:3 shown at 2:1 becomes 2
// atan(tan 0.3 x 4/3 / 2) = 0.407 radians, 23.3 degrees instead of 34.4. Shown at 1:2 it grows to
// about 79 degrees. The 3:4 portrait keeps 0.6, and a matching or unstated aspect gives no
// warning.
INSTANTIATE_TEST_SUITE_P(
    ImportTest, Lenses,
    ::testing::Values(
        LensCase{"a 4:3 shot shown at 2:1", {{"yfov", 0.6}, {"aspectRatio", 4.0 / 3.0}}, 2.0,
                 SameWidth(0.6, 4.0 / 3.0, 2.0),
                 "camera \"Eye\" was made for a 4:3 picture and is shown in a 2:1 one: it keeps its horizontal angle"},
        LensCase{"a 2:1 shot shown at 2:1", {{"yfov", 0.6}, {"aspectRatio", 2.0}}, 2.0, Degrees(0.6), ""},
        LensCase{"a shot of no stated aspect", {{"yfov", 0.6}}, 2.0, Degrees(0.6), ""},
        LensCase{"a portrait shot", {{"yfov", 0.6}, {"aspectRatio", 0.75}}, 2.0, Degrees(0.6),
                 "camera \"Eye\" was made for a 3:4 picture and is shown in a 2:1 one: it keeps its vertical angle"},
        LensCase{"a wide screen shot shown at 16:9", {{"yfov", 0.6}, {"aspectRatio", 16.0 / 9.0}}, 16.0 / 9.0,
                 Degrees(0.6), ""},
        LensCase{"a cinema shot shown at 2:1", {{"yfov", 0.4}, {"aspectRatio", 2.39}}, 2.0, SameWidth(0.4, 2.39, 2.0),
                 "camera \"Eye\" was made for a 2.39:1 picture and is shown in a 2:1 one: it keeps its horizontal angle"},
        LensCase{"a 4:3 shot shown upright", {{"yfov", 0.6}, {"aspectRatio", 4.0 / 3.0}}, 0.5,
                 SameWidth(0.6, 4.0 / 3.0, 0.5),
                 "camera \"Eye\" was made for a 4:3 picture and is shown in a 1:2 one: it keeps its horizontal angle"}),
    NameOfCase());

TEST(ImportTest, CamerasMadeForOnePictureShapeShareOneWarning) {
  ScratchFolder folder;
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  const nlohmann::json lens = {{"type", "perspective"}, {"perspective", {{"yfov", 0.6}, {"aspectRatio", 1.5}}}};
  model.Json["cameras"] = {lens, lens, lens};
  // Cameras 0 and 1 are made for 1.5 (3:2). Camera 2 is made for 2.0, the shown shape, so it needs
  // no warning.
  model.Json["cameras"][2]["perspective"]["aspectRatio"] = 2.0;
  model.Node({{"name", "Near"}, {"camera", 0}, {"translation", {0, 0, 4}}});
  model.Node({{"name", "Far"}, {"camera", 1}, {"translation", {0, 0, 9}}});
  model.Node({{"name", "Wide"}, {"camera", 2}, {"translation", {0, 0, 9}}});
  std::vector<std::string> warnings;
  ASSERT_TRUE(ImportAndLoad(folder, model, &warnings));
  // The whole list is compared: the two 3:2 cameras must share one warning, and nothing else may
  // be warned about.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "cameras \"Near\" and \"Far\" were made for a 3:2 picture and are shown in a 2:1 one: "
                          "they keep their horizontal angle"}));
}

TEST(ImportTest, ACameraSeenThroughFromTwoNodesWarns) {
  ScratchFolder folder;
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  model.Json["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}}}}};
  // One camera is referenced by two nodes at different distances.
  model.Node({{"name", "Near"}, {"camera", 0}, {"translation", {0, 0, 4}}});
  model.Node({{"name", "Far"}, {"camera", 0}, {"translation", {0, 0, 9}}});
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder, model, &warnings);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Cameras.size(), 1u);  // the reader makes one camera of it
  const std::string kept = scene->Cameras[0]->Name;
  // Which node is kept is left to the reader, so either name passes, but the warning must name the
  // one kept.
  EXPECT_TRUE(kept == "Near" || kept == "Far") << kept;
  EXPECT_NE(WarningWith(warnings, "camera 0 of the model is used by 2 nodes; the reader keeps one of them, \"" + kept),
            "")
      << ::testing::PrintToString(warnings);
}

// Where a world point appears for a camera: (right, up) over depth, and the depth.
struct ViewPoint {
  float Right = 0, Up = 0, Depth = 0;
};
// Projects onto the renderer's right (forward x up) and up, then divides by depth, giving the
// tangents of the angles off the view axis. Only points in front of the camera, with a depth above
// 0, give meaningful values.
ViewPoint Seen(const Camera& camera, const Vector4& point) {
  const Vector4 forward = ViewDirection(camera);
  const Vector4 up = RendererUp(camera);
  Vector4 right = forward.Cross(up);
  right.Normalize();
  const Vector4 d = point.Subtract(camera.Position);
  const float depth = d.x * forward.x + d.y * forward.y + d.z * forward.z;
  return {(d.x * right.x + d.y * right.y + d.z * right.z) / depth, (d.x * up.x + d.y * up.y + d.z * up.z) / depth,
          depth};
}

// How a camera shows a scene's bounding box (the box of every vertex where its mesh
// stands), as fractions of a picture of `aspect`: the share of its width and of its
// height the box covers, and where the box's middle lies (-1 to 1 across the picture).
struct Framed {
  double Width = 0, Height = 0, MiddleX = 0, MiddleY = 0;
  float NearestDepth = 1e30f;  // of any vertex
};
Framed FrameOf(const Scene& scene, const Camera& camera, double aspect) {
  // Two passes: the first builds the world box of every vertex and finds the nearest vertex depth;
  // the second projects the box's eight corners, because framing is judged on the box, not on the
  // vertices.
  Vector4 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
  Framed framed;
  for (const auto& placed : scene.Meshes) {
    for (int v = 0; v < placed->Geometry->VertexCount; ++v) {
      const Vector4 p = WorldVertex(*placed, v);
      low = Vector4(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector4(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
      framed.NearestDepth = std::min(framed.NearestDepth, Seen(camera, p).Depth);
    }
  }
  // Tangents of the half angles, so that a corner at plus or minus 1 after dividing lies on the
  // picture's edge. The horizontal one follows from the vertical Fov and the shown aspect.
  const double halfHeight = std::tan(camera.Fov * 0.5 * Pi / 180.0), halfWidth = halfHeight * aspect;
  double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
  // Bit 0 of corner picks x, bit 1 picks y and bit 2 picks z from low or high, covering all eight
  // corners.
  for (int corner = 0; corner < 8; ++corner) {
    const ViewPoint seen = Seen(camera, Vector4((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                                (corner & 4) ? high.z : low.z));
    left = std::min<double>(left, seen.Right / halfWidth), right = std::max<double>(right, seen.Right / halfWidth);
    bottom = std::min<double>(bottom, seen.Up / halfHeight), top = std::max<double>(top, seen.Up / halfHeight);
  }
  // The picture spans -1 to 1, so halving the spread gives the share: corners from -0.45 to 0.45
  // cover 0.9, with the middle at 0.
  framed.Width = (right - left) / 2.0;
  framed.Height = (top - bottom) / 2.0;
  framed.MiddleX = (left + right) / 2.0;
  framed.MiddleY = (bottom + top) / 2.0;
  return framed;
}

// "Frame all": the box fills 90 % of the side that limits it, and stands in the middle.
// A thousandth is half a pixel across the 512 rows of a render target.
::testing::AssertionResult FramedAll(const Framed& framed) {
  constexpr double Fill = 0.9, Tolerance = 1e-3;
  // Only the larger share must reach 0.9; the other side may show less, as with a tall model in a
  // wide picture.
  const double limiting = std::max(framed.Width, framed.Height);
  if (std::fabs(limiting - Fill) <= Tolerance && std::fabs(framed.MiddleX) <= Tolerance &&
      std::fabs(framed.MiddleY) <= Tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the box covers " << framed.Width << " of the width and " << framed.Height
                                       << " of the height, its middle at (" << framed.MiddleX << ", "
                                       << framed.MiddleY << ")";
}

struct FramingCase {
  const char* Name;
  float Half;  // of the square
  // Where Left stands, in glTF axes; Right stands three half-sizes further along x.
  std::vector<float> Translation;
  double ShownAspect;
  bool FillsThePicture;  // false: too small to be framed closer than the nearest distance drawn
  // Whether a warning that mentions --scale is expected.
  bool SizeWarning;
};

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, AModelWithoutCameraGetsOneThatShowsAllOfIt) {
  const FramingCase& c = GetParam();
  ScratchFolder folder;
  GltfModel model;
  const int mesh = model.Square(c.Half);
  model.Node({{"name", "Left"}, {"mesh", mesh}, {"translation", c.Translation}});
  std::vector<float> beside = c.Translation;
  // Right's centre is three half-sizes from Left's, so before its turn there is a gap of one
  // half-size between them.
  beside[0] += 3.0f * c.Half;
  // The 60-degree turn about glTF y gives the box depth (0.866 half-sizes each way), so its
  // corners lie at different distances from the camera.
  model.Node({{"name", "Right"}, {"mesh", mesh}, {"translation", beside}, {"rotation", Turn(0, 1, 0, 60)}});
  model.Write(folder.File("model.gltf"));
  ImportOptions options;
  options.Aspect = c.ShownAspect;
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder.File("model.gltf"), options, &warnings);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Cameras.size(), 1u);
  const Camera& camera = *scene->Cameras[0];
  // The one camera is the framing camera the importer adds when a model has none.
  EXPECT_STREQ(camera.Name, FramingCameraName);
  // Framing sets only where the camera stands and looks: its angle stays at 45 degrees and its
  // roll at 0.
  EXPECT_NEAR(camera.Fov, 45.0, 1e-6);
  EXPECT_EQ(camera.Roll, 0.0f);
  const Framed framed = FrameOf(*scene, camera, c.ShownAspect);
  EXPECT_GT(framed.NearestDepth, 1.0f) << "beyond the near plane";
  if (c.FillsThePicture) {
    EXPECT_TRUE(FramedAll(framed));
  } else {
    EXPECT_LT(std::max(framed.Width, framed.Height), 0.9);
  }
  EXPECT_EQ(WarningWith(warnings, "--scale") != "", c.SizeWarning) << ::testing::PrintToString(warnings);
}

// Both extreme sizes draw the --scale warning. The half-size of 0.02 cannot fill the picture,
// while 4000 is framed fully and is still warned about.
INSTANTIATE_TEST_SUITE_P(
    ImportTest, Framing,
    ::testing::Values(FramingCase{"a model away from the origin", 2.0f, {10, 5, -3}, 2.0, true, false},
                      FramingCase{"shown in an upright picture", 2.0f, {10, 5, -3}, 0.5, true, false},
                      FramingCase{"shown in a square picture", 2.0f, {0, 0, 0}, 1.0, true, false},
                      FramingCase{"a tiny model is seen beyond the near plane", 0.02f, {0, 0, 0}, 2.0, false, true},
                      FramingCase{"a huge model", 4000.0f, {0, 0, 0}, 2.0, true, true}),
    NameOfCase());

// The editor's shot as OBJ has no camera: the one made for it frames its bounding box
// (the 30-unit ground and what stands on it) from the front and a little above.
TEST(ImportTest, TheEditorShotAsObjIsFramedWhole) {
  std::vector<std::string> warnings;
  // SHOT_FIXTURES names the folder that holds the editor's shot.
  auto scene = ImportAndLoad(std::string(SHOT_FIXTURES) + "/shot.obj", &warnings);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Cameras.size(), 1u);
  const Camera& camera = *scene->Cameras[0];
  // Judged for a 2:1 picture, the shape the earlier camera tests show by default.
  EXPECT_TRUE(FramedAll(FrameOf(*scene, camera, 2.0)));
  const Vector4 view = ViewDirection(camera);
  // With x at 0 the view is square to the ground's front. A y above 0.9 and a z below -0.2
  // together mean a downward tilt between about 11.5 and 25.8 degrees.
  EXPECT_NEAR(view.x, 0.0f, 1e-4f);
  EXPECT_GT(view.y, 0.9f) << "looks at the front, along +y";
  EXPECT_LT(view.z, -0.2f) << "from a little above";
}

// ---- lights --------------------------------------------------------------------------------

TEST(ImportTest, PointLightsBecomeOmnilightsAndOtherKindsWarn) {
  ScratchFolder folder;
  GltfModel model;
  model.Node({{"name", "Square"}, {"mesh", model.Square(1.0f)}});
  model.Json["extensionsUsed"] = {"KHR_lights_punctual"};
  // Two point lights of one colour, at intensity 2 and 0.5, and a spot light.
  model.Json["extensions"]["KHR_lights_punctual"]["lights"] = {
      {{"type", "point"}, {"color", {1.0, 0.5, 0.25}}, {"intensity", 2.0}},
      {{"type", "point"}, {"color", {1.0, 0.5, 0.25}}, {"intensity", 0.5}},
      {{"type", "spot"}, {"color", {0.0, 1.0, 0.0}}, {"spot", nlohmann::json::object()}}};
  // Builds the node extension that attaches light `index` to a node.
  auto light = [](int index) { return nlohmann::json{{"KHR_lights_punctual", {{"light", index}}}}; };
  model.Node({{"name", "Bright"}, {"translation", {1, 2, 3}}, {"extensions", light(0)}});
  model.Node({{"name", "Dim"}, {"extensions", light(1)}});
  model.Node({{"name", "Spot"}, {"translation", {0, 4, 0}}, {"extensions", light(2)}});
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder, model, &warnings);
  ASSERT_TRUE(scene);
  // The spot light is kept as an omnilight at its node's position; omnilights keep the order of
  // the nodes.
  ASSERT_EQ(scene->Omnilights.size(), 3u);
  EXPECT_STREQ(scene->Omnilights[0]->Name, "Bright");
  // glTF (1, 2, 3) becomes the scene's (1, -3, 2).
  EXPECT_TRUE(Near(scene->Omnilights[0]->Position, Vector4(1, -3, 2)));
  EXPECT_TRUE(Near(scene->Omnilights[0]->Color, Vector4(1.0f, 1.0f, 0.5f)));  // colour x intensity, clamped
  // 0.5 x (1, 0.5, 0.25), with no clamping needed.
  EXPECT_TRUE(Near(scene->Omnilights[1]->Color, Vector4(0.5f, 0.25f, 0.125f)));
  EXPECT_STREQ(scene->Omnilights[2]->Name, "Spot");
  EXPECT_TRUE(Near(scene->Omnilights[2]->Position, Vector4(0, 0, 4)));
  EXPECT_NE(WarningWith(warnings, "light \"Spot\" is a spot light"), "") << ::testing::PrintToString(warnings);
  // Only unsupported kinds warn: nothing names Bright.
  EXPECT_EQ(WarningWith(warnings, "\"Bright\""), "");
}

// ---- animation -----------------------------------------------------------------------------

// A model whose node "Mover" (a square, with a child "Rider" 2 units above it) is
// animated by `path` keys at `times` seconds.
std::string AnimatedModel(const ScratchFolder& folder, const char* path, const std::vector<float>& times,
                          const std::vector<float>& values, const char* type) {
  GltfModel model;
  const int mesh = model.Square(1.0f);
  // Node indices follow call order, so Rider is 0, Mover 1 and Still 2; the channels below address
  // them by number.
  const int rider = model.Node({{"name", "Rider"}, {"mesh", mesh}, {"translation", {0, 2, 0}}}, false);
  model.Node({{"name", "Mover"}, {"mesh", mesh}, {"children", {rider}}});
  model.Node({{"name", "Still"}, {"mesh", mesh}, {"translation", {10, 0, 0}}});
  // Two animations: Move, the one under test on Mover (node 1), and Idle, which slides Still (node
  // 2) by 1 along x over a second. Still must never move, so Idle has to be left out.
  model.Json["animations"] = {
      {{"name", "Move"},
       {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", path}}}}}},
       {"samplers", {{{"input", model.Floats(times, "SCALAR")}, {"output", model.Floats(values, type)}}}}},
      {{"name", "Idle"},
       {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}}}},
       {"samplers", {{{"input", model.Floats({0, 1}, "SCALAR")}, {"output", model.Floats({0, 0, 0, 1, 0, 0}, "VEC3")}}}}}};
  const std::string file = folder.File("animated.gltf");
  model.Write(file);
  return file;
}

TEST(ImportTest, NodeAnimationPlaysInRealTimeOnALayerAtSpeedOne) {
  ScratchFolder folder;
  std::vector<std::string> warnings;
  // A translation from the origin to glTF (0, 4, 0), the scene's (0, 0, 4), over two seconds.
  auto scene = ImportAndLoad(AnimatedModel(folder, "translation", {0, 2}, {0, 0, 0, 0, 4, 0}, "VEC3"), &warnings);
  ASSERT_TRUE(scene);
  const Keyframer& timing = scene->Keyframer;
  EXPECT_EQ(timing.FPS, 1);
  EXPECT_EQ(timing.TicksPerFrame, 1);
  EXPECT_EQ(timing.StartFrame, 0);
  EXPECT_EQ(timing.EndFrame, 2000);  // the animation's end, in milliseconds
  // A layer from 10 s at speed 1: one second into it is one second into the animation.
  const Layer layer(10000, 20000, "MODEL", "Camera01", 1.0f, 0, 1, false, 0, false, 0, false);
  const Mesh* mover = FindMesh(*scene, "Mover");
  const Mesh* rider = FindMesh(*scene, "Rider");
  const Mesh* still = FindMesh(*scene, "Still");
  ASSERT_TRUE(mover && rider && still);
  struct Moment {
    int32_t Timeline;
    float Height;
  };
  // Linear between the two keys: 500 ms into the layer is a quarter of the 2-second move, height
  // 1, and 2000 ms in is the last key, height 4.
  for (const Moment& m : {Moment{10000, 0.0f}, Moment{10500, 1.0f}, Moment{11000, 2.0f}, Moment{12000, 4.0f}}) {
    // The layer maps timeline milliseconds to animation time, so 10500 becomes 500.
    scene->SetTime(layer.AnimationTime(m.Timeline, timing), false);
    EXPECT_TRUE(Near(WorldCentre(*mover), Vector4(0, 0, m.Height))) << m.Timeline;
    EXPECT_TRUE(Near(WorldCentre(*rider), Vector4(0, 0, m.Height + 2.0f))) << "the child moves with it";
    EXPECT_TRUE(Near(WorldCentre(*still), Vector4(10, 0, 0)));
  }
  // A straight move needs no more than its two ends; what does not move needs one key.
  for (const auto& track : scene->Keyframer.Tracks) {
    const auto* meshTrack = dynamic_cast<const MeshTrack*>(track.get());
    if (meshTrack == nullptr) continue;
    const bool moves = meshTrack->ObjectId != still->Id;
    EXPECT_EQ(meshTrack->Transforms.Keys().size(), moves ? 2u : 1u);
    // Nothing is hidden or shown, so each mesh has one visibility key.
    EXPECT_EQ(meshTrack->Visibility.Keys().size(), 1u);
  }
  EXPECT_NE(WarningWith(warnings, "\"Idle\" left out"), "") << ::testing::PrintToString(warnings);
}

TEST(ImportTest, TurningNodesStayRigidBetweenKeys) {
  ScratchFolder folder;
  const std::vector<double> quarter = Turn(0, 1, 0, 90);
  // The quaternion (0, sin 45, 0, cos 45) is a quarter turn about glTF y, reached after one
  // second.
  auto scene = ImportAndLoad(AnimatedModel(folder, "rotation", {0, 1},
                                           {0, 0, 0, 1, 0, static_cast<float>(quarter[1]), 0,
                                            static_cast<float>(quarter[3])},
                                           "VEC4"));
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->Keyframer.EndFrame, 1000);
  const Mesh* mover = FindMesh(*scene, "Mover");
  ASSERT_TRUE(mover);
  // The corner (1, 1, 0) turns about glTF's y (the scene's z) by 45 degrees at 500 ms
  // and by 90 at the end; in between samples it stays on its circle.
  for (int32_t tick : {0, 500, 517, 1000}) {
    scene->SetTime(tick, false);
    const double angle = tick / 1000.0 * Pi / 2.0;
    const Vector4 corner = WorldVertex(*mover, 2);  // glTF (1, 1, 0)
    EXPECT_TRUE(Near(corner, Vector4(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 1.0f),
                     2e-3f))
        << tick;
  }
}

TEST(ImportTest, SkinsAndMorphTargetsAreLeftOutByNameAndTheRestPoseStays) {
  ScratchFolder folder;
  GltfModel model;
  const int mesh = model.Square(1.0f);
  nlohmann::json& primitive = model.Json["meshes"][mesh]["primitives"][0];
  // A morph target that moves each of the four corners by 1 along glTF z. Its weight is 0, so the
  // base shape is what should show.
  primitive["targets"] = {{{"POSITION", model.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3")}}};
  model.Json["meshes"][mesh]["weights"] = {0.0};
  const int skinned = model.Square(1.0f);
  nlohmann::json& skinPrimitive = model.Json["meshes"][skinned]["primitives"][0];
  // 16 indices, retyped below as 4 VEC4 joints, all of them joint 0.
  const int joints = model.Indices(std::vector<uint16_t>(16, 0));  // unsigned shorts, four a vertex
  model.Json["accessors"][joints]["type"] = "VEC4";
  model.Json["accessors"][joints]["count"] = 4;
  skinPrimitive["attributes"]["JOINTS_0"] = joints;
  // Each vertex weighs fully on its first joint.
  skinPrimitive["attributes"]["WEIGHTS_0"] = model.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
  const int bone = model.Node({{"name", "Bone"}}, false);
  // An identity inverse bind matrix for the one joint.
  const int inverse = model.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "MAT4");
  model.Json["skins"] = {{{"joints", {bone}}, {"inverseBindMatrices", inverse}}};
  model.Node({{"name", "Blob"}, {"mesh", mesh}});
  model.Node({{"name", "Body"}, {"mesh", skinned}, {"skin", 0}, {"children", {bone}}});
  model.Write(folder.File("deform.gltf"));
  std::vector<std::string> warnings;
  // Imported directly to read the warnings ImportResult carries; the scene is then loaded the
  // usual way.
  ImportResult result = ImportModel(folder.File("deform.gltf"), ImportOptions());
  ASSERT_TRUE(result.Model) << result.Error;
  EXPECT_NE(WarningWith(result.Warnings, "morph targets left out"), "") << ::testing::PrintToString(result.Warnings);
  EXPECT_NE(WarningWith(result.Warnings, "skinning left out"), "") << ::testing::PrintToString(result.Warnings);
  auto scene = ImportAndLoad(folder.File("deform.gltf"));
  ASSERT_TRUE(scene);
  const Mesh* blob = FindMesh(*scene, "Blob");
  ASSERT_TRUE(blob);
  EXPECT_TRUE(Near(WorldCentre(*blob), Vector4(0, 0, 0)));  // the base shape, not the target
}

// ---- damaged geometry ----------------------------------------------------------------------

TEST(ImportTest, TrianglesWithNaNOrInfinitePositionsAreLeftOutWithAWarning) {
  ScratchFolder folder;
  GltfModel model;
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  // Vertices 3 and 4 hold a NaN and an infinity. Of the triangles (0, 1, 2), (0, 3, 1) and (4, 1,
  // 2), only the first is whole.
  const int positions = model.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, nan, 0, 0, 0, inf, 0}, "VEC3");
  // JSON has no NaN or infinity, so the bounds computed over these values are removed rather than
  // written.
  model.Json["accessors"][positions].erase("min");
  model.Json["accessors"][positions].erase("max");
  model.Json["meshes"] = {{{"primitives",
                            {{{"attributes", {{"POSITION", positions}}},
                              {"indices", model.Indices({0, 1, 2, 0, 3, 1, 4, 1, 2})}}}}}};
  model.Node({{"name", "Torn"}, {"mesh", 0}});
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder, model, &warnings);
  ASSERT_TRUE(scene);
  const Mesh& mesh = *scene->Meshes[0];
  EXPECT_EQ(mesh.Geometry->FaceCount, 1);
  EXPECT_EQ(mesh.Geometry->VertexCount, 3);  // the broken vertices are not written either
  for (const Vector4& v : mesh.Geometry->Vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  EXPECT_NE(WarningWith(warnings, "mesh \"Torn\": 2 triangles with NaN or infinite positions left out"), "")
      << ::testing::PrintToString(warnings);
}

TEST(ImportTest, PointsAndLinesAreLeftOutAndAModelOfNothingElseIsRefused) {
  ScratchFolder folder;
  GltfModel model;
  const int positions = model.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
  // Mode 1 is glTF's LINES, so the only mesh has no triangles.
  model.Json["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"mode", 1}}}}}};
  model.Node({{"name", "Wire"}, {"mesh", 0}});
  model.Write(folder.File("wire.gltf"));
  ImportResult wire = ImportModel(folder.File("wire.gltf"), ImportOptions());
  // With nothing left, the import fails as a whole: the reason goes in Error and the left-out mesh
  // in Warnings.
  EXPECT_FALSE(wire.Model);
  EXPECT_EQ(wire.Error, "the model has no triangles to show");
  EXPECT_NE(WarningWith(wire.Warnings, "mesh \"Wire\" has no triangles (only points or lines); left out"), "")
      << ::testing::PrintToString(wire.Warnings);

  // The same model with a square added: the wire is still left out, but the model now has
  // something to show.
  model.Node({{"name", "Face"}, {"mesh", model.Square(1.0f)}});
  std::vector<std::string> warnings;
  auto scene = ImportAndLoad(folder, model, &warnings);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->Meshes.size(), 1u);
  EXPECT_STREQ(scene->Meshes[0]->Name, "Face");
}

TEST(ImportTest, IndicesOutOfRangeAreNeverWritten) {
  ScratchFolder folder;
  GltfModel model;
  const int positions = model.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
  model.Json["meshes"] = {
      {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", model.Indices({0, 1, 2, 1, 3, 9})}}}}}};
  model.Node({{"name", "Stray"}, {"mesh", 0}});
  model.Write(folder.File("stray.gltf"));
  // assimp may already refuse such a model; when it does not, the bad triangle is left out.
  ImportResult result = ImportModel(folder.File("stray.gltf"), ImportOptions());
  if (!result.Model) {
    EXPECT_NE(result.Error, "");
    return;
  }
  auto scene = ImportAndLoad(folder.File("stray.gltf"));
  ASSERT_TRUE(scene);
  // Only (0, 1, 2) survives.
  EXPECT_EQ(scene->PolyCount(), 1);
}

}  // namespace
}  // namespace importtest
