// The scene model: linking of materials, instances and track targets,
// SetTime's cache, SetCamera by name and PolyCount with shared geometry.
#include <gtest/gtest.h>

#include "SceneFixtures.h"

namespace {

using builders::AddBillboard;
using builders::AddInstance;
using builders::AddLight;
using builders::AddMesh;
using builders::AddTrackedCamera;
using builders::CyclingGeometry;
using builders::Named;

// Three meshes share one 12-polygon geometry (the source and two instances), and PolyCount adds 12
// for each mesh, giving 3 × 12 = 36.
TEST(SceneTest, PolyCountCountsSharedGeometryPerMesh) {
  Scene scene;
  // This instance is added before its source (Id 1), so Link finds the source wherever it sits in
  // add order.
  AddInstance(scene, "InstanceA", 2, 1);
  Named(AddMesh(scene, CyclingGeometry(8, 12)), "Source", 1);
  AddInstance(scene, "InstanceB", 3, 1);
  scene.Link();
  EXPECT_EQ(scene.PolyCount(), 36);
  EXPECT_EQ(scene.Meshes[0]->Geometry, scene.Meshes[1]->Geometry);
  // Only the source owns the shared geometry, so the instance's OwnedGeometry stays null.
  EXPECT_EQ(scene.Meshes[0]->OwnedGeometry, nullptr);  // the source alone frees it
}

TEST(SceneTest, InstancesWithoutASourceGeometryStayEmpty) {
  Scene scene;
  Named(AddMesh(scene, CyclingGeometry(3, 5)), "Source", 1);
  AddInstance(scene, "Missing", 2, 99);         // no object with that Id
  AddInstance(scene, "OfCamera", 3, 50);        // names a camera, which has no geometry
  // Its source, Id 5, is itself an instance, and Link does not follow one instance to another, so
  // this mesh gets no geometry.
  AddInstance(scene, "OfLaterInstance", 4, 5);  // its source is resolved after it
  AddInstance(scene, "LaterInstance", 5, 1);
  AddTrackedCamera(scene, "Camera", 50);
  scene.Link();
  EXPECT_EQ(scene.Meshes[1]->Geometry, nullptr);
  EXPECT_EQ(scene.Meshes[2]->Geometry, nullptr);
  EXPECT_EQ(scene.Meshes[3]->Geometry, nullptr);
  EXPECT_NE(scene.Meshes[4]->Geometry, nullptr);
  // Only the source and LaterInstance have geometry, so the count is 5 + 5 = 10; meshes left empty
  // add nothing.
  EXPECT_EQ(scene.PolyCount(), 10);
}

TEST(SceneTest, LinkResolvesMaterialIndices) {
  Scene scene;
  fixtures::AddRichMaterial(scene, "First");
  fixtures::AddRichMaterial(scene, "Second");
  // With two materials, only indices 0 and 1 are valid; -1, 2 and -5 must each leave Material
  // null.
  const int32_t indices[] = {-1, 0, 1, 2, -5};
  for (int32_t index : indices) {
    // Each pass adds one mesh and one billboard, so Meshes[i] and Billboards[i] both carry
    // indices[i].
    AddInstance(scene, "M", 1, 7)->MaterialIndex = index;
    AddBillboard(scene, Vector4(), 0.0, 0.0, nullptr)->MaterialIndex = index;
  }
  scene.Link();
  for (size_t i = 0; i < 5; ++i) {
    int32_t index = indices[i];
    const Material* expected = (index == 0 || index == 1) ? scene.Materials[size_t(index)].get() : nullptr;
    EXPECT_EQ(scene.Meshes[i]->Material, expected) << index;
    EXPECT_EQ(scene.Billboards[i]->Material, expected) << index;
  }
}

TEST(SceneTest, FindObjectByIdTakesTheFirstMatchInAddOrder) {
  Scene scene;
  AddInstance(scene, "Mesh", 3);
  Omnilight* lightPointer = Named(AddLight(scene, Vector4(), Vector4()), "Light", 4);
  AddTrackedCamera(scene, "Camera", 4);
  // The light and the camera share Id 4, and the light was added first, so the search returns it.
  EXPECT_EQ(scene.FindObjectById(4), lightPointer);
  EXPECT_EQ(scene.FindObjectById(3), scene.Meshes[0].get());
  EXPECT_EQ(scene.FindObjectById(5), nullptr);
  // AllObjects holds each added mesh, light and camera once.
  EXPECT_EQ(scene.AllObjects.size(), 3u);
}

TEST(SceneTest, SetCameraMatchesNamesExactly) {
  Scene scene;
  // Index 2 repeats the name at index 0, and index 1 differs only in case.
  for (const char* name : {"Camera01", "camera01", "Camera01"}) AddTrackedCamera(scene, name, 0);
  scene.SetCamera("Nobody");
  EXPECT_EQ(scene.ActiveCamera, nullptr);
  scene.SetCamera("camera01");
  EXPECT_EQ(scene.ActiveCamera, scene.Cameras[1].get());
  scene.SetCamera("Camera01");
  EXPECT_EQ(scene.ActiveCamera, scene.Cameras[0].get());  // the first equal name
  // A prefix of an existing name is no match.
  scene.SetCamera("Camera0");
  EXPECT_EQ(scene.ActiveCamera, scene.Cameras[0].get());  // unknown keeps the current one
}

TEST(SceneTest, SetTimeSkipsAnUnchangedTimeUnlessForced) {
  Scene scene;
  Named(AddLight(scene, Vector4(), Vector4()), "Light", 1);
  auto track = std::make_unique<PositionTrack>();
  track->ObjectId = 1;
  track->Positions.Append(fixtures::VKey(0, 0, 0, 0));
  track->Positions.Append(fixtures::VKey(100, 100, 0, 0));
  scene.Keyframer.Tracks.push_back(std::move(track));
  // A second track without a target: never applied, never a crash.
  auto orphan = std::make_unique<MeshTrack>();
  // No object has Id 77, so after Link this track has no target.
  orphan->ObjectId = 77;
  scene.Keyframer.Tracks.push_back(std::move(orphan));
  scene.Link();

  Omnilight& target = *scene.Omnilights[0];
  // Frame 50 lies halfway between the keys at frames 0 and 100, whose x values are 0 and 100, so x
  // becomes 50.
  scene.SetTime(50, false);
  EXPECT_EQ(target.Position.x, 50.0f);
  EXPECT_EQ(scene.Keyframer.CurrentFrame, 50);
  // The position is overwritten by hand so the next calls show whether SetTime poses the light
  // again.
  target.Position.x = -1;
  scene.SetTime(50, false);
  EXPECT_EQ(target.Position.x, -1.0f);  // same time: nothing posed
  scene.SetTime(50, true);
  EXPECT_EQ(target.Position.x, 50.0f);
  scene.SetTime(75, false);
  EXPECT_EQ(target.Position.x, 75.0f);
  EXPECT_EQ(scene.Keyframer.CurrentFrame, 75);
}

TEST(SceneTest, CopyNameCutsAt511Characters) {
  // The field holds 511 characters plus the terminator.
  char field[NameLength];
  std::string longName(700, 'n');
  CopyName(field, longName.c_str());
  EXPECT_EQ(std::strlen(field), 511u);
  CopyName(field, "short");
  EXPECT_STREQ(field, "short");
  // After the longer copy, the byte just past "short"'s terminator is zero, so the old 'n' bytes
  // there do not survive.
  EXPECT_EQ(field[6], 0);
}

}  // namespace
