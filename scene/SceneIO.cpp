// The scene file reader. A file is read into memory with one read and parsed
// from there; every field is bounds-checked, every count and picture size is
// weighed against the bytes that remain before anything is allocated, and
// every index is checked against its array, so a damaged file fails with one
// "SceneIO: Error ... <cause> at byte <offset>" line instead of crashing.
// Called by the Script at start-up, by vx8-info and by the fuzz target.
#include "scene/SceneIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "SceneIO copies little-endian file fields straight into memory"
#endif

namespace {

// Smallest record of each section, used to reject counts the remaining bytes
// cannot possibly hold before any storage is made for them.
constexpr uint64_t MinMeshBytes = 1 + 4 + 12 + 4 + 1 + 1 + 4;  // empty name, instanced
// A camera record is only a name terminator and an Id: 1 + 4 = 5 bytes.
constexpr uint64_t MinCameraBytes = 1 + 4;
constexpr uint64_t MinOmnilightBytes = 1 + 4 + 12;
// Name terminator, Id, width, height, material index and a four-float position.
constexpr uint64_t MinBillboardBytes = 1 + 4 + 4 + 4 + 4 + 16;
// Name terminator, ambient and diffuse (four floats each), opacity, self-illumination and the
// picture flag.
constexpr uint64_t MinMaterialBytes = 1 + 16 + 16 + 4 + 4 + 1;  // no picture
// Kind, object Id and one key count.
constexpr uint64_t MinTrackBytes = 4 + 4 + 4;                   // one empty key list
// Three floats per vertex; w is not stored.
constexpr uint64_t VertexBytes = 12;
constexpr uint64_t TexCoordBytes = 8;
// Three vertex indices (12) plus three normals of three floats (36).
constexpr uint64_t FaceBytes = 48;
// A textured face adds three texture-coordinate indices: 48 + 12.
constexpr uint64_t TexturedFaceBytes = 60;
// Time plus three floats; a scalar key is time plus one float, a matrix key time plus sixteen
// floats (4 + 64).
constexpr uint64_t VectorKeyBytes = 16;
constexpr uint64_t ScalarKeyBytes = 8;
constexpr uint64_t MatrixKeyBytes = 68;

// Walks the file's bytes. Every reader function checks before it reads and
// returns false after recording the first failure; the unchecked Take*
// helpers are only used after such a check.
class SceneParser {
 public:
  // The parser does not own `data`; the bytes must outlive it, and reading starts at offset 0.
  SceneParser(const uint8_t* data, size_t size, std::FILE* log) : Data(data), Size(size), Log(log) {}

  bool Parse(Scene& scene);
  const std::string& Error() const { return ErrorText; }

 private:
  // Each advance of Position is preceded by a check against Left(), so Position never passes Size
  // and this subtraction cannot wrap.
  size_t Left() const { return Size - Position; }

