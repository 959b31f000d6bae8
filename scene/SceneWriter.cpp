// The scene file writer: lays a Scene out in exactly the byte order SceneIO
// reads. Geometry counts come from the sizes of the geometry's arrays, so a
// model built in code needs no separate bookkeeping. Used by tests, the
// benchmarks, the fuzz seed corpus and the content tools.
#include "scene/SceneWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"

namespace {

// Appends each value's in-memory bytes to the caller's vector, four bytes per int or float in the
// host's byte order; it holds only a reference, so the vector must outlive it.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : Out(out) {}

  void Int(int32_t value) { Raw(&value, 4); }
  void Float(float value) { Raw(&value, 4); }
  void Byte(uint8_t value) { Out.push_back(value); }
  void Color(const Vector4& v) {  // x, y, z; the reader sets w to 1
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Whole(const Vector4& v) {
    Color(v);
    Float(v.w);
  }
  // Writes at most NameLength - 1 characters and then one zero byte, so records are not
  // fixed-size: "cube" takes 5 bytes, and a name filling the whole array without a terminator is
  // cut short by one character.
  void Name(const char (&name)[NameLength]) {
    Raw(name, ::strnlen(name, NameLength - 1));
    Byte(0);
  }
  void Raw(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    Out.insert(Out.end(), bytes, bytes + size);
  }

 private:
  std::vector<uint8_t>& Out;
};

// Layout: the three counts, then 12 bytes per vertex and 8 per texture coordinate, then per face
// 12 bytes of indices, 36 of normals and 12 more when textured. Example: 4 vertices, no
// coordinates, 2 faces gives 12 + 48 + 2 × 48 = 156 bytes.
void WriteGeometry(ByteWriter& out, const MeshGeometry* geometry) {
  if (geometry == nullptr) {  // a mesh of its own without triangles
    out.Int(0);
    out.Int(0);
    out.Int(0);
    return;
  }
  // Whether each face carries a texture-index triple follows only from the coordinate count
  // written two lines below, so the two must stay tied.
  const bool textured = !geometry->TexCoords.empty();
  out.Int(static_cast<int32_t>(geometry->Vertices.size()));
  out.Int(static_cast<int32_t>(geometry->TexCoords.size()));
  out.Int(static_cast<int32_t>(geometry->Faces.size()));
  for (const Vector4& vertex : geometry->Vertices) out.Color(vertex);
  for (const TexCoord& coord : geometry->TexCoords) {
    out.Float(coord.u);
    out.Float(coord.v);
  }
  for (size_t f = 0; f < geometry->Faces.size(); ++f) {
    const Face& face = geometry->Faces[f];
    for (int k = 0; k < 3; ++k) out.Int(face.VertexIndex[k]);
    for (int k = 0; k < 3; ++k) out.Color(face.Normal[k]);
    if (!textured) continue;
    // A face without its texture face gets corner indices 0.
    const bool has = f < geometry->TextureFaces.size();
    for (int k = 0; k < 3; ++k) out.Int(has ? geometry->TextureFaces[f].TexCoordIndex[k] : 0);
  }
}

// Record: name, two four-float colors, opacity, self-illumination, then a flag byte; only when it
// is 1 do the alpha byte, width, height and pixels follow.
void WriteMaterial(ByteWriter& out, const Material& material) {
  out.Name(material.Name);
  out.Whole(material.Ambient);
  out.Whole(material.Diffuse);
  out.Float(material.Opacity);
  out.Float(material.SelfIllumination);
  const TextureImage* image = material.TextureSlot ? material.TextureSlot->Image.get() : nullptr;
  if (image == nullptr) {
    out.Byte(0);
    return;
  }
  out.Byte(1);
  out.Byte(image->Alpha ? 1 : 0);
  // Negative sides are written as 0, as TextureImage::SetSize does, so such a picture writes no
  // pixel bytes at all.
  int32_t width = image->Width > 0 ? image->Width : 0;
  int32_t height = image->Height > 0 ? image->Height : 0;
  out.Int(width);
  out.Int(height);
  // Exactly width x height x 4 bytes, whatever the pixel array holds.
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // Copies what the array has, up to the size the header promises, and pads the rest with zeros.
  // Example: 2 × 2 needs 16 bytes; 10 held gives 10 copied plus 6 zeros, and 20 held gives only
  // the first 16.
  size_t have = image->Pixels.size() < bytes ? image->Pixels.size() : bytes;
  out.Raw(image->Pixels.data(), have);
  for (size_t i = have; i < bytes; ++i) out.Byte(0);
}

// Each list is its count, then per key the time and the value: 16 bytes for a vector key, 8 for a
// scalar key.
void WriteKeys(ByteWriter& out, const VectorKeyList& list) {
  out.Int(static_cast<int32_t>(list.Keys().size()));
  for (const VectorKey& key : list.Keys()) {
    out.Int(key.Time);
    out.Color(key.Value);
  }
}

void WriteKeys(ByteWriter& out, const ScalarKeyList& list) {
  out.Int(static_cast<int32_t>(list.Keys().size()));
  for (const ScalarKey& key : list.Keys()) {
    out.Int(key.Time);
    out.Float(key.Value);
  }
}

void WriteKeys(ByteWriter& out, const MatrixKeyList& list) {
  out.Int(static_cast<int32_t>(list.Keys().size()));
  for (const MatrixKey& key : list.Keys()) {
    out.Int(key.Time);
    // The whole m array goes out as it lies in memory, after the four-byte time.
    out.Raw(key.Value.m, sizeof key.Value.m);
  }
}

// Writes one track record; false for a track class the format has no kind for.
bool WriteTrack(ByteWriter& out, const Track& track) {
  // The kind numbers match each class's Type(), and each kind's key lists have a fixed order; a
  // camera track writes Fovs before Rolls.
  if (auto* mesh = dynamic_cast<const MeshTrack*>(&track)) {
    out.Int(1);
    out.Int(track.ObjectId);
    WriteKeys(out, mesh->Transforms);
    WriteKeys(out, mesh->Visibility);
  } else if (auto* position = dynamic_cast<const PositionTrack*>(&track)) {
    out.Int(2);
    out.Int(track.ObjectId);
    WriteKeys(out, position->Positions);
  } else if (auto* camera = dynamic_cast<const CameraTrack*>(&track)) {
    out.Int(3);
    out.Int(track.ObjectId);
    WriteKeys(out, camera->Positions);
    WriteKeys(out, camera->Targets);
    WriteKeys(out, camera->Fovs);
    WriteKeys(out, camera->Rolls);
  } else if (auto* point = dynamic_cast<const SecondPointTrack*>(&track)) {
    out.Int(4);
    out.Int(track.ObjectId);
    WriteKeys(out, point->Points);
  } else {
    return false;
  }
  return true;
}

// Must accept exactly the classes WriteTrack handles, since the track count is taken from it while
// WriteTrack writes nothing for the rest; any mismatch makes the count disagree with the records.
bool IsWritable(const Track& track) {
  return dynamic_cast<const MeshTrack*>(&track) || dynamic_cast<const PositionTrack*>(&track) ||
         dynamic_cast<const CameraTrack*>(&track) || dynamic_cast<const SecondPointTrack*>(&track);
}

}  // namespace

