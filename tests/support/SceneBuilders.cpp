// Scene builders for the tests (see SceneBuilders.h): objects, geometry, materials,
// pictures and still tracks appended to a scene that owns them.
#include "tests/support/SceneBuilders.h"

#include <utility>

namespace builders {

namespace {

// The place of `material` in the scene's list, or -1 (also for null).
int32_t IndexOf(const Scene& scene, const Material* material) {
  // Compares each owned pointer with `material`, so a material from another scene, or a copy with
  // equal fields, gives -1.
  for (size_t i = 0; i < scene.Materials.size(); ++i) {
    if (scene.Materials[i].get() == material) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

// Each call makes the new camera active, so with several cameras the last one added stays active.
Camera* AddCamera(Scene& scene, const Vector4& eye, const Vector4& target, double roll, double fov) {
  auto camera = std::make_unique<Camera>();
  CopyName(camera->Name, "Camera");
  camera->Position = eye;
  camera->Target = target;
  camera->Roll = roll;
  camera->Fov = fov;
  // The raw pointer is taken before the move, after which `camera` is empty.
  Camera* result = camera.get();
  scene.AddCamera(std::move(camera));
  scene.ActiveCamera = result;
  return result;
}

Camera* AddTrackedCamera(Scene& scene, const char* name, int32_t id) {
  auto camera = std::make_unique<Camera>();
  // Named gives only the name and Id; the position and target stay at their defaults until a track
  // with this Id sets them.
  Camera* result = Named(camera.get(), name, id);
  scene.AddCamera(std::move(camera));
  return result;
}

CameraTrack* AddStillCameraTrack(Scene& scene, int32_t id, const Vector4& eye, const Vector4& target, float fov,
                                 float roll) {
  auto track = std::make_unique<CameraTrack>();
  // Each channel holds a single key at time 0, so the track gives the same values at any tick.
  track->ObjectId = id;
  track->Positions.Append({0, eye});
  track->Targets.Append({0, target});
  track->Fovs.Append({0, fov});
  track->Rolls.Append({0, roll});
  CameraTrack* result = track.get();
  // The track goes straight into the keyframer's list; it refers to its camera only through
  // ObjectId.
  scene.Keyframer.Tracks.push_back(std::move(track));
  return result;
}

Mesh* AddMesh(Scene& scene, std::unique_ptr<MeshGeometry> geometry) {
  auto mesh = std::make_unique<Mesh>();
  // The count of objects already in the scene: with two there, the new mesh gets Id 3.
  mesh->Id = static_cast<int32_t>(scene.AllObjects.size()) + 1;
  geometry->VertexCount = static_cast<int32_t>(geometry->Vertices.size());
  geometry->FaceCount = static_cast<int32_t>(geometry->Faces.size());
  geometry->TexCoordCount = static_cast<int32_t>(geometry->TexCoords.size());
  // The corner pointers point into the vectors' storage, so no vertex or texture coordinate may be
  // added after this call. Indices must lie inside the arrays; nothing here checks them.
  for (Face& face : geometry->Faces) {
    for (int k = 0; k < 3; ++k) face.VertexRef[k] = &geometry->Vertices[size_t(face.VertexIndex[k])];
  }
  for (TextureFace& face : geometry->TextureFaces) {
    for (int k = 0; k < 3; ++k) face.TexCoordRef[k] = &geometry->TexCoords[size_t(face.TexCoordIndex[k])];
  }
  // Moving the unique_ptr keeps the geometry object where it is, so this pointer and the resolved
  // corners stay valid.
  mesh->Geometry = geometry.get();
  mesh->OwnedGeometry = std::move(geometry);
  Mesh* result = mesh.get();
  scene.AddMesh(std::move(mesh));
  return result;
}

Mesh* AddInstance(Scene& scene, const char* name, int32_t id, int32_t instanceOf) {
  auto mesh = std::make_unique<Mesh>();
  Named(mesh.get(), name, id);
  mesh->InstanceOf = instanceOf;
  Mesh* result = mesh.get();
  scene.AddMesh(std::move(mesh));
  return result;
}

void AddFace(MeshGeometry& geometry, int a, int b, int c, const Vector4& normal) {
  Face face;
  face.VertexIndex[0] = a;
  face.VertexIndex[1] = b;
  face.VertexIndex[2] = c;
  // All three corner normals get the same vector, which gives flat shading per triangle.
  for (Vector4& n : face.Normal) n = normal;
  geometry.Faces.push_back(face);
}

std::unique_ptr<MeshGeometry> CyclingGeometry(int vertices, int faces, int texCoords) {
  auto geometry = std::make_unique<MeshGeometry>();
  // Vertex i is (i, 2i, -i): vertex 2 is (2, 4, -2). Texture coordinate i is (0.25i, 1 - 0.25i).
  for (int i = 0; i < vertices; ++i) geometry->Vertices.emplace_back(float(i), float(2 * i), float(-i));
  for (int i = 0; i < texCoords; ++i) geometry->TexCoords.push_back({0.25f * i, 1.0f - 0.25f * i});
  for (int f = 0; f < faces; ++f) {
    // Face f uses vertices f, f+1 and f+2 wrapped: with 4 vertices, face 3 uses 3, 0, 1. With
    // faces > 0, `vertices` must be above 0, because it is the divisor.
    AddFace(*geometry, f % vertices, (f + 1) % vertices, (f + 2) % vertices, Vector4(0.0f, 0.0f, 1.0f));
    if (texCoords == 0) continue;
    TextureFace textureFace;
    // Texture corners wrap the same way over `texCoords`, one texture face per face.
    for (int k = 0; k < 3; ++k) textureFace.TexCoordIndex[k] = (f + k) % texCoords;
    geometry->TextureFaces.push_back(textureFace);
  }
  return geometry;
}

Mesh* AddQuad(Scene& scene, const Vector4& centre, const Vector4& halfRight, const Vector4& halfUp) {
  auto geometry = std::make_unique<MeshGeometry>();
  // The corners in order: centre minus both halves, plus right minus up, plus both, minus right
  // plus up, which is counter-clockwise seen from the normal.
  geometry->Vertices = {centre.Subtract(halfRight).Subtract(halfUp), centre.Add(halfRight).Subtract(halfUp),
                        centre.Add(halfRight).Add(halfUp), centre.Subtract(halfRight).Add(halfUp)};
  Vector4 normal = halfRight.Cross(halfUp);
  normal.Normalize();
  AddFace(*geometry, 0, 1, 2, normal);
  AddFace(*geometry, 0, 2, 3, normal);
  geometry->TexCoords = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  TextureFace first, second;
  first.TexCoordIndex[0] = 0, first.TexCoordIndex[1] = 1, first.TexCoordIndex[2] = 2;
  second.TexCoordIndex[0] = 0, second.TexCoordIndex[1] = 2, second.TexCoordIndex[2] = 3;
  geometry->TextureFaces = {first, second};
  return AddMesh(scene, std::move(geometry));
}

Mesh* AddFacingQuad(Scene& scene, float x, float y0, float z, float halfSize) {
  // halfRight is along +x and halfUp along +z. Their cross product (h,0,0) x (0,0,h) is (0, -h*h,
  // 0), which normalizes to (0, -1, 0).
  return AddQuad(scene, Vector4(x, y0, z), Vector4(halfSize, 0, 0), Vector4(0, 0, halfSize));
}

Mesh* AddBox(Scene& scene, const Vector4& position, float half) {
  auto geometry = std::make_unique<MeshGeometry>();
  for (int i = 0; i < 8; ++i) {
    // Bit 0 picks the x sign, bit 1 picks y and bit 2 picks z: vertex 5 (binary 101) is (+half,
    // -half, +half).
    geometry->Vertices.emplace_back((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half);
  }
  // Two triangles per side; the normals are not used by the unlit markers.
  const int sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  // Each side is split along its first diagonal, as AddQuad splits its quad.
  for (const auto& side : sides) {
    AddFace(*geometry, side[0], side[1], side[2], Vector4(0, 0, 1));
    AddFace(*geometry, side[0], side[2], side[3], Vector4(0, 0, 1));
  }
  Mesh* mesh = AddMesh(scene, std::move(geometry));
  mesh->BackfaceCulling = false;
  // The vertices sit around the origin, so the box is placed only through its transform.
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

// Opacity 1 keeps it opaque; self-illumination 1 is what makes it unlit.
Material* AddFlatMaterial(Scene& scene, const Vector4& colour) { return AddMaterial(scene, colour, 1.0f, 1.0f); }

void Wear(const Scene& scene, Mesh& mesh, Material* material) {
  mesh.Material = material;
  // A material that is null or not in this scene gets index -1.
  mesh.MaterialIndex = IndexOf(scene, material);
}

std::unique_ptr<TextureImage> SolidImage(int size, Rgba colour, bool alphaFlag) {
  // The alpha flag is set after the pixels are written; the bytes are the same either way.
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
      // The split is at size / 2: with size 5, rows 0 and 1 are top and rows 2 to 4 bottom, so
      // with an odd size the bottom and right quadrants are larger.
      const bool top = row < size / 2;
      const bool left = column < size / 2;
      const Rgba& c = top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
      // Four bytes per pixel, row by row. The size_t cast keeps row * size from overflowing int.
      uint8_t* pixel = &image->Pixels[(static_cast<size_t>(row) * size + column) * 4];
      // Each channel is narrowed to a byte, so values outside 0..255 wrap.
      pixel[0] = static_cast<uint8_t>(c.R);
      pixel[1] = static_cast<uint8_t>(c.G);
      pixel[2] = static_cast<uint8_t>(c.B);
      pixel[3] = static_cast<uint8_t>(c.A);
    }
  }
  return image;
}

std::unique_ptr<TextureImage> PatternImage(int width, int height, bool alphaFlag) {
  auto image = std::make_unique<TextureImage>();
  image->SetSize(width, height, alphaFlag);
  // The uint8_t cast wraps: byte 36 is 253 and byte 37 is 260 - 256 = 4.
  for (size_t i = 0; i < image->Pixels.size(); ++i) image->Pixels[i] = uint8_t(i * 7 + 1);
  return image;
}

void GiveTexture(Material& material, std::unique_ptr<TextureImage> image) {
  // A new slot replaces any earlier one, and the earlier slot's image goes with it.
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

Billboard* AddBillboard(Scene& scene, const Vector4& position, double width, double height, Material* material) {
  auto billboard = std::make_unique<Billboard>();
  billboard->Position = position;
  billboard->Width = width;
  billboard->Height = height;
  billboard->Material = material;
  // The same lookup as Wear, so a null or foreign material gives -1.
  billboard->MaterialIndex = IndexOf(scene, material);
  Billboard* result = billboard.get();
  scene.AddBillboard(std::move(billboard));
  return result;
}

void SetTranslation(Matrix4& transform, float x, float y, float z) {
  // Only these three entries are written, and the rest of the matrix keeps its values.
  transform.m[3] = x;
  transform.m[7] = y;
  transform.m[11] = z;
}

}  // namespace builders