  // Records the failure "<cause> at byte <offset>" and returns false.
  bool Fail(size_t offset, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Fails unless `bytes` more bytes remain; `what` names the record being read.
  bool Need(uint64_t bytes, const char* what, int32_t index);

  // memcpy reads the field whatever its alignment; the #error above guarantees the byte order
  // matches the file.
  int32_t TakeInt() {
    int32_t value;
    std::memcpy(&value, Data + Position, 4);
    Position += 4;
    return value;
  }
  float TakeFloat() {
    float value;
    std::memcpy(&value, Data + Position, 4);
    Position += 4;
    return value;
  }
  uint8_t TakeByte() { return Data[Position++]; }
  // Three floats; w is set to 1.
  Vector4 TakeColor() {
    float r = TakeFloat();
    float g = TakeFloat();
    float b = TakeFloat();
    return Vector4(r, g, b, 1.0f);
  }
  Vector4 TakeVector4() {
    float x = TakeFloat();
    float y = TakeFloat();
    float z = TakeFloat();
    float w = TakeFloat();
    return Vector4(x, y, z, w);
  }

  void LogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool ReadString(char (&name)[NameLength], const char* what, int32_t index);
  bool ReadObjectHeader(SceneObject& object, const char* what, int32_t index);
  // Reads a section count, logs its line, and checks it against the bytes left.
  bool ReadSectionCount(const char* label, const char* what, uint64_t minRecordBytes, int32_t& count);

  bool LoadGlobal(Scene& scene);
  bool LoadMeshes(Scene& scene);
  bool ReadGeometry(MeshGeometry& geometry, int32_t meshIndex);
  bool LoadCameras(Scene& scene);
  bool LoadOmnilights(Scene& scene);
  bool LoadBillboards(Scene& scene);
  bool LoadMaterials(Scene& scene);
  bool ReadPicture(Material& material, int32_t materialIndex);
  bool LoadKeyframer(Scene& scene);
  bool ReadTrack(Scene& scene, int32_t trackIndex);
  bool ReadKeyCount(int32_t trackIndex, uint64_t keyBytes, int32_t& count);
  // Reads a key count, checks it against the bytes left, then the keys.
  template <typename KeyList, typename TakeKey>
  bool ReadKeyList(KeyList& keys, int32_t trackIndex, uint64_t keyBytes, TakeKey takeKey);
  bool ReadKeys(VectorKeyList& keys, int32_t trackIndex);
  bool ReadKeys(ScalarKeyList& keys, int32_t trackIndex);
  bool ReadKeys(MatrixKeyList& keys, int32_t trackIndex);

  const uint8_t* Data;
  size_t Size;
  size_t Position = 0;
  std::FILE* Log;
  std::string ErrorText;
};

void SceneParser::LogLine(const char* format, ...) {
  if (Log == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(Log, format, args);
  va_end(args);
  std::fputc('\n', Log);
  std::fflush(Log);
}

// Returns false in every case, so callers can write `return Fail(...)`. The cause is cut at 255
// characters.
bool SceneParser::Fail(size_t offset, const char* format, ...) {
  if (!ErrorText.empty()) return false;  // the first cause is the one that matters
  char cause[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(cause, sizeof cause, format, args);
  va_end(args);
  char line[320];
  std::snprintf(line, sizeof line, "%s at byte %zu", cause, offset);
  ErrorText = line;
  return false;
}

// A negative index marks a section with no record number, such as the global or keyframer section.
bool SceneParser::Need(uint64_t bytes, const char* what, int32_t index) {
  if (bytes <= Left()) return true;
  if (index < 0) return Fail(Position, "file ends inside %s", what);
  return Fail(Position, "file ends inside %s %" PRId32, what, index);
}

bool SceneParser::ReadString(char (&name)[NameLength], const char* what, int32_t index) {
  // The terminator must appear in the first 512 bytes, which allows at most 511 characters. If 512
  // bytes remain with no zero among them, the name is too long. If fewer remain, including none,
  // the file ended first.
  size_t window = Left() < static_cast<size_t>(NameLength) ? Left() : static_cast<size_t>(NameLength);
  const void* end = std::memchr(Data + Position, 0, window);
  if (end == nullptr) {
    if (window < static_cast<size_t>(NameLength)) {
      return Fail(Position, "file ends inside the name of %s %" PRId32, what, index);
    }
    return Fail(Position, "name of %s %" PRId32 " is longer than %d characters", what, index, NameLength - 1);
  }
  size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (Data + Position));
  std::memset(name, 0, NameLength);
  std::memcpy(name, Data + Position, length);
  // Skips the terminator as well as the characters.
  Position += length + 1;
  return true;
}

bool SceneParser::ReadObjectHeader(SceneObject& object, const char* what, int32_t index) {
  if (!ReadString(object.Name, what, index)) return false;
  if (!Need(4, what, index)) return false;
  object.Id = TakeInt();
  return true;
}

// The error offset points at the count itself rather than past it. The product cannot overflow: at
// most 2^31 - 1 times a few dozen bytes. For example, 1000 cameras need at least 5000 bytes.
bool SceneParser::ReadSectionCount(const char* label, const char* what, uint64_t minRecordBytes, int32_t& count) {
  size_t countAt = Position;
  if (Left() < 4) return Fail(Position, "file ends inside the %s count", what);
  count = TakeInt();
  LogLine("  %s ... %" PRId32 " total", label, count);
  // A count of zero or below means an empty section and is logged as read.
  if (count <= 0) {
    count = 0;
    return true;
  }
  if (static_cast<uint64_t>(count) * minRecordBytes > Left()) {
    return Fail(countAt, "%s count %" PRId32 " cannot fit in the %zu bytes that remain", what, count, Left());
  }
  return true;
}

bool SceneParser::LoadGlobal(Scene& scene) {
  LogLine("  LoadGlobal");
  // Two colours of three floats each, so w becomes 1 in both.
  if (!Need(24, "global section", -1)) return false;
  scene.ClearColor = TakeColor();
  scene.AmbientColor = TakeColor();
  return true;
}

bool SceneParser::LoadMeshes(Scene& scene) {
  int32_t count = 0;
  if (!ReadSectionCount("LoadMeshes", "mesh", MinMeshBytes, count)) return false;
  // The reserve is bounded, because the count has already been checked against the bytes left.
  scene.Meshes.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto mesh = std::make_unique<Mesh>();
    if (!ReadObjectHeader(*mesh, "mesh", i)) return false;
    // Colour 12, material index 4, two flag bytes and InstanceOf 4: 22 bytes.
    if (!Need(12 + 4 + 1 + 1 + 4, "mesh", i)) return false;
    mesh->Color = TakeColor();
    mesh->MaterialIndex = TakeInt();
    mesh->BackfaceCulling = TakeByte() == 1;  // only 1 means true
    TakeByte();                               // second flag, unused
    mesh->InstanceOf = TakeInt();
    // Only -1 brings geometry data. Any other value, even another negative one, marks an instance
    // with no geometry in the file, and Link fills it in later.
    if (mesh->InstanceOf == -1) {
      mesh->OwnedGeometry = std::make_unique<MeshGeometry>();
      mesh->Geometry = mesh->OwnedGeometry.get();
      if (!ReadGeometry(*mesh->OwnedGeometry, i)) return false;
    }
    // Once a read fails, the mesh being built is freed with its unique_ptr; the meshes already
    // added stay in `scene`.
    scene.AddMesh(std::move(mesh));
  }
  return true;
}

bool SceneParser::ReadGeometry(MeshGeometry& geometry, int32_t meshIndex) {
  if (!Need(12, "geometry of mesh", meshIndex)) return false;
  size_t countsAt = Position;
  int32_t vertexCount = TakeInt();
  int32_t texCoordCount = TakeInt();
  int32_t faceCount = TakeInt();
  // A count of 0 or less means no elements, as everywhere in the format.
  if (vertexCount < 0) vertexCount = 0;
  if (texCoordCount < 0) texCoordCount = 0;
  if (faceCount < 0) faceCount = 0;
  bool textured = texCoordCount > 0;
  // When there are any texture coordinates, every face is 60 bytes, not just some of them.
  uint64_t faceBytes = textured ? TexturedFaceBytes : FaceBytes;
  // Worked out in 64 bits. For example, 3 vertices, no texture coordinates and 1 face need 36 + 48
  // = 84 bytes.
  uint64_t needed = static_cast<uint64_t>(vertexCount) * VertexBytes +
                    static_cast<uint64_t>(texCoordCount) * TexCoordBytes + static_cast<uint64_t>(faceCount) * faceBytes;
  if (needed > Left()) {
    return Fail(countsAt,
                "mesh %" PRId32 " geometry of %" PRId32 " vertices, %" PRId32 " texture coordinates and %" PRId32
                " faces needs %" PRIu64 " bytes but only %zu remain",
                meshIndex, vertexCount, texCoordCount, faceCount, needed, Left());
  }
  // Everything below lies within the file: read without further checks,
  // through a local cursor, each element built once and appended into
  // storage reserved once.
  const uint8_t* cursor = Data + Position;
  geometry.Vertices.reserve(static_cast<size_t>(vertexCount));
  for (int32_t v = 0; v < vertexCount; ++v, cursor += VertexBytes) {
    float xyz[3];
    std::memcpy(xyz, cursor, sizeof xyz);
    geometry.Vertices.emplace_back(xyz[0], xyz[1], xyz[2], 1.0f);
  }
  geometry.TexCoords.reserve(static_cast<size_t>(texCoordCount));
  for (int32_t t = 0; t < texCoordCount; ++t, cursor += TexCoordBytes) {
    TexCoord coord;
    std::memcpy(&coord.u, cursor, 4);
    std::memcpy(&coord.v, cursor + 4, 4);
    geometry.TexCoords.push_back(coord);
  }
  geometry.Faces.reserve(static_cast<size_t>(faceCount));
  if (textured) geometry.TextureFaces.reserve(static_cast<size_t>(faceCount));
  // As unsigned values, negative indices become huge: -1 becomes 4294967295. One comparison
  // therefore rejects both negative and too-large indices.
  const uint32_t vertexLimit = static_cast<uint32_t>(vertexCount);
  const uint32_t texCoordLimit = static_cast<uint32_t>(texCoordCount);
  // Taken after every vertex is appended. The vectors are not resized afterwards, so VertexRef and
  // TexCoordRef stay valid while the geometry is unchanged.
  const Vector4* vertices = geometry.Vertices.data();
  const TexCoord* texCoords = geometry.TexCoords.data();
  for (int32_t f = 0; f < faceCount; ++f, cursor += faceBytes) {
    Face face;
    std::memcpy(face.VertexIndex, cursor, 12);
    for (int k = 0; k < 3; ++k) {
      if (static_cast<uint32_t>(face.VertexIndex[k]) >= vertexLimit) {
        // The offset names the exact index field: the face start plus 4 bytes per corner.
        return Fail(static_cast<size_t>(cursor - Data) + 4 * static_cast<size_t>(k),
                    "mesh %" PRId32 " face %" PRId32 " vertex index %" PRId32 " out of range (%" PRId32 " vertices)",
                    meshIndex, f, face.VertexIndex[k], vertexCount);
      }
      face.VertexRef[k] = vertices + face.VertexIndex[k];
    }
    float normals[9];
    std::memcpy(normals, cursor + 12, sizeof normals);
    // Each corner's normal is three floats starting at byte 12 of the face; w is set to 1.
    for (int k = 0; k < 3; ++k) face.Normal[k] = Vector4(normals[3 * k], normals[3 * k + 1], normals[3 * k + 2], 1.0f);
    geometry.Faces.push_back(face);
    if (!textured) continue;
    TextureFace textureFace;
    // The texture-coordinate indices follow the 48 bytes of the untextured face.
    std::memcpy(textureFace.TexCoordIndex, cursor + 48, 12);
    for (int k = 0; k < 3; ++k) {
      if (static_cast<uint32_t>(textureFace.TexCoordIndex[k]) >= texCoordLimit) {
        return Fail(static_cast<size_t>(cursor - Data) + 48 + 4 * static_cast<size_t>(k),
                    "mesh %" PRId32 " face %" PRId32 " texture coordinate index %" PRId32 " out of range (%" PRId32
                    " texture coordinates)",
                    meshIndex, f, textureFace.TexCoordIndex[k], texCoordCount);
      }
      textureFace.TexCoordRef[k] = texCoords + textureFace.TexCoordIndex[k];
    }
    geometry.TextureFaces.push_back(textureFace);
  }
  // Position moves only after the whole block succeeds.
  Position = static_cast<size_t>(cursor - Data);
  geometry.VertexCount = vertexCount;
  geometry.TexCoordCount = texCoordCount;
  geometry.FaceCount = faceCount;
  return true;
}

bool SceneParser::LoadCameras(Scene& scene) {
  int32_t count = 0;
  if (!ReadSectionCount("LoadCameras", "camera", MinCameraBytes, count)) return false;
  scene.Cameras.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto camera = std::make_unique<Camera>();
    // The record holds only the header. Position, Target, Roll and Fov keep their defaults until a
    // track writes them.
    if (!ReadObjectHeader(*camera, "camera", i)) return false;
    scene.AddCamera(std::move(camera));
  }
  return true;
}

bool SceneParser::LoadOmnilights(Scene& scene) {
  int32_t count = 0;
  if (!ReadSectionCount("LoadOmnilights", "omnilight", MinOmnilightBytes, count)) return false;
  scene.Omnilights.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto light = std::make_unique<Omnilight>();
    if (!ReadObjectHeader(*light, "omnilight", i)) return false;
    if (!Need(12, "omnilight", i)) return false;
    // The record carries no position; Position keeps its default until a track writes it.
    light->Color = TakeColor();
    scene.AddOmnilight(std::move(light));
  }
  return true;
}

