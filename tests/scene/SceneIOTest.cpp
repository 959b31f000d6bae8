// The scene loader: the exact log of the smallest files, byte layouts laid out
// by hand (so the writer and the reader cannot agree on a mistake), flag
// bytes, instancing, the writer round trip, and damaged files, each of which
// must fail with one error line naming the cause and the byte offset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SceneFixtures.h"
#include "scene/SceneIO.h"
#include "tests/support/TempFolder.h"

namespace {

// Little-endian bytes laid out field by field, independent of the writer.
struct Bytes {
  std::vector<uint8_t> Data;
  Bytes& Int(int32_t v) { return Raw(&v, 4); }
  Bytes& Float(float v) { return Raw(&v, 4); }
  Bytes& Byte(uint8_t v) { return Raw(&v, 1); }
  Bytes& Text(const char* s) { return Raw(s, std::strlen(s) + 1); }
  Bytes& Raw(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    Data.insert(Data.end(), b, b + n);
    return *this;
  }
};

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr) << name;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Loads `bytes` through a real file named `name`, in a temporary folder of its own that
// is the working folder meanwhile (so the log names the file as given), and returns what
// the loader printed.
std::string LoadFile(const std::string& name, const std::vector<uint8_t>& bytes, std::unique_ptr<Scene>& scene,
                     bool& loaded) {
  support::TempFolder folder;
  support::WorkingFolder inside(folder.Path);
  WriteFile(name, bytes);
  SceneIO io;
  testing::internal::CaptureStdout();
  loaded = io.Load(scene, name.c_str());
  return testing::internal::GetCapturedStdout();
}

// Loads from memory silently; returns the loader's error text ("" on success).
std::string LoadQuietly(const std::vector<uint8_t>& bytes, std::unique_ptr<Scene>* keep = nullptr) {
  SceneIO io;
  io.Log = nullptr;
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();  // must be cleared on failure
  bool loaded = io.LoadFromMemory(scene, bytes.data(), bytes.size(), "memory");
  EXPECT_EQ(loaded, scene != nullptr);
  EXPECT_EQ(loaded, io.LastError.empty());
  if (keep != nullptr) *keep = std::move(scene);
  return io.LastError;
}

Bytes EmptyScene68() {
  Bytes b;
  b.Float(0.25f).Float(0.5f).Float(0.75f);  // clear colour
  b.Float(0.1f).Float(0.2f).Float(0.3f);    // ambient colour
  for (int i = 0; i < 5; ++i) b.Int(0);     // five empty sections
  b.Int(-10).Int(3200).Int(480).Int(25).Int(160);  // start, end, current, FPS, ticks per frame
  b.Int(0);                                         // no tracks
  return b;
}

