// Small scenes built in code for the scene tests: the model is filled by hand
// and turned into file bytes with the scene writer, so every fixture reads as
// a table of its contents. Shared by the loader, round-trip and tool tests.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/Scene.h"
#include "scene/SceneWriter.h"

namespace fixtures {

inline std::unique_ptr<Mesh> MakeMesh(const char* name, int32_t id, int32_t instanceOf = -1) {
  auto mesh = std::make_unique<Mesh>();
  CopyName(mesh->Name, name);
  mesh->Id = id;
  mesh->InstanceOf = instanceOf;
  return mesh;
}

// A geometry of `faces` triangles over `vertices` points; with `texCoords` > 0
// every face also gets a texture face. Indices cycle through the arrays.
inline void GiveGeometry(Mesh& mesh, int vertices, int faces, int texCoords = 0) {
  mesh.OwnedGeometry = std::make_unique<MeshGeometry>();
  MeshGeometry& g = *mesh.OwnedGeometry;
  for (int i = 0; i < vertices; ++i) g.Vertices.emplace_back(float(i), float(2 * i), float(-i));
  for (int i = 0; i < texCoords; ++i) g.TexCoords.push_back({0.25f * i, 1.0f - 0.25f * i});
  for (int f = 0; f < faces; ++f) {
    Face face;
    TextureFace textureFace;
    for (int k = 0; k < 3; ++k) {
      face.VertexIndex[k] = (f + k) % vertices;
      face.VertexRef[k] = &g.Vertices[size_t(face.VertexIndex[k])];
      face.Normal[k] = Vector4(0.0f, 0.0f, 1.0f);
      if (texCoords > 0) {
        textureFace.TexCoordIndex[k] = (f + k) % texCoords;
        textureFace.TexCoordRef[k] = &g.TexCoords[size_t(textureFace.TexCoordIndex[k])];
      }
    }
    g.Faces.push_back(face);
    if (texCoords > 0) g.TextureFaces.push_back(textureFace);
  }
  g.VertexCount = vertices;
  g.FaceCount = faces;
  g.TexCoordCount = texCoords;
  mesh.Geometry = mesh.OwnedGeometry.get();
}

inline std::unique_ptr<Material> MakeMaterial(const char* name, int pictureWidth = 0, int pictureHeight = 0,
                                              bool alpha = false) {
  auto material = std::make_unique<Material>();
  CopyName(material->Name, name);
  material->Ambient = Vector4(0.1f, 0.2f, 0.3f, 1.0f);
  material->Diffuse = Vector4(0.4f, 0.5f, 0.6f, 0.7f);
  material->Opacity = 0.5f;
  material->SelfIllumination = 1.0f;
  if (pictureWidth > 0) {
    material->TextureSlot = std::make_unique<TextureSlot>();
    material->TextureSlot->Image = std::make_unique<TextureImage>();
    TextureImage& image = *material->TextureSlot->Image;
    image.SetSize(pictureWidth, pictureHeight, alpha);
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = uint8_t(i * 7 + 1);
  }
  return material;
}

inline VectorKey VKey(int32_t time, float x, float y, float z) { return {time, Vector4(x, y, z)}; }
inline ScalarKey SKey(int32_t time, float value) { return {time, value}; }

// Every kind of record: two meshes with geometry (one textured), an instance
// that refers forward to a later mesh, a camera with its track, a light, a
// billboard, two materials (one with a 2 x 2 picture) and all four track kinds.
inline std::unique_ptr<Scene> MakeRichScene() {
  auto scene = std::make_unique<Scene>();
  scene->ClearColor = Vector4(0.1f, 0.2f, 0.3f);
  scene->AmbientColor = Vector4(0.4f, 0.5f, 0.6f);

  auto instance = MakeMesh("Copy", 10, 11);  // refers to "Box", read after it
  instance->MaterialIndex = 1;
  scene->AddMesh(std::move(instance));
  auto box = MakeMesh("Box", 11);
  box->Color = Vector4(1.0f, 0.5f, 0.25f);
  box->MaterialIndex = 0;
  box->BackfaceCulling = false;
  GiveGeometry(*box, 4, 3, 3);
  scene->AddMesh(std::move(box));
  auto plain = MakeMesh("Plain", 12);
  GiveGeometry(*plain, 3, 1);
  scene->AddMesh(std::move(plain));

  auto camera = std::make_unique<Camera>();
  CopyName(camera->Name, "Camera01");
  camera->Id = 20;
  scene->AddCamera(std::move(camera));
  auto light = std::make_unique<Omnilight>();
  CopyName(light->Name, "Omni");
  light->Id = 30;
  light->Color = Vector4(0.9f, 0.8f, 0.7f);
  scene->AddOmnilight(std::move(light));
  auto billboard = std::make_unique<Billboard>();
  CopyName(billboard->Name, "Flare");
  billboard->Id = 40;
  billboard->Width = 2.5;
  billboard->Height = 1.5;
  billboard->MaterialIndex = 1;
  billboard->Position = Vector4(1.0f, 2.0f, 3.0f, 0.5f);
  scene->AddBillboard(std::move(billboard));

  scene->AddMaterial(MakeMaterial("Plain"));
  scene->AddMaterial(MakeMaterial("Pictured", 2, 2, true));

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

inline std::vector<uint8_t> RichSceneBytes() { return EncodeScene(*MakeRichScene()); }

// Little-endian field edits on encoded bytes, for damaged-file cases.
inline void PutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

}  // namespace fixtures