bool SceneParser::LoadBillboards(Scene& scene) {
  int32_t count = 0;
  if (!ReadSectionCount("LoadBillboards", "billboard", MinBillboardBytes, count)) return false;
  scene.Billboards.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto billboard = std::make_unique<Billboard>();
    if (!ReadObjectHeader(*billboard, "billboard", i)) return false;
    if (!Need(4 + 4 + 4 + 16, "billboard", i)) return false;
    // Stored as float in the file and widened to double.
    billboard->Width = TakeFloat();
    billboard->Height = TakeFloat();
    billboard->MaterialIndex = TakeInt();
    billboard->Position = TakeVector4();
    scene.AddBillboard(std::move(billboard));
  }
  return true;
}

bool SceneParser::LoadMaterials(Scene& scene) {
  int32_t count = 0;
  if (!ReadSectionCount("LoadMaterials", "material", MinMaterialBytes, count)) return false;
  scene.Materials.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto material = std::make_unique<Material>();
    // A material has a name but no Id, and AddMaterial keeps it out of AllObjects. Meshes and
    // billboards reach it by its index in file order.
    if (!ReadString(material->Name, "material", i)) return false;
    if (!Need(16 + 16 + 4 + 4 + 1, "material", i)) return false;
    material->Ambient = TakeVector4();
    material->Diffuse = TakeVector4();
    material->Opacity = TakeFloat();
    material->SelfIllumination = TakeFloat();
    if (TakeByte() != 0 && !ReadPicture(*material, i)) return false;  // any non-zero flag means a picture
    scene.AddMaterial(std::move(material));
  }
  return true;
}