TEST(SceneIOTest, EmptySceneOf68BytesLogsEverySection) {
  Bytes file = EmptyScene68();
  ASSERT_EQ(file.Data.size(), 68u);
  std::unique_ptr<Scene> scene;
  bool loaded = false;
  std::string log = LoadFile("empty68.vx8", file.Data, scene, loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(log,
            "SceneIO: Loading \"empty68.vx8\"\n"
            "  LoadGlobal\n"
            "  LoadMeshes ... 0 total\n"
            "  LoadCameras ... 0 total\n"
            "  LoadOmnilights ... 0 total\n"
            "  LoadBillboards ... 0 total\n"
            "  LoadMaterials ... 0 total\n"
            "  LoadKeyframer ... 0 total\n"
            "    StartFrame     : -10\n"
            "    EndFrame       : 3200\n"
            "    CurrentFrame   : 480\n"
            "    FPS            : 25\n"
            "    TicksPerFrame  : 160\n"
            "SceneIO: Done!\n");
  EXPECT_FLOAT_EQ(scene->ClearColor.z, 0.75f);
  EXPECT_EQ(scene->ClearColor.w, 1.0f);
  EXPECT_FLOAT_EQ(scene->AmbientColor.x, 0.1f);
  EXPECT_EQ(scene->Keyframer.CurrentFrame, 480);
  EXPECT_EQ(scene->Keyframer.FPS, 25);
  EXPECT_EQ(scene->Keyframer.TicksPerFrame, 160);
  EXPECT_TRUE(scene->AllObjects.empty());
  EXPECT_TRUE(scene->Keyframer.Tracks.empty());

  // The writer lays out the same 68 bytes from the model.
  Scene model;
  model.ClearColor = Vector4(0.25f, 0.5f, 0.75f);
  model.AmbientColor = Vector4(0.1f, 0.2f, 0.3f);
  model.Keyframer.StartFrame = -10;
  model.Keyframer.EndFrame = 3200;
  model.Keyframer.CurrentFrame = 480;
  model.Keyframer.FPS = 25;
  model.Keyframer.TicksPerFrame = 160;
  EXPECT_EQ(EncodeScene(model), file.Data);
}

// One mesh named "M" with 3 vertices, no texture coordinates and one face.
Bytes OneTriangle192() {
  Bytes b;
  for (int i = 0; i < 6; ++i) b.Float(0.0f);
  b.Int(1);                                   // one mesh
  b.Text("M").Int(5);                         // name, Id
  b.Float(1.0f).Float(0.5f).Float(0.0f);      // colour
  b.Int(-1).Byte(1).Byte(0).Int(-1);          // material, culling, unused flag, own geometry
  b.Int(3).Int(0).Int(1);                     // V, T, F
  b.Float(0).Float(0).Float(0).Float(1).Float(0).Float(0).Float(0).Float(1).Float(0);
  b.Int(0).Int(1).Int(2);                     // the face's vertex indices
  for (int corner = 0; corner < 3; ++corner) b.Float(0).Float(0).Float(1);
  for (int i = 0; i < 4; ++i) b.Int(0);       // cameras, lights, billboards, materials
  b.Int(0).Int(100).Int(0).Int(30).Int(1).Int(0);
  return b;
}

constexpr size_t TriangleCullingByte = 50;
constexpr size_t TriangleCountsAt = 56;
constexpr size_t TriangleFaceAt = 104;

TEST(SceneIOTest, OneTriangleFileOf192Bytes) {
  Bytes file = OneTriangle192();
  ASSERT_EQ(file.Data.size(), 192u);
  std::unique_ptr<Scene> scene;
  bool loaded = false;
  std::string log = LoadFile("triangle192.vx8", file.Data, scene, loaded);
  ASSERT_TRUE(loaded) << log;
  EXPECT_NE(log.find("  LoadMeshes ... 1 total\n"), std::string::npos);
  ASSERT_EQ(scene->Meshes.size(), 1u);
  const Mesh& mesh = *scene->Meshes[0];
  EXPECT_STREQ(mesh.Name, "M");
  EXPECT_EQ(mesh.Id, 5);
  EXPECT_TRUE(mesh.BackfaceCulling);
  EXPECT_EQ(mesh.Color.w, 1.0f);
  ASSERT_NE(mesh.Geometry, nullptr);
  EXPECT_EQ(mesh.Geometry->VertexCount, 3);
  EXPECT_EQ(mesh.Geometry->TexCoordCount, 0);
  EXPECT_TRUE(mesh.Geometry->TextureFaces.empty());
  const Face& face = mesh.Geometry->Faces.at(0);
  EXPECT_EQ(face.VertexRef[1], &mesh.Geometry->Vertices[1]);
  EXPECT_EQ(face.VertexRef[1]->x, 1.0f);
  EXPECT_EQ(face.Normal[2].z, 1.0f);
  EXPECT_EQ(scene->PolyCount(), 1);
  EXPECT_EQ(mesh.Material, nullptr);

  // The writer gives the same bytes for the loaded model.
  EXPECT_EQ(EncodeScene(*scene), file.Data);
}

TEST(SceneIOTest, OnlyOneMeansTrueInFlagBytes) {
  struct Row {
    uint8_t culling;
    bool expected;
  } rows[] = {{0, false}, {1, true}, {2, false}, {255, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.culling));
    Bytes file = OneTriangle192();
    file.Data[TriangleCullingByte] = row.culling;
    file.Data[TriangleCullingByte + 1] = 0xAB;  // the unused flag changes nothing
    std::unique_ptr<Scene> scene;
    ASSERT_EQ(LoadQuietly(file.Data, &scene), "");
    EXPECT_EQ(scene->Meshes[0]->BackfaceCulling, row.expected);
  }
}

// One material "P" with a 2 x 2 picture, nothing else.
constexpr size_t PictureFlagAt = 86;

