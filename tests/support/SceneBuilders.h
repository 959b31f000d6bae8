// Scene builders for the tests: small scenes made in code, object by object, then drawn
// directly or written with the scene writer and loaded back. Each builder appends to the
// scene, which owns what it makes, and returns a plain pointer to it. Used by the scene,
// render, production and capture tests and by the fuzz seed maker.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/Scene.h"

namespace builders {

// A picture's colour in bytes.
struct Rgba {
  int R = 0, G = 0, B = 0, A = 255;
};

// Gives an object the name and file Id that cameras and tracks find it by.
template <class Object>
Object* Named(Object* object, const char* name, int32_t id) {
  CopyName(object->Name, name);
  object->Id = id;
  return object;
}

// A camera at `eye` looking at `target`; it becomes the scene's active camera.
Camera* AddCamera(Scene& scene, const Vector4& eye, const Vector4& target, double roll = 0.0, double fov = 45.0);
// A camera that only a track places (see AddStillCameraTrack); not made active.
Camera* AddTrackedCamera(Scene& scene, const char* name, int32_t id);
// A track that holds camera `id` at `eye`, looking at `target`, from tick 0 on.
CameraTrack* AddStillCameraTrack(Scene& scene, int32_t id, const Vector4& eye, const Vector4& target,
                                 float fov = 45.0f, float roll = 0.0f);

// A mesh owning `geometry`: the counts are taken from its arrays and the face corners
// resolved as the loader resolves them. Its Id is its place among the scene's objects
// (from 1) until Named gives another.
Mesh* AddMesh(Scene& scene, std::unique_ptr<MeshGeometry> geometry);
// A mesh without geometry of its own that shares the geometry of object `instanceOf`
// once the scene is linked (-1: a mesh of its own without triangles).
Mesh* AddInstance(Scene& scene, const char* name, int32_t id, int32_t instanceOf = -1);
// A triangle with one normal at all three corners.
void AddFace(MeshGeometry& geometry, int a, int b, int c, const Vector4& normal);
// `faces` triangles over `vertices` made-up points, the indices cycling through them;
// with `texCoords` > 0 every face also has a texture face. Normals are +z.
std::unique_ptr<MeshGeometry> CyclingGeometry(int vertices, int faces, int texCoords = 0);
// A quad of two triangles around `centre`, spanned by the half extents; its front
// (counter-clockwise, normal halfRight x halfUp) faces that normal. Texture row 0 runs
// along its top edge.
Mesh* AddQuad(Scene& scene, const Vector4& centre, const Vector4& halfRight, const Vector4& halfUp);
// A square in the plane y = y0 facing -y (towards an eye on the -y side).
Mesh* AddFacingQuad(Scene& scene, float x, float y0, float z, float halfSize);
// A closed box of 12 triangles, half extent `half`, moved to `position` by its Transform.
Mesh* AddBox(Scene& scene, const Vector4& position, float half);

Material* AddMaterial(Scene& scene, const Vector4& diffuse, float opacity = 1.0f, float selfIllumination = 0.0f);
// A self-illuminated material: drawn unlit in exactly its diffuse colour.
Material* AddFlatMaterial(Scene& scene, const Vector4& colour);
// Puts the material on the mesh both ways: the pointer the renderer draws with and the
// index the scene file keeps. The material must belong to the scene (or be null).
void Wear(const Scene& scene, Mesh& mesh, Material* material);

// A size x size picture of one colour, with the alpha flag given.
std::unique_ptr<TextureImage> SolidImage(int size, Rgba colour, bool alphaFlag);
// Four quadrants: top-left, top-right, bottom-left, bottom-right (row 0 is the top).
std::unique_ptr<TextureImage> QuadrantImage(int size, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                                            Rgba bottomRight);
// A width x height picture whose bytes run 1, 8, 15, ... (mod 256): no two neighbours
// alike, so a swapped or shifted byte shows.
std::unique_ptr<TextureImage> PatternImage(int width, int height, bool alphaFlag);
void GiveTexture(Material& material, std::unique_ptr<TextureImage> image);

Omnilight* AddLight(Scene& scene, const Vector4& position, const Vector4& colour);
// A billboard wearing `material` (pointer and index, as Wear does; may be null).
Billboard* AddBillboard(Scene& scene, const Vector4& position, double width, double height, Material* material);

void SetTranslation(Matrix4& transform, float x, float y, float z);
inline VectorKey VKey(int32_t time, float x, float y, float z) { return {time, Vector4(x, y, z)}; }
inline ScalarKey SKey(int32_t time, float value) { return {time, value}; }

// --- Whole scenes, shared by the scene tests and the fuzzer's seed maker ---

// A material with every field away from its default (ambient 0.1 0.2 0.3, diffuse
// 0.4 0.5 0.6 0.7, opacity 0.5, fully self-illuminated) and, with a size, a pattern
// picture of that size.
inline Material* AddRichMaterial(Scene& scene, const char* name, int pictureWidth = 0, int pictureHeight = 0,
                                 bool alpha = false) {
  Material* material = AddMaterial(scene, Vector4(0.4f, 0.5f, 0.6f, 0.7f), 0.5f, 1.0f);
  CopyName(material->Name, name);
  material->Ambient = Vector4(0.1f, 0.2f, 0.3f, 1.0f);
  if (pictureWidth > 0) GiveTexture(*material, PatternImage(pictureWidth, pictureHeight, alpha));
  return material;
}

// Every kind of record: two meshes with geometry (one textured), an instance
// that refers forward to a later mesh, a camera with its track, a light, a
// billboard, two materials (one with a 2 x 2 picture) and all four track kinds.
inline std::unique_ptr<Scene> MakeRichScene() {
  auto scene = std::make_unique<Scene>();
  scene->ClearColor = Vector4(0.1f, 0.2f, 0.3f);
  scene->AmbientColor = Vector4(0.4f, 0.5f, 0.6f);

  AddInstance(*scene, "Copy", 10, 11)->MaterialIndex = 1;  // refers to "Box", read after it
  Mesh* box = Named(AddMesh(*scene, CyclingGeometry(4, 3, 3)), "Box", 11);
  box->Color = Vector4(1.0f, 0.5f, 0.25f);
  box->MaterialIndex = 0;
  box->BackfaceCulling = false;
  Named(AddMesh(*scene, CyclingGeometry(3, 1)), "Plain", 12);

  AddTrackedCamera(*scene, "Camera01", 20);
  Named(AddLight(*scene, Vector4(), Vector4(0.9f, 0.8f, 0.7f)), "Omni", 30);
  // Its material comes later in the list: the file links it by index.
  Billboard* flare =
      Named(AddBillboard(*scene, Vector4(1.0f, 2.0f, 3.0f, 0.5f), 2.5, 1.5, nullptr), "Flare", 40);
  flare->MaterialIndex = 1;

  AddRichMaterial(*scene, "Plain");
  AddRichMaterial(*scene, "Pictured", 2, 2, true);

  scene->Keyframer.StartFrame = 0;
  scene->Keyframer.EndFrame = 3200;
  scene->Keyframer.CurrentFrame = 160;
  scene->Keyframer.FPS = 25;
  scene->Keyframer.TicksPerFrame = 160;

  auto meshTrack = std::make_unique<MeshTrack>();
  meshTrack->ObjectId = 11;
  MatrixKey start;
  start.Time = 0;
  MatrixKey end;
  end.Time = 320;
  end.Value.SetRow(0, 1.0f, 0.0f, 0.0f, 8.0f);
  meshTrack->Transforms.Append(start);
  meshTrack->Transforms.Append(end);
  meshTrack->Visibility.Append(SKey(0, 1.0f));
  meshTrack->Visibility.Append(SKey(320, 0.0f));
  scene->Keyframer.Tracks.push_back(std::move(meshTrack));

  auto cameraTrack = std::make_unique<CameraTrack>();
  cameraTrack->ObjectId = 20;
  cameraTrack->Positions.Append(VKey(0, 0, -10, 0));
  cameraTrack->Positions.Append(VKey(320, 0, -20, 0));
  cameraTrack->Targets.Append(VKey(0, 0, 0, 0));
  cameraTrack->Fovs.Append(SKey(0, 60.0f));
  cameraTrack->Rolls.Append(SKey(0, 0.5f));
  scene->Keyframer.Tracks.push_back(std::move(cameraTrack));

  auto positionTrack = std::make_unique<PositionTrack>();
  positionTrack->ObjectId = 30;
  positionTrack->Positions.Append(VKey(0, 5, 5, 5));
  positionTrack->Positions.Append(VKey(320, 7, 7, 7));
  scene->Keyframer.Tracks.push_back(std::move(positionTrack));

  auto pointTrack = std::make_unique<SecondPointTrack>();
  pointTrack->ObjectId = 40;
  pointTrack->Points.Append(VKey(0, 1, 1, 1));
  pointTrack->Points.Append(VKey(320, 3, 3, 3));
  scene->Keyframer.Tracks.push_back(std::move(pointTrack));
  return scene;
}

}  // namespace builders