bool SceneParser::ReadPicture(Material& material, int32_t materialIndex) {
  // Alpha flag, width and height come first.
  if (!Need(1 + 4 + 4, "picture of material", materialIndex)) return false;
  bool alpha = TakeByte() == 1;  // only 1 means true
  size_t sizeAt = Position;
  int32_t width = TakeInt();
  int32_t height = TakeInt();
  if (width < 0 || height < 0) {
    return Fail(sizeAt, "material %" PRId32 " picture size %" PRId32 " x %" PRId32 " is negative", materialIndex,
                width, height);
  }
  // Both sides are below 2^31, so the product of the three fits in 64 bits.
  uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  if (bytes > Left()) {
    return Fail(sizeAt, "material %" PRId32 " picture of %" PRId32 " x %" PRId32 " needs %" PRIu64
                " bytes but only %zu remain", materialIndex, width, height, bytes, Left());
  }
  auto image = std::make_unique<TextureImage>();
  image->Width = width;
  image->Height = height;
  image->Alpha = alpha;
  image->Pixels.assign(Data + Position, Data + Position + bytes);  // one copy, no zero fill first
  Position += static_cast<size_t>(bytes);
  material.TextureSlot = std::make_unique<TextureSlot>();
  material.TextureSlot->Image = std::move(image);
  return true;
}

