// Test support for the renderer: the window-and-target fixture, the scene
// builders and picture read-back declared in RenderTestSupport.h.
#include "RenderTestSupport.h"

#include <GL/gl.h>

namespace rendertest {

std::unique_ptr<SdlPlatform> RenderTest::Platform;
std::unique_ptr<GLWindow> RenderTest::Window;
std::unique_ptr<RenderTarget> RenderTest::Target;
std::unique_ptr<TextureList> RenderTest::Textures;
std::unique_ptr<SceneRenderer> RenderTest::Renderer;

::testing::AssertionResult ColourNear(const Rgba& actual, const Rgba& expected, int tolerance,
                                      bool compareAlpha) {
  bool near = std::abs(actual.R - expected.R) <= tolerance && std::abs(actual.G - expected.G) <= tolerance &&
              std::abs(actual.B - expected.B) <= tolerance &&
              (!compareAlpha || std::abs(actual.A - expected.A) <= tolerance);
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << actual.R << ", " << actual.G << ", " << actual.B << ", "
                                       << actual.A << "), expected (" << expected.R << ", " << expected.G << ", "
                                       << expected.B << ", " << expected.A << ") within " << tolerance;
}

Rgba Picture::At(int x, int y) const {
  const int row = Height - 1 - y;
  const size_t offset = (static_cast<size_t>(row) * Width + x) * 4;
  return {Pixels[offset], Pixels[offset + 1], Pixels[offset + 2], Pixels[offset + 3]};
}

PixelPosition ScreenPixel(float right, float up, float depth) {
  const double halfHeight = depth * std::tan(22.5 * Pi / 180.0);
  const double halfWidth = halfHeight * TargetWidth / TargetHeight;
  PixelPosition position;
  position.X = static_cast<int>(std::floor(TargetWidth / 2.0 * (1.0 + right / halfWidth)));
  position.Y = static_cast<int>(std::floor(TargetHeight / 2.0 * (1.0 - up / halfHeight)));
  return position;
}

Camera* AddCamera(Scene& scene, const Vector4& eye, const Vector4& target, double roll, double fov) {
  auto camera = std::make_unique<Camera>();
  CopyName(camera->Name, "Camera");
  camera->Position = eye;
  camera->Target = target;
  camera->Roll = roll;
  camera->Fov = fov;
  Camera* result = camera.get();
  scene.AddCamera(std::move(camera));
  scene.ActiveCamera = result;
  return result;
}

namespace {

Mesh* AddMeshWith(Scene& scene, std::unique_ptr<MeshGeometry> geometry) {
  auto mesh = std::make_unique<Mesh>();
  mesh->Id = static_cast<int32_t>(scene.AllObjects.size()) + 1;
  geometry->VertexCount = static_cast<int32_t>(geometry->Vertices.size());
  geometry->FaceCount = static_cast<int32_t>(geometry->Faces.size());
  geometry->TexCoordCount = static_cast<int32_t>(geometry->TexCoords.size());
  // Resolve the references as the loader does.
  for (Face& face : geometry->Faces) {
    for (int k = 0; k < 3; ++k) face.VertexRef[k] = &geometry->Vertices[face.VertexIndex[k]];
  }
  for (TextureFace& face : geometry->TextureFaces) {
    for (int k = 0; k < 3; ++k) face.TexCoordRef[k] = &geometry->TexCoords[face.TexCoordIndex[k]];
  }
  mesh->Geometry = geometry.get();
  mesh->OwnedGeometry = std::move(geometry);
  Mesh* result = mesh.get();
  scene.AddMesh(std::move(mesh));
  return result;
}

void AddFace(MeshGeometry& geometry, int a, int b, int c, const Vector4& normal) {
  Face face;
  face.VertexIndex[0] = a;
  face.VertexIndex[1] = b;
  face.VertexIndex[2] = c;
  for (Vector4& n : face.Normal) n = normal;
  geometry.Faces.push_back(face);
}

}  // namespace

Mesh* AddQuad(Scene& scene, const Vector4& centre, const Vector4& halfRight, const Vector4& halfUp) {
  auto geometry = std::make_unique<MeshGeometry>();
  geometry->Vertices = {centre.Subtract(halfRight).Subtract(halfUp), centre.Add(halfRight).Subtract(halfUp),
                        centre.Add(halfRight).Add(halfUp), centre.Subtract(halfRight).Add(halfUp)};
  Vector4 normal = halfRight.Cross(halfUp);
  normal.Normalize();
  AddFace(*geometry, 0, 1, 2, normal);
  AddFace(*geometry, 0, 2, 3, normal);
  // Texture row 0 along the top edge.
  geometry->TexCoords = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  TextureFace first, second;
  first.TexCoordIndex[0] = 0, first.TexCoordIndex[1] = 1, first.TexCoordIndex[2] = 2;
  second.TexCoordIndex[0] = 0, second.TexCoordIndex[1] = 2, second.TexCoordIndex[2] = 3;
  geometry->TextureFaces = {first, second};
  return AddMeshWith(scene, std::move(geometry));
}

Mesh* AddFacingQuad(Scene& scene, float x, float y0, float z, float halfSize) {
  return AddQuad(scene, Vector4(x, y0, z), Vector4(halfSize, 0, 0), Vector4(0, 0, halfSize));
}

Mesh* AddBox(Scene& scene, const Vector4& position, float half) {
  auto geometry = std::make_unique<MeshGeometry>();
  for (int i = 0; i < 8; ++i) {
    geometry->Vertices.emplace_back((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half);
  }
  // Two triangles per side; the normals are not used by the unlit markers.
  const int sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& side : sides) {
    AddFace(*geometry, side[0], side[1], side[2], Vector4(0, 0, 1));
    AddFace(*geometry, side[0], side[2], side[3], Vector4(0, 0, 1));
  }
  Mesh* mesh = AddMeshWith(scene, std::move(geometry));
  mesh->BackfaceCulling = false;
  SetTranslation(mesh->Transform, position.x, position.y, position.z);
  return mesh;
}

Material* AddMaterial(Scene& scene, const Vector4& diffuse, float opacity, float selfIllumination) {
  auto material = std::make_unique<Material>();
  material->Diffuse = diffuse;
  material->Opacity = opacity;
  material->SelfIllumination = selfIllumination;
  Material* result = material.get();
  scene.AddMaterial(std::move(material));
  return result;
}

Material* AddFlatMaterial(Scene& scene, const Vector4& colour) { return AddMaterial(scene, colour, 1.0f, 1.0f); }

std::unique_ptr<TextureImage> SolidImage(int size, Rgba colour, bool alphaFlag) {
  auto image = QuadrantImage(size, colour, colour, colour, colour);
  image->Alpha = alphaFlag;
  return image;
}

std::unique_ptr<TextureImage> QuadrantImage(int size, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                                            Rgba bottomRight) {
  auto image = std::make_unique<TextureImage>();
  image->SetSize(size, size, false);
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      const bool top = row < size / 2;
      const bool left = column < size / 2;
      const Rgba& c = top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
      uint8_t* pixel = &image->Pixels[(static_cast<size_t>(row) * size + column) * 4];
      pixel[0] = static_cast<uint8_t>(c.R);
      pixel[1] = static_cast<uint8_t>(c.G);
      pixel[2] = static_cast<uint8_t>(c.B);
      pixel[3] = static_cast<uint8_t>(c.A);
    }
  }
  return image;
}

