// Small scenes for the scene tests, made with the shared builders (tests/support) and
// turned into file bytes with the scene writer, so every fixture reads as a table of its
// contents. Shared by the loader, round-trip and tool tests and the fuzz seed maker.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/Scene.h"
#include "scene/SceneWriter.h"
#include "tests/support/SceneBuilders.h"

namespace fixtures {

using builders::SKey;
using builders::VKey;

// A material with every field away from its default (ambient 0.1 0.2 0.3, diffuse
// 0.4 0.5 0.6 0.7, opacity 0.5, fully self-illuminated) and, with a size, a pattern
// picture of that size.
inline Material* AddRichMaterial(Scene& scene, const char* name, int pictureWidth = 0, int pictureHeight = 0,
                                 bool alpha = false) {
  Material* material = builders::AddMaterial(scene, Vector4(0.4f, 0.5f, 0.6f, 0.7f), 0.5f, 1.0f);
  CopyName(material->Name, name);
  material->Ambient = Vector4(0.1f, 0.2f, 0.3f, 1.0f);
  if (pictureWidth > 0) builders::GiveTexture(*material, builders::PatternImage(pictureWidth, pictureHeight, alpha));
  return material;
}

// Every kind of record: two meshes with geometry (one textured), an instance
// that refers forward to a later mesh, a camera with its track, a light, a
// billboard, two materials (one with a 2 x 2 picture) and all four track kinds.
inline std::unique_ptr<Scene> MakeRichScene() {
  auto scene = std::make_unique<Scene>();
  scene->ClearColor = Vector4(0.1f, 0.2f, 0.3f);
  scene->AmbientColor = Vector4(0.4f, 0.5f, 0.6f);

  builders::AddInstance(*scene, "Copy", 10, 11)->MaterialIndex = 1;  // refers to "Box", read after it
  Mesh* box = builders::Named(builders::AddMesh(*scene, builders::CyclingGeometry(4, 3, 3)), "Box", 11);
  box->Color = Vector4(1.0f, 0.5f, 0.25f);
  box->MaterialIndex = 0;
  box->BackfaceCulling = false;
  builders::Named(builders::AddMesh(*scene, builders::CyclingGeometry(3, 1)), "Plain", 12);

  builders::AddTrackedCamera(*scene, "Camera01", 20);
  builders::Named(builders::AddLight(*scene, Vector4(), Vector4(0.9f, 0.8f, 0.7f)), "Omni", 30);
  // Its material comes later in the list: the file links it by index.
  Billboard* flare =
      builders::Named(builders::AddBillboard(*scene, Vector4(1.0f, 2.0f, 3.0f, 0.5f), 2.5, 1.5, nullptr), "Flare", 40);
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

inline std::vector<uint8_t> RichSceneBytes() { return EncodeScene(*MakeRichScene()); }

// Little-endian field edits on encoded bytes, for damaged-file cases.
inline void PutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

}  // namespace fixtures