bool SceneParser::LoadKeyframer(Scene& scene) {
  // Five keyframer fields and the track count, six 32-bit integers.
  if (!Need(6 * 4, "keyframer section", -1)) return false;
  ::Keyframer& keyframer = scene.Keyframer;
  keyframer.StartFrame = TakeInt();
  keyframer.EndFrame = TakeInt();
  // ParseScene poses the scene at this time once loading succeeds.
  keyframer.CurrentFrame = TakeInt();
  keyframer.FPS = TakeInt();
  keyframer.TicksPerFrame = TakeInt();
  size_t countAt = Position;
  int32_t count = TakeInt();
  LogLine("  LoadKeyframer ... %" PRId32 " total", count);
  LogLine("    StartFrame     : %" PRId32, keyframer.StartFrame);
  LogLine("    EndFrame       : %" PRId32, keyframer.EndFrame);
  LogLine("    CurrentFrame   : %" PRId32, keyframer.CurrentFrame);
  LogLine("    FPS            : %" PRId32, keyframer.FPS);
  LogLine("    TicksPerFrame  : %" PRId32, keyframer.TicksPerFrame);
  // Zero or a negative count means no tracks.
  if (count <= 0) return true;
  if (static_cast<uint64_t>(count) * MinTrackBytes > Left()) {
    return Fail(countAt, "track count %" PRId32 " cannot fit in the %zu bytes that remain", count, Left());
  }
  keyframer.Tracks.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadTrack(scene, i)) return false;
  }
  return true;
}

