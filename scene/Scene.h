// The scene model: everything one scene file holds (meshes, cameras, point
// lights, billboards, materials, the keyframer with its tracks) and the few
// lookups the timeline and the renderer need. SceneIO fills it; the Script
// owns it; tracks write into its objects; the renderer reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/MathTypes.h"

class Track;         // scene/Tracks.h
class Texture;       // the renderer's GL texture; scene/ only holds the pointer
class TextureImage;  // scene/TextureImage.h

// Every name and path is held in a fixed field of this size, zero-terminated
// (at most 511 characters) and compared byte for byte.
constexpr int NameLength = 512;

// Copies text into a name field, cutting it at 511 characters.
void CopyName(char (&field)[NameLength], const char* text);

// Base of the objects that have a file identifier and may be animated.
class SceneObject {
 public:
  virtual ~SceneObject() = default;

  char Name[NameLength] = {};
  int32_t Id = 0;  // not required to be unique; lookups take the first match
};

struct Face {
  int32_t VertexIndex[3] = {0, 0, 0};
  const Vector4* VertexRef[3] = {nullptr, nullptr, nullptr};  // into the geometry's Vertices
  Vector4 Normal[3];                                          // per corner, as stored
};

struct TextureFace {
  int32_t TexCoordIndex[3] = {0, 0, 0};
  const TexCoord* TexCoordRef[3] = {nullptr, nullptr, nullptr};  // into the geometry's TexCoords
};

// Triangles of one mesh; shared by instanced meshes, owned by the mesh that
// carries it in the file.
struct MeshGeometry {
  std::vector<Vector4> Vertices;
  std::vector<Face> Faces;
  std::vector<TexCoord> TexCoords;        // empty when TexCoordCount is 0
  std::vector<TextureFace> TextureFaces;  // one per face, empty when TexCoordCount is 0
  int32_t VertexCount = 0;
  int32_t TexCoordCount = 0;
  int32_t FaceCount = 0;
  unsigned DisplayList = 0;  // 0 until the renderer compiles the geometry
};

struct Material;

class Mesh : public SceneObject {
 public:
  Matrix4 Transform;                    // identity until its track writes it
  MeshGeometry* Geometry = nullptr;     // own (OwnedGeometry) or shared from InstanceOf
  Vector4 Color;                        // diffuse colour when there is no material
  struct Material* Material = nullptr;  // resolved by Link from MaterialIndex
  int32_t MaterialIndex = -1;
  int32_t InstanceOf = -1;              // -1: owns its geometry; else the Id of the source object
  bool BackfaceCulling = true;
  double Visibility = 1.0;
  std::unique_ptr<MeshGeometry> OwnedGeometry;  // set only when InstanceOf is -1
};

class Camera : public SceneObject {
 public:
  Vector4 Position;
  Vector4 Target;
  double Roll = 0.0;  // radians; a camera no track animates keeps 0
  double Fov = 45.0;  // vertical degrees; a camera no track animates keeps 45
};

class Omnilight : public SceneObject {
 public:
  Vector4 Position;
  Vector4 Color;
};

class Billboard : public SceneObject {
 public:
  double Width = 0.0;
  double Height = 0.0;
  Vector4 Position;  // centre of the quad, all four components as stored
  struct Material* Material = nullptr;
  int32_t MaterialIndex = -1;
};

// A material's picture (owned) and the GL texture made from it (owned by the
// TextureList; null until the renderer prepares the scene).
struct TextureSlot {
  TextureSlot();
  ~TextureSlot();
  std::unique_ptr<TextureImage> Image;
  class Texture* Texture = nullptr;
};

struct Material {
  char Name[NameLength] = {};
  Vector4 Ambient;
  Vector4 Diffuse;
  float Opacity = 1.0f;
  float SelfIllumination = 0.0f;
  std::unique_ptr<::TextureSlot> TextureSlot;  // null when the material has no texture
};

// The animation axis of a scene (integer ticks, TicksPerFrame per frame) and
// its tracks in file order.
struct Keyframer {
  Keyframer();
  ~Keyframer();
  Keyframer(Keyframer&&) = delete;

  std::vector<std::unique_ptr<Track>> Tracks;
  int32_t StartFrame = 0;
  int32_t EndFrame = 0;
  int32_t FPS = 0;
  int32_t TicksPerFrame = 0;
  int32_t CurrentFrame = -1;  // the time the scene was last posed at
};

class Scene {
 public:
  Scene();
  ~Scene();  // cameras, meshes, billboards, omnilights, materials, then tracks
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Each takes ownership and appends to its typed list (and, for objects, to AllObjects).
  void AddMesh(std::unique_ptr<Mesh> mesh);
  void AddCamera(std::unique_ptr<Camera> camera);
  void AddOmnilight(std::unique_ptr<Omnilight> light);
  void AddBillboard(std::unique_ptr<Billboard> billboard);
  void AddMaterial(std::unique_ptr<Material> material);

  // The first object with this Id, or null.
  SceneObject* FindObjectById(int32_t id) const;
  // Resolves track targets, material indices and instanced geometry; run once after loading.
  void Link();
  // Poses every track at `time` unless the scene already stands there (or `force`).
  void SetTime(int32_t time, bool force);
  // Chooses the first camera with this name; an unknown name keeps the current one.
  void SetCamera(const char* name);
  // Triangles of all meshes; shared geometry counts once per mesh using it.
  int32_t PolyCount() const;

  std::vector<SceneObject*> AllObjects;  // lookup only, not owning
  std::vector<std::unique_ptr<Camera>> Cameras;
  std::vector<std::unique_ptr<Mesh>> Meshes;
  std::vector<std::unique_ptr<Omnilight>> Omnilights;
  std::vector<std::unique_ptr<Material>> Materials;
  std::vector<std::unique_ptr<Billboard>> Billboards;
  Camera* ActiveCamera = nullptr;
  Vector4 ClearColor;
  Vector4 AmbientColor;
  ::Keyframer Keyframer;
};