std::vector<uint8_t> PictureScene(bool alpha) {
  Scene model;
  fixtures::AddRichMaterial(model, "P", 2, 2, alpha);
  return EncodeScene(model);
}

TEST(SceneIOTest, PictureRecordAndItsFlags) {
  std::vector<uint8_t> bytes = PictureScene(true);
  // 24 + 16 counts + 4 + "P" + 32 + 8, then 1 + 1 + 4 + 4 + 16, then 24.
  ASSERT_EQ(bytes.size(), 136u);
  ASSERT_EQ(bytes[PictureFlagAt], 1);
  struct Row {
    uint8_t textureFlag, alphaFlag;
    bool alpha;
  } rows[] = {{1, 1, true}, {1, 0, false}, {2, 1, true}, {1, 2, false}, {255, 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.textureFlag) + "/" + std::to_string(row.alphaFlag));
    bytes[PictureFlagAt] = row.textureFlag;
    bytes[PictureFlagAt + 1] = row.alphaFlag;
    std::unique_ptr<Scene> scene;
    ASSERT_EQ(LoadQuietly(bytes, &scene), "");
    const Material& material = *scene->Materials.at(0);
    ASSERT_NE(material.TextureSlot, nullptr);
    const TextureImage& image = *material.TextureSlot->Image;
    EXPECT_EQ(image.Alpha, row.alpha);
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);
    ASSERT_EQ(image.Pixels.size(), 16u);
    EXPECT_EQ(image.Pixels[0], 1);
    EXPECT_EQ(image.Pixels[15], uint8_t(15 * 7 + 1));
    EXPECT_EQ(material.TextureSlot->Texture, nullptr);
  }
  Scene plain;
  fixtures::AddRichMaterial(plain, "P");
  std::unique_ptr<Scene> scene;
  ASSERT_EQ(LoadQuietly(EncodeScene(plain), &scene), "");
  EXPECT_EQ(scene->Materials[0]->TextureSlot, nullptr);
  EXPECT_EQ(EncodeScene(plain).size(), 136u - 25u);
}

// A camera, a light, a billboard, a material with a 2 x 1 picture and one track of each
// kind, laid out field by field as the file layout gives them. The tracks animate objects
// the file does not have, so every stored value stays as read.
Bytes RecordsOfEveryKind() {
  Bytes b;
  b.Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f).Float(0.5f).Float(0.6f);  // clear, ambient
  b.Int(0);                                                                   // no meshes
  b.Int(1).Text("Cam").Int(2);                                                // camera: header only
  b.Int(1).Text("Lamp").Int(3).Float(0.25f).Float(0.5f).Float(0.75f);         // light: header, colour
  b.Int(1).Text("Glow").Int(4);                                               // billboard header
  b.Float(3.5f).Float(1.25f).Int(0);                                          // width, height, material
  b.Float(1.0f).Float(2.0f).Float(3.0f).Float(0.5f);                          // position x, y, z, w
  b.Int(1).Text("Pic");                                                       // material name
  b.Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f);                          // ambient
  b.Float(0.5f).Float(0.6f).Float(0.7f).Float(0.8f);                          // diffuse
  b.Float(0.75f).Float(0.25f);                                                // opacity, self-illumination
  b.Byte(1).Byte(1).Int(2).Int(1);                                            // texture, alpha, 2 x 1
  for (uint8_t texel : {10, 20, 30, 40, 50, 60, 70, 80}) b.Byte(texel);
  b.Int(-5).Int(100).Int(0).Int(25).Int(160);  // start, end, current, FPS, ticks per frame
  b.Int(4);                                    // tracks
  b.Int(1).Int(91);                            // mesh track: matrix keys, then visibility keys
  b.Int(1).Int(5);
  for (int i = 1; i <= 16; ++i) b.Float(float(i));
  b.Int(2).Int(0).Float(0.25f).Int(10).Float(0.75f);
  b.Int(2).Int(92).Int(1).Int(7).Float(4).Float(5).Float(6);  // position track
  b.Int(3).Int(93);                                           // camera track
  b.Int(2).Int(0).Float(0).Float(-10).Float(0).Int(20).Float(0).Float(-20).Float(0);  // positions
  b.Int(1).Int(0).Float(0).Float(0).Float(1);                                       // targets
  b.Int(1).Int(0).Float(50);                                                        // fields of view
  b.Int(1).Int(0).Float(0.125f);                                                    // rolls
  b.Int(4).Int(94).Int(1).Int(3).Float(7).Float(8).Float(9);  // second-point track
  return b;
}