// Sections in order: the two scene colors without w, then meshes, cameras, omnilights, billboards
// and materials, each led by its int32 count, then the keyframer header and its tracks.
std::vector<uint8_t> EncodeScene(const Scene& scene) {
  std::vector<uint8_t> bytes;
  ByteWriter out(bytes);
  out.Color(scene.ClearColor);
  out.Color(scene.AmbientColor);

  out.Int(static_cast<int32_t>(scene.Meshes.size()));
  for (const auto& mesh : scene.Meshes) {
    out.Name(mesh->Name);
    out.Int(mesh->Id);
    out.Color(mesh->Color);
    out.Int(mesh->MaterialIndex);
    out.Byte(mesh->BackfaceCulling ? 1 : 0);
    out.Byte(0);  // the unused second flag
    out.Int(mesh->InstanceOf);
    // A mesh with InstanceOf -1 and no Geometry still writes three zero counts.
    if (mesh->InstanceOf == -1) WriteGeometry(out, mesh->Geometry);  // instances carry no geometry
  }

  out.Int(static_cast<int32_t>(scene.Cameras.size()));
  for (const auto& camera : scene.Cameras) {
    out.Name(camera->Name);
    out.Int(camera->Id);
  }

  out.Int(static_cast<int32_t>(scene.Omnilights.size()));
  for (const auto& light : scene.Omnilights) {
    out.Name(light->Name);
    out.Int(light->Id);
    out.Color(light->Color);
  }

  out.Int(static_cast<int32_t>(scene.Billboards.size()));
  for (const auto& billboard : scene.Billboards) {
    out.Name(billboard->Name);
    out.Int(billboard->Id);
    out.Float(static_cast<float>(billboard->Width));
    out.Float(static_cast<float>(billboard->Height));
    out.Int(billboard->MaterialIndex);
    // Unlike the colors, the position keeps its w.
    out.Whole(billboard->Position);
  }

  out.Int(static_cast<int32_t>(scene.Materials.size()));
  for (const auto& material : scene.Materials) WriteMaterial(out, *material);

  const ::Keyframer& keyframer = scene.Keyframer;
  out.Int(keyframer.StartFrame);
  out.Int(keyframer.EndFrame);
  out.Int(keyframer.CurrentFrame);
  out.Int(keyframer.FPS);
  out.Int(keyframer.TicksPerFrame);
  // Example: five tracks, one of a class with no kind number, writes a count of 4 and four
  // records; WriteTrack's result is ignored because IsWritable already left that track out of the
  // count.
  int32_t writable = 0;
  for (const auto& track : keyframer.Tracks) writable += IsWritable(*track) ? 1 : 0;
  out.Int(writable);
  for (const auto& track : keyframer.Tracks) WriteTrack(out, *track);
  return bytes;
}

bool WriteScene(const Scene& scene, const char* path, std::string& error) {
  // All bytes are built before the file is opened, so the file is written with a single fwrite.
  std::vector<uint8_t> bytes = EncodeScene(scene);
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    error = std::string("cannot create \"") + path + "\": " + std::strerror(errno);
    return false;
  }
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // errno is read before fclose can change it. A close failure counts only when the write itself
  // reported none, and EIO stands in when fewer bytes were written but no error number was set.
  int writeError = std::ferror(file) ? errno : 0;
  if (std::fclose(file) != 0 && writeError == 0) writeError = errno;
  if (written != bytes.size() || writeError != 0) {
    error = std::string("cannot write \"") + path + "\": " + std::strerror(writeError != 0 ? writeError : EIO);
    return false;
  }
  return true;
}