bool SceneParser::ReadTrack(Scene& scene, int32_t trackIndex) {
  if (!Need(8, "track", trackIndex)) return false;
  size_t typeAt = Position;
  int32_t type = TakeInt();
  int32_t objectId = TakeInt();
  // Returns null for an unknown kind.
  std::unique_ptr<Track> track = MakeTrack(type);
  // Without a known kind the length of the record is unknown, so nothing
  // after it can be read.
  if (track == nullptr) {
    return Fail(typeAt, "track %" PRId32 " has unknown kind %" PRId32 " (expected 1 to 4)", trackIndex, type);
  }
  bool read = false;
  // The downcasts depend on MakeTrack building the class that matches each kind. A kind it accepts
  // other than 1 to 3 is read as a SecondPointTrack.
  switch (type) {
    case 1: {
      auto& mesh = static_cast<MeshTrack&>(*track);
      // The order of the key lists is fixed by the format: transforms then visibility; for
      // cameras, positions, targets, fovs, then rolls.
      read = ReadKeys(mesh.Transforms, trackIndex) && ReadKeys(mesh.Visibility, trackIndex);
      break;
    }
    case 2:
      read = ReadKeys(static_cast<PositionTrack&>(*track).Positions, trackIndex);
      break;
    case 3: {
      auto& camera = static_cast<CameraTrack&>(*track);
      read = ReadKeys(camera.Positions, trackIndex) && ReadKeys(camera.Targets, trackIndex) &&
             ReadKeys(camera.Fovs, trackIndex) && ReadKeys(camera.Rolls, trackIndex);
      break;
    }
    default:
      read = ReadKeys(static_cast<SecondPointTrack&>(*track).Points, trackIndex);
      break;
  }
  if (!read) return false;
  // Only the object Id is stored here; Link turns it into TargetObject after every object is
  // loaded.
  track->ObjectId = objectId;
  scene.Keyframer.Tracks.push_back(std::move(track));
  return true;
}

bool SceneParser::ReadKeyCount(int32_t trackIndex, uint64_t keyBytes, int32_t& count) {
  if (!Need(4, "key list of track", trackIndex)) return false;
  size_t countAt = Position;
  count = TakeInt();
  if (count <= 0) {
    count = 0;  // 0 or less: no keys follow
    return true;
  }
  // The whole key list is checked at once, which is why ReadKeyList reads the keys without further
  // checks.
  if (static_cast<uint64_t>(count) * keyBytes > Left()) {
    return Fail(countAt, "track %" PRId32 " key count %" PRId32 " cannot fit in the %zu bytes that remain", trackIndex,
                count, Left());
  }
  return true;
}

template <typename KeyList, typename TakeKey>
bool SceneParser::ReadKeyList(KeyList& keys, int32_t trackIndex, uint64_t keyBytes, TakeKey takeKey) {
  int32_t count = 0;
  if (!ReadKeyCount(trackIndex, keyBytes, count)) return false;
  keys.Reserve(static_cast<size_t>(count));
  // Each takeKey call consumes exactly the keyBytes that ReadKeyCount allowed for.
  for (int32_t i = 0; i < count; ++i) keys.Append(takeKey());
  return true;
}

bool SceneParser::ReadKeys(VectorKeyList& keys, int32_t trackIndex) {
  return ReadKeyList(keys, trackIndex, VectorKeyBytes, [this] {
    VectorKey key;
    key.Time = TakeInt();
    key.Value = TakeColor();  // w becomes 1
    return key;
  });
}

bool SceneParser::ReadKeys(ScalarKeyList& keys, int32_t trackIndex) {
  return ReadKeyList(keys, trackIndex, ScalarKeyBytes, [this] {
    ScalarKey key;
    key.Time = TakeInt();
    key.Value = TakeFloat();
    return key;
  });
}