std::vector<float> Components(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

TEST(SceneIOTest, HandLaidRecordsOfEveryKindLoadFieldByField) {
  const Bytes file = RecordsOfEveryKind();
  // Global 24, no meshes 4, camera 4 + 8, light 4 + 21, billboard 4 + 37, material 4 + 62
  // (4 + 32 + 8, then 1 + 1 + 4 + 4 + 8), keyframer 24; then the tracks, each 8 and its key
  // lists: 72 + 20, 20, 36 + 20 + 12 + 12, 20.
  ASSERT_EQ(file.Data.size(), 196u + 244u);
  std::unique_ptr<Scene> scene;
  ASSERT_EQ(LoadQuietly(file.Data, &scene), "");

  ASSERT_EQ(scene->Cameras.size(), 1u);
  EXPECT_STREQ(scene->Cameras[0]->Name, "Cam");
  EXPECT_EQ(scene->Cameras[0]->Id, 2);
  ASSERT_EQ(scene->Omnilights.size(), 1u);
  const Omnilight& lamp = *scene->Omnilights[0];
  EXPECT_STREQ(lamp.Name, "Lamp");
  EXPECT_EQ(lamp.Id, 3);
  EXPECT_THAT(Components(lamp.Color), testing::ElementsAre(0.25f, 0.5f, 0.75f, 1.0f));

  ASSERT_EQ(scene->Billboards.size(), 1u);
  const Billboard& glow = *scene->Billboards[0];
  EXPECT_STREQ(glow.Name, "Glow");
  EXPECT_EQ(glow.Id, 4);
  EXPECT_EQ(glow.Width, 3.5);
  EXPECT_EQ(glow.Height, 1.25);
  EXPECT_EQ(glow.MaterialIndex, 0);
  EXPECT_THAT(Components(glow.Position), testing::ElementsAre(1.0f, 2.0f, 3.0f, 0.5f));

  ASSERT_EQ(scene->Materials.size(), 1u);
  const Material& pic = *scene->Materials[0];
  EXPECT_EQ(glow.Material, &pic);
  EXPECT_STREQ(pic.Name, "Pic");
  EXPECT_THAT(Components(pic.Ambient), testing::ElementsAre(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_THAT(Components(pic.Diffuse), testing::ElementsAre(0.5f, 0.6f, 0.7f, 0.8f));
  EXPECT_EQ(pic.Opacity, 0.75f);
  EXPECT_EQ(pic.SelfIllumination, 0.25f);
  ASSERT_NE(pic.TextureSlot, nullptr);
  const TextureImage& image = *pic.TextureSlot->Image;
  EXPECT_TRUE(image.Alpha);
  EXPECT_EQ(image.Width, 2);
  EXPECT_EQ(image.Height, 1);
  EXPECT_THAT(image.Pixels, testing::ElementsAre(10, 20, 30, 40, 50, 60, 70, 80));

  const Keyframer& keyframer = scene->Keyframer;
  EXPECT_EQ(keyframer.StartFrame, -5);
  EXPECT_EQ(keyframer.EndFrame, 100);
  EXPECT_EQ(keyframer.CurrentFrame, 0);
  EXPECT_EQ(keyframer.FPS, 25);
  EXPECT_EQ(keyframer.TicksPerFrame, 160);
  ASSERT_EQ(keyframer.Tracks.size(), 4u);
  const auto times = [](const auto& keys) {
    std::vector<int32_t> result;
    for (const auto& key : keys) result.push_back(key.Time);
    return result;
  };
  const auto vectors = [](const VectorKeyList& list) {
    std::vector<float> result;
    for (const VectorKey& key : list.Keys()) result.insert(result.end(), {key.Value.x, key.Value.y, key.Value.z});
    return result;
  };

  const auto* mesh = dynamic_cast<const MeshTrack*>(keyframer.Tracks[0].get());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->ObjectId, 91);
  ASSERT_EQ(mesh->Transforms.Keys().size(), 1u);
  EXPECT_EQ(mesh->Transforms.Keys()[0].Time, 5);
  EXPECT_THAT(mesh->Transforms.Keys()[0].Value.m,
              testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));  // row-major
  EXPECT_THAT(times(mesh->Visibility.Keys()), testing::ElementsAre(0, 10));
  EXPECT_EQ(mesh->Visibility.Keys()[0].Value, 0.25f);
  EXPECT_EQ(mesh->Visibility.Keys()[1].Value, 0.75f);

  const auto* position = dynamic_cast<const PositionTrack*>(keyframer.Tracks[1].get());
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->ObjectId, 92);
  EXPECT_THAT(times(position->Positions.Keys()), testing::ElementsAre(7));
  EXPECT_THAT(vectors(position->Positions), testing::ElementsAre(4, 5, 6));

  const auto* camera = dynamic_cast<const CameraTrack*>(keyframer.Tracks[2].get());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->ObjectId, 93);
  EXPECT_THAT(times(camera->Positions.Keys()), testing::ElementsAre(0, 20));
  EXPECT_THAT(vectors(camera->Positions), testing::ElementsAre(0, -10, 0, 0, -20, 0));
  EXPECT_THAT(vectors(camera->Targets), testing::ElementsAre(0, 0, 1));
  ASSERT_EQ(camera->Fovs.Keys().size(), 1u);
  EXPECT_EQ(camera->Fovs.Keys()[0].Value, 50.0f);
  ASSERT_EQ(camera->Rolls.Keys().size(), 1u);
  EXPECT_EQ(camera->Rolls.Keys()[0].Value, 0.125f);

  const auto* point = dynamic_cast<const SecondPointTrack*>(keyframer.Tracks[3].get());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->ObjectId, 94);
  EXPECT_THAT(times(point->Points.Keys()), testing::ElementsAre(3));
  EXPECT_THAT(vectors(point->Points), testing::ElementsAre(7, 8, 9));

  // The writer lays the same bytes out from what was loaded.
  EXPECT_EQ(EncodeScene(*scene), file.Data);
}