void GiveTexture(Material& material, std::unique_ptr<TextureImage> image) {
  material.TextureSlot = std::make_unique<TextureSlot>();
  material.TextureSlot->Image = std::move(image);
}

Omnilight* AddLight(Scene& scene, const Vector4& position, const Vector4& colour) {
  auto light = std::make_unique<Omnilight>();
  light->Position = position;
  light->Color = colour;
  Omnilight* result = light.get();
  scene.AddOmnilight(std::move(light));
  return result;
}

Billboard* AddBillboard(Scene& scene, const Vector4& position, double width, double height,
                        Material* material) {
  auto billboard = std::make_unique<Billboard>();
  billboard->Position = position;
  billboard->Width = width;
  billboard->Height = height;
  billboard->Material = material;
  Billboard* result = billboard.get();
  scene.AddBillboard(std::move(billboard));
  return result;
}

void SetTranslation(Matrix4& transform, float x, float y, float z) {
  transform.m[3] = x;
  transform.m[7] = y;
  transform.m[11] = z;
}

void RenderTest::SetUpTestSuite() {
  Platform = std::make_unique<SdlPlatform>();
  Window = std::make_unique<GLWindow>(*Platform);
  ASSERT_TRUE(Window->Create("render test", 0, 0, 320, 240, 0, false));
  ASSERT_TRUE(Window->MakeCurrent());
  Target = std::make_unique<RenderTarget>();
  Target->SetWidth(TargetWidth);
  Target->SetHeight(TargetHeight);
  ASSERT_TRUE(Target->Create(*Window, static_cast<float>(GL_NEAREST)));
  Textures = std::make_unique<TextureList>();
  Renderer = std::make_unique<SceneRenderer>();
  Renderer->SetTextureList(Textures.get());
}

void RenderTest::TearDownTestSuite() {
  Renderer.reset();
  if (Window) Window->MakeCurrent();
  Target.reset();
  Textures.reset();
  if (Window) Window->Close();
  Window.reset();
  Platform.reset();
}

void RenderTest::Render(Scene& scene, bool transparentBackground) {
  ASSERT_TRUE(Target) << "the fixture could not open its window and render target";
  Window->MakeCurrent();
  Renderer->SetScene(&scene);
  Renderer->Prepare();
  Renderer->RenderScene(Window.get(), *Target, transparentBackground);
}

Picture RenderTest::ReadTarget() {
  Picture picture;
  picture.Width = TargetWidth;
  picture.Height = TargetHeight;
  picture.Pixels.assign(static_cast<size_t>(TargetWidth) * TargetHeight * 4, 0);
  Window->MakeCurrent();
  Target->BindTexture();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.Pixels.data());
  return picture;
}

Picture RenderTest::RenderPicture(Scene& scene, bool transparentBackground) {
  Render(scene, transparentBackground);
  return ReadTarget();
}

}  // namespace rendertest