bool SceneParser::ReadKeys(MatrixKeyList& keys, int32_t trackIndex) {
  return ReadKeyList(keys, trackIndex, MatrixKeyBytes, [this] {
    MatrixKey key;
    key.Time = TakeInt();
    // The sixteen floats are copied in the order they are stored, which is also Matrix4's
    // row-major order.
    std::memcpy(key.Value.m, Data + Position, sizeof key.Value.m);
    Position += sizeof key.Value.m;
    return key;
  });
}

bool SceneParser::Parse(Scene& scene) {
  // Reading ends after the last track; bytes beyond it are ignored.
  return LoadGlobal(scene) && LoadMeshes(scene) && LoadCameras(scene) && LoadOmnilights(scene) &&
         LoadBillboards(scene) && LoadMaterials(scene) && LoadKeyframer(scene);
}

void WriteLine(std::FILE* log, const char* text) {
  if (log == nullptr) return;
  std::fputs(text, log);
  std::fputc('\n', log);
  std::fflush(log);
}

void WriteLoadingLine(std::FILE* log, const char* name) {
  if (log == nullptr) return;
  // A null name prints empty quotes.
  std::fprintf(log, "SceneIO: Loading \"%s\"\n", name != nullptr ? name : "");
  std::fflush(log);
}

}  // namespace

// Parses bytes into a new scene; shared by Load and LoadFromMemory once the
// "Loading" line is out.
static bool ParseScene(std::unique_ptr<Scene>& result, const uint8_t* data, size_t size, std::FILE* log,
                       std::string& error) {
  auto scene = std::make_unique<Scene>();
  SceneParser parser(data, size, log);
  if (!parser.Parse(*scene)) {
    error = parser.Error();
    WriteLine(log, ("SceneIO: Error ... " + error).c_str());
    // `result` stays empty; both callers reset it before calling.
    return false;  // the half-read scene goes with `scene`
  }
  scene->Link();
  // Forced, because CurrentFrame was just read from the file: without `force`, SetTime would see
  // the scene already at that time and pose nothing.
  scene->SetTime(scene->Keyframer.CurrentFrame, true);
  result = std::move(scene);
  WriteLine(log, "SceneIO: Done!");
  return true;
}

bool SceneIO::LoadFromMemory(std::unique_ptr<Scene>& result, const uint8_t* data, size_t size,
                             const char* nameForLog) {
  result.reset();
  LastError.clear();
  WriteLoadingLine(Log, nameForLog);
  // Null data is parsed as zero bytes from a valid address, so it fails in the global section at
  // byte 0 instead of reading through a null pointer.
  static const uint8_t noBytes = 0;
  return ParseScene(result, data != nullptr ? data : &noBytes, data != nullptr ? size : 0, Log, LastError);
}

bool SceneIO::Load(std::unique_ptr<Scene>& result, const char* fileName) {
  result.reset();
  LastError.clear();
  WriteLoadingLine(Log, fileName);
  auto fail = [&](const std::string& cause) {
    LastError = cause;
    WriteLine(Log, ("SceneIO: Error ... " + cause).c_str());
    return false;
  };
  int file = fileName != nullptr ? ::open(fileName, O_RDONLY | O_CLOEXEC) : -1;
  if (file < 0) {
    // A missing file or a path through a non-directory is reported as not found; any other open
    // error gives its system message.
    if (fileName == nullptr || errno == ENOENT || errno == ENOTDIR) return fail("File not found");
    return fail(std::string("cannot open file (") + std::strerror(errno) + ")");
  }
  struct stat status;
  // Anything other than a regular file, such as a directory or pipe, is refused: its st_size is
  // not a byte count to read.
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    return fail("not a regular file");
  }
  // The whole file in one piece, left uninitialised: the read fills it.
  size_t size = static_cast<size_t>(status.st_size);
  // An empty file still gets a one-byte buffer, so the pointer passed to the parser is never null.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(file, bytes.get() + got, size - got);
    // A read interrupted by a signal is retried. A short read just continues from `got`.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int readError = errno;
      ::close(file);
      return fail(std::string("cannot read file (") + std::strerror(readError) + ")");
    }
    if (n == 0) break;  // the file shrank since fstat; parse what is there
    got += static_cast<size_t>(n);
  }
  ::close(file);
  // Only the bytes actually read are parsed.
  return ParseScene(result, bytes.get(), got, Log, LastError);
}