TEST(SceneIOTest, InstancedMeshHasNoGeometryRecordAndMayReferForward) {
  Scene model;
  builders::AddInstance(model, "A", 1, 7);
  builders::Named(builders::AddMesh(model, builders::CyclingGeometry(8, 12)), "B", 7);
  builders::AddInstance(model, "C", 2, 7);
  std::vector<uint8_t> bytes = EncodeScene(model);
  // The instance's record ends with InstanceOf: 2 + 4 + 12 + 4 + 2 + 4 bytes.
  int32_t second;
  std::memcpy(&second, bytes.data() + 28 + 28, 4);
  ASSERT_EQ(bytes[28 + 28], 'B');
  std::unique_ptr<Scene> scene;
  ASSERT_EQ(LoadQuietly(bytes, &scene), "");
  EXPECT_EQ(scene->Meshes[0]->Geometry, scene->Meshes[1]->Geometry);
  EXPECT_EQ(scene->Meshes[2]->Geometry, scene->Meshes[1]->Geometry);
  EXPECT_EQ(scene->PolyCount(), 36);
}

TEST(SceneIOTest, KeyListCountOfMinusOneReadsNothing) {
  Scene model;
  auto track = std::make_unique<PositionTrack>();
  track->ObjectId = 3;
  model.Keyframer.Tracks.push_back(std::move(track));
  std::vector<uint8_t> bytes = EncodeScene(model);
  ASSERT_EQ(bytes.size(), 68u + 12u);
  fixtures::PutInt(bytes, 76, -1);
  std::unique_ptr<Scene> scene;
  ASSERT_EQ(LoadQuietly(bytes, &scene), "");
  ASSERT_EQ(scene->Keyframer.Tracks.size(), 1u);
  EXPECT_EQ(scene->Keyframer.Tracks[0]->ObjectId, 3);
  EXPECT_TRUE(scene->Keyframer.Tracks[0]->IsInert());  // no object 3
}

TEST(SceneIOTest, RoundTripKeepsEveryField) {
  std::unique_ptr<Scene> original = fixtures::MakeRichScene();
  std::vector<uint8_t> bytes = EncodeScene(*original);
  std::unique_ptr<Scene> loaded;
  ASSERT_EQ(LoadQuietly(bytes, &loaded), "");

  ASSERT_EQ(loaded->Meshes.size(), 3u);
  ASSERT_EQ(loaded->AllObjects.size(), 6u);
  const Mesh& copy = *loaded->Meshes[0];
  const Mesh& box = *loaded->Meshes[1];
  EXPECT_STREQ(box.Name, "Box");
  EXPECT_FALSE(box.BackfaceCulling);
  EXPECT_EQ(copy.Geometry, box.Geometry);
  EXPECT_EQ(copy.Material, loaded->Materials[1].get());
  EXPECT_EQ(box.Geometry->TexCoordCount, 3);
  EXPECT_EQ(box.Geometry->TextureFaces[2].TexCoordRef[1], &box.Geometry->TexCoords[0]);
  EXPECT_EQ(loaded->PolyCount(), 3 + 3 + 1);

  const Billboard& flare = *loaded->Billboards[0];
  EXPECT_EQ(flare.Width, 2.5);
  EXPECT_EQ(flare.Material, loaded->Materials[1].get());
  const Material& pictured = *loaded->Materials[1];
  EXPECT_FLOAT_EQ(pictured.Diffuse.w, 0.7f);
  EXPECT_EQ(pictured.SelfIllumination, 1.0f);
  EXPECT_TRUE(pictured.TextureSlot->Image->Alpha);

  // Posed at CurrentFrame 160, halfway through every two-key track.
  EXPECT_EQ(loaded->Keyframer.CurrentFrame, 160);
  EXPECT_FLOAT_EQ(box.Transform.m[3], 4.0f);
  EXPECT_FLOAT_EQ(float(box.Visibility), 0.5f);
  EXPECT_FLOAT_EQ(copy.Transform.m[3], 0.0f);  // no track: identity
  const Camera& camera = *loaded->Cameras[0];
  EXPECT_FLOAT_EQ(camera.Position.y, -15.0f);
  EXPECT_FLOAT_EQ(float(camera.Fov), 60.0f);
  EXPECT_FLOAT_EQ(float(camera.Roll), 0.5f);
  EXPECT_FLOAT_EQ(loaded->Omnilights[0]->Position.x, 6.0f);
  EXPECT_FLOAT_EQ(loaded->Omnilights[0]->Color.x, 0.9f);
  EXPECT_FLOAT_EQ(flare.Position.x, 2.0f);  // written by its second-point track
  for (const auto& track : loaded->Keyframer.Tracks) EXPECT_FALSE(track->IsInert()) << track->Type();

  // Byte for byte the same file again, once the one stored field that a
  // track poses (the billboard's position) is put back.
  loaded->Billboards[0]->Position = original->Billboards[0]->Position;
  std::vector<uint8_t> again = EncodeScene(*loaded);
  ASSERT_EQ(again.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(again[i], bytes[i]) << "byte " << i;

  // SetTime right after loading: unforced changes nothing, forced poses again.
  Mesh& posed = *loaded->Meshes[1];
  posed.Transform.m[3] = -1;
  loaded->SetTime(160, false);
  EXPECT_EQ(posed.Transform.m[3], -1.0f);
  loaded->SetTime(160, true);
  EXPECT_FLOAT_EQ(posed.Transform.m[3], 4.0f);
}

TEST(SceneIOTest, MissingFileFailsWithTheNotFoundLine) {
  SceneIO io;
  auto scene = std::make_unique<Scene>();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(io.Load(scene, "no/such/file.vx8"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "SceneIO: Loading \"no/such/file.vx8\"\nSceneIO: Error ... File not found\n");
  EXPECT_EQ(scene, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(io.Load(scene, "."));  // a directory opens but is no scene file
  EXPECT_NE(testing::internal::GetCapturedStdout().find("SceneIO: Error ... not a regular file\n"), std::string::npos);
}

TEST(SceneIOTest, ABadFileLogsTheSectionsReadThenOneErrorLine) {
  Bytes file = OneTriangle192();
  fixtures::PutInt(file.Data, TriangleFaceAt + 4, 9);
  std::unique_ptr<Scene> scene;
  bool loaded = true;
  std::string log = LoadFile("bad.vx8", file.Data, scene, loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(scene, nullptr);
  EXPECT_EQ(log,
            "SceneIO: Loading \"bad.vx8\"\n"
            "  LoadGlobal\n"
            "  LoadMeshes ... 1 total\n"
            "SceneIO: Error ... mesh 0 face 0 vertex index 9 out of range (3 vertices) at byte 108\n");
}

// Counts, sizes, indices and kinds that cannot be right: each fails at once
// with its cause and offset, allocating nothing for the bogus count.
TEST(SceneIOTest, DamagedFieldsFailWithTheirCause) {
  const std::vector<uint8_t> triangle = OneTriangle192().Data;
  const std::vector<uint8_t> empty = EmptyScene68().Data;
  const std::vector<uint8_t> picture = PictureScene(false);
  Scene textured;
  builders::Named(builders::AddMesh(textured, builders::CyclingGeometry(3, 1, 1)), "T", 1);
  const std::vector<uint8_t> texturedBytes = EncodeScene(textured);
  Scene oneTrack;
  oneTrack.Keyframer.Tracks.push_back(std::make_unique<SecondPointTrack>());
  const std::vector<uint8_t> trackBytes = EncodeScene(oneTrack);

  struct Row {
    const char* name;
    const std::vector<uint8_t>& base;
    size_t offset;
    int32_t value;
    const char* error;
  } rows[] = {
      {"mesh count", triangle, 24, 2000000000, "mesh count 2000000000 cannot fit in the 164 bytes that remain at byte 24"},
      {"camera count", empty, 28, 0x7fffffff, "camera count 2147483647 cannot fit in the 36 bytes that remain at byte 28"},
      {"material count", empty, 40, 3, "material count 3 cannot fit in the 24 bytes that remain at byte 40"},
      {"vertex count", triangle, TriangleCountsAt, 2000000000,
       "mesh 0 geometry of 2000000000 vertices, 0 texture coordinates and 1 faces needs 24000000048 bytes but only "
       "124 remain at byte 56"},
      {"face count", triangle, TriangleCountsAt + 8, 0x7fffffff,
       "mesh 0 geometry of 3 vertices, 0 texture coordinates and 2147483647 faces needs 103079215092 bytes but only "
       "124 remain at byte 56"},
      {"vertex index", triangle, TriangleFaceAt, 3, "mesh 0 face 0 vertex index 3 out of range (3 vertices) at byte 104"},
      {"negative vertex index", triangle, TriangleFaceAt + 8, -1,
       "mesh 0 face 0 vertex index -1 out of range (3 vertices) at byte 112"},
      {"texture coordinate index", texturedBytes, 160 + 4, 1,
       "mesh 0 face 0 texture coordinate index 1 out of range (1 texture coordinates) at byte 164"},
      {"picture width", picture, PictureFlagAt + 2, 65536,
       "material 0 picture of 65536 x 2 needs 524288 bytes but only 40 remain at byte 88"},
      {"picture overflow", picture, PictureFlagAt + 6, 0x7fffffff,
       "material 0 picture of 2 x 2147483647 needs 17179869176 bytes but only 40 remain at byte 88"},
      {"negative picture", picture, PictureFlagAt + 2, -2, "material 0 picture size -2 x 2 is negative at byte 88"},
      {"track count", empty, 64, 1000, "track count 1000 cannot fit in the 0 bytes that remain at byte 64"},
      {"track kind 0", trackBytes, 68, 0, "track 0 has unknown kind 0 (expected 1 to 4) at byte 68"},
      {"track kind 5", trackBytes, 68, 5, "track 0 has unknown kind 5 (expected 1 to 4) at byte 68"},
      {"key count", trackBytes, 76, 2000000000,
       "track 0 key count 2000000000 cannot fit in the 0 bytes that remain at byte 76"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> bytes = row.base;
    ASSERT_LE(row.offset + 4, bytes.size());
    fixtures::PutInt(bytes, row.offset, row.value);
    EXPECT_EQ(LoadQuietly(bytes), row.error);
  }
}

TEST(SceneIOTest, NamesMustEndWithin512Bytes) {
  Scene model;
  std::string longest(511, 'n');
  builders::AddInstance(model, longest.c_str(), 1, 9);
  std::vector<uint8_t> bytes = EncodeScene(model);
  std::unique_ptr<Scene> scene;
  ASSERT_EQ(LoadQuietly(bytes, &scene), "");
  EXPECT_EQ(std::string(scene->Meshes[0]->Name), longest);

  bytes[28 + 511] = 'n';  // the terminator becomes the 512th character
  EXPECT_EQ(LoadQuietly(bytes), "name of mesh 0 is longer than 511 characters at byte 28");

  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 28 + 100);
  EXPECT_EQ(LoadQuietly(cut), "file ends inside the name of mesh 0 at byte 28");
}

// A rich fixture cut at every length short of its end: always a clean failure.
TEST(SceneIOTest, EveryTruncationFailsCleanly) {
  const std::vector<uint8_t> bytes = fixtures::RichSceneBytes();
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    // A fresh allocation of exactly `length` bytes, so ASan sees any over-read.
    std::unique_ptr<uint8_t[]> cut(new uint8_t[length > 0 ? length : 1]);
    std::memcpy(cut.get(), bytes.data(), length);
    SceneIO io;
    io.Log = nullptr;
    std::unique_ptr<Scene> scene;
    ASSERT_FALSE(io.LoadFromMemory(scene, cut.get(), length, "cut"));
    EXPECT_EQ(scene, nullptr);
    EXPECT_NE(io.LastError.find(" at byte "), std::string::npos) << io.LastError;
  }
  // Bytes after the last track are ignored.
  std::vector<uint8_t> longer = bytes;
  longer.resize(bytes.size() + 7, 0xEE);
  EXPECT_EQ(LoadQuietly(longer), "");
}

// The byte offset an error line ends with (" at byte N"), or -1 when it names none.
long long ByteOffsetOf(const std::string& error) {
  const std::string marker = " at byte ";
  const size_t at = error.rfind(marker);
  if (at == std::string::npos) return -1;
  const std::string digits = error.substr(at + marker.size());
  if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(digits);
}

// Every 32-bit field set to hostile values in turn: the file fails or loads, never
// crashes, and every refusal names the byte of the file where it stopped.
TEST(SceneIOTest, HostileValuesAtEveryWordNeverCrash) {
  const std::vector<uint8_t> bytes = fixtures::RichSceneBytes();
  const int32_t hostile[] = {-1, 0x7fffffff, INT32_MIN, 0x10000};
  size_t refusals = 0;
  std::vector<std::string> unplaced;  // refusals that name no byte within the file
  for (size_t offset = 0; offset + 4 <= bytes.size(); ++offset) {
    for (int32_t value : hostile) {
      std::vector<uint8_t> damaged = bytes;
      fixtures::PutInt(damaged, offset, value);
      std::unique_ptr<Scene> scene;
      const std::string error = LoadQuietly(damaged, &scene);
      if (scene != nullptr) {
        scene->SetTime(value, false);
        continue;
      }
      ++refusals;
      const long long at = ByteOffsetOf(error);
      if (at < 0 || at > static_cast<long long>(bytes.size())) {
        unplaced.push_back(std::to_string(value) + " at " + std::to_string(offset) + ": " + error);
      }
    }
  }
  EXPECT_GT(refusals, 100u) << "hostile counts and indices are refused";
  EXPECT_TRUE(unplaced.empty()) << unplaced.size() << " refusals name no byte, the first: " << unplaced.front();
}

TEST(SceneIOTest, OneLoaderLoadsFilesOneAfterAnother) {
  SceneIO io;
  io.Log = nullptr;
  std::vector<uint8_t> good = fixtures::RichSceneBytes();
  std::vector<uint8_t> bad(good.begin(), good.begin() + 50);
  std::unique_ptr<Scene> first;
  std::unique_ptr<Scene> second;
  EXPECT_TRUE(io.LoadFromMemory(first, good.data(), good.size(), "a"));
  EXPECT_FALSE(io.LoadFromMemory(second, bad.data(), bad.size(), "b"));
  EXPECT_FALSE(io.LastError.empty());
  EXPECT_TRUE(io.LoadFromMemory(second, good.data(), good.size(), "c"));
  EXPECT_TRUE(io.LastError.empty());
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
}

TEST(SceneWriterTest, WriteSceneReportsAnUnwritablePath) {
  Scene scene;
  std::string error;
  EXPECT_FALSE(WriteScene(scene, "no/such/dir/out.vx8", error));
  EXPECT_NE(error.find("no/such/dir/out.vx8"), std::string::npos);
  support::TempFolder folder;
  const std::string written = folder.File("written.vx8");
  EXPECT_TRUE(WriteScene(scene, written.c_str(), error)) << error;
  std::unique_ptr<Scene> loaded;
  SceneIO io;
  io.Log = nullptr;
  EXPECT_TRUE(io.Load(loaded, written.c_str()));
}

}  // namespace
