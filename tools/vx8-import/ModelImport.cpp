// ImportModel: assimp reads the model; its node tree is walked into a Scene.
//
// Sections:
//   [reading]    the model through assimp, and what refuses it
//   [axes]       the source's y-up space into the scene's z-up space
//   [geometry]   the checked triangles of one assimp mesh
//   [meshes]     nodes with geometry, shared geometry as instances
//   [cameras]    the source's cameras, and the framing camera
//   [lights]     point lights, and the rest as point lights
//   [animation]  node animation sampled into tracks
//   [import]     the whole, in order
#include "tools/vx8-import/ModelImport.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

#include "scene/Tracks.h"
#include "tools/vx8-import/CameraImport.h"
#include "tools/vx8-import/ImportNotes.h"
#include "tools/vx8-import/MaterialImport.h"
#include "tools/vx8-import/NodeAnimation.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// ---- [reading] ---------------------------------------------------------------

// Triangles only (points and lines come apart to be left out), normals where the
// model has none (smooth up to 80 degrees, so a box keeps its edges), and texture
// rows counted from the top as the pictures are stored. Not asked for: assimp's
// validation, which refuses models glTF allows (two cameras on nodes of one name)
// while every index is checked here anyway; and the joining of equal vertices,
// which takes a NaN vertex for any other and so hides it from the checks here.
constexpr unsigned ReadSteps = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_GenSmoothNormals |
                               aiProcess_FlipUVs;
constexpr float SmoothingAngle = 80.0f;

std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

bool IsGltf(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string ending = dot == std::string::npos ? std::string() : path.substr(dot);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".gltf" || ending == ".glb";
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the file cannot be read at all, or empty when it can.
std::string UnreadableFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::string("cannot open it: ") + std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "it is a folder, not a model file";
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return "";
  }
  return std::string("cannot open it: ") + std::strerror(errno);
}

// ---- [axes] --------------------------------------------------------------------

// (x, y, z) -> (x, -z, y), times the scale: a quarter turn about x that stands the
// source's y axis up along the scene's z axis and keeps the hand of the axes.
aiMatrix4x4 SceneAxes(float scale) {
  return aiMatrix4x4(scale, 0, 0, 0,  //
                     0, 0, -scale, 0,  //
                     0, scale, 0, 0,   //
                     0, 0, 0, 1);
}

bool IsFinite(const aiMatrix4x4& m) {
  const float* e = &m.a1;
  return std::all_of(e, e + 16, [](float v) { return std::isfinite(v); });
}

bool IsFinite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector4 ToVector4(const aiVector3D& v) { return Vector4(v.x, v.y, v.z); }

// The size factor of a transform's 3 x 3 part (the cube root of its determinant).
// The renderer does not renormalise normals, so they are stored this much longer
// to come out of the transform at unit length.
float SizeOf(const aiMatrix4x4& m) {
  const double det = aiMatrix3x3(m).Determinant();
  const double size = std::cbrt(std::fabs(det));
  return std::isfinite(size) && size > 1e-12 ? static_cast<float>(size) : 1.0f;
}

// ---- [geometry] ----------------------------------------------------------------

struct DroppedFaces {
  unsigned BadIndex = 0;
  unsigned NotFinite = 0;
};

// The triangles of `mesh` with every corner checked; faces with indices out of range
// or positions that are NaN or infinite are counted in `dropped` and left out, and
// only vertices that kept faces use are stored. `mirrored` turns every triangle
// over, for a transform that mirrors (whose winding would otherwise face inwards).
std::unique_ptr<MeshGeometry> BuildGeometry(const aiMesh& mesh, float normalLength, bool mirrored,
                                            DroppedFaces& dropped) {
  auto geometry = std::make_unique<MeshGeometry>();
  MeshGeometry& g = *geometry;
  const bool textured = mesh.HasTextureCoords(0);
  std::vector<int32_t> stored(mesh.mNumVertices, -1);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3 || face.mIndices == nullptr) continue;  // points and lines
    const unsigned* index = face.mIndices;
    if (index[0] >= mesh.mNumVertices || index[1] >= mesh.mNumVertices || index[2] >= mesh.mNumVertices) {
      ++dropped.BadIndex;
      continue;
    }
    const aiVector3D& a = mesh.mVertices[index[0]];
    const aiVector3D& b = mesh.mVertices[index[1]];
    const aiVector3D& c = mesh.mVertices[index[2]];
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c)) {
      ++dropped.NotFinite;
      continue;
    }
    aiVector3D flat = (b - a) ^ (c - a);
    flat = flat.Length() > 0.0f && IsFinite(flat) ? flat.Normalize() : aiVector3D(0, 0, 1);
    const int order[3] = {0, mirrored ? 2 : 1, mirrored ? 1 : 2};
    Face out;
    TextureFace outTexture;
    for (int k = 0; k < 3; ++k) {
      const unsigned source = index[order[k]];
      if (stored[source] < 0) {
        stored[source] = static_cast<int32_t>(g.Vertices.size());
        g.Vertices.push_back(ToVector4(mesh.mVertices[source]));
        if (textured) {
          const aiVector3D& uv = mesh.mTextureCoords[0][source];
          g.TexCoords.push_back({std::isfinite(uv.x) ? uv.x : 0.0f, std::isfinite(uv.y) ? uv.y : 0.0f});
        }
      }
      out.VertexIndex[k] = stored[source];
      outTexture.TexCoordIndex[k] = stored[source];
      aiVector3D normal = mesh.HasNormals() ? mesh.mNormals[source] : flat;
      normal = IsFinite(normal) && normal.Length() > 0.0f ? normal.Normalize() : flat;
      out.Normal[k] = ToVector4(normal * normalLength);
    }
    g.Faces.push_back(out);
    if (textured) g.TextureFaces.push_back(outTexture);
  }
  for (Face& face : g.Faces) {
    for (int k = 0; k < 3; ++k) face.VertexRef[k] = &g.Vertices[static_cast<size_t>(face.VertexIndex[k])];
  }
  for (TextureFace& face : g.TextureFaces) {
    for (int k = 0; k < 3; ++k) face.TexCoordRef[k] = &g.TexCoords[static_cast<size_t>(face.TexCoordIndex[k])];
  }
  g.VertexCount = static_cast<int32_t>(g.Vertices.size());
  g.TexCoordCount = static_cast<int32_t>(g.TexCoords.size());
  g.FaceCount = static_cast<int32_t>(g.Faces.size());
  return geometry;
}

// ---- the import's working state ------------------------------------------------

struct MeshPlacement {
  Mesh* Target = nullptr;
  int Node = 0;
};

struct CameraPlacement {
  Camera* Target = nullptr;
  int Node = -1;  // -1: stands where Eye and LookAt say, in scene space
  aiVector3D Eye, LookAt{0, 0, -1}, Up{0, 1, 0};  // in the node's space
  double TargetDistance = 1.0;
  float Fov = 45.0f;
};

struct LightPlacement {
  Omnilight* Target = nullptr;
  int Node = 0;
  aiVector3D Position;  // in the node's space
};

// Where a camera stands and looks, in scene space.
struct CameraPose {
  aiVector3D Eye, Forward, Up;
};

// Cameras made for a picture of one shape other than the one shown.
struct ReshapedCameras {
  bool Landscape = true;
  std::vector<std::string> Names;  // quoted
};

// Aspects closer than this in ratio are the same shape.
constexpr double AspectMatch = 1e-3;

struct Bounds {
  aiVector3D Low{1e30f, 1e30f, 1e30f};
  aiVector3D High{-1e30f, -1e30f, -1e30f};
  bool Empty() const { return Low.x > High.x; }
  aiVector3D Centre() const { return (Low + High) * 0.5f; }
  float Radius() const { return (High - Low).Length() * 0.5f; }
  void Add(const aiVector3D& p) {
    Low = aiVector3D(std::min(Low.x, p.x), std::min(Low.y, p.y), std::min(Low.z, p.z));
    High = aiVector3D(std::max(High.x, p.x), std::max(High.y, p.y), std::max(High.z, p.z));
  }
};

class ModelImporter {
 public:
  ModelImporter(const aiScene& source, const std::string& path, const ImportOptions& options, ImportNotes& notes)
      : Source(source), Path(path), Axes(SceneAxes(options.Scale)), ShownAspect(options.Aspect), Notes(notes),
        Poser(source, ChooseAnimation(source, notes)), Result(std::make_unique<Scene>()) {}

  // The scene, or null with `error` set.
  std::unique_ptr<Scene> Run(std::string& error);

 private:
  static const aiAnimation* ChooseAnimation(const aiScene& source, ImportNotes& notes);
  void ImportMaterials();
  void ImportMeshes();
  void PlaceMesh(int node, unsigned meshIndex, const std::string& name);
  void ImportCameras();
  void WarnReshaped(const std::string& aspect, const ReshapedCameras& cameras);
  void AddFramingCamera();
  void ImportLights();
  void WarnAboutSize();
  void MakeTracks();
  CameraPose PoseOf(const CameraPlacement& camera, const std::vector<aiMatrix4x4>& world) const;
  // World transforms of every node at `seconds`, in scene space.
  void SceneWorld(double seconds, std::vector<aiMatrix4x4>& world) const;
  std::string NodeName(int node) const { return Poser.Nodes()[static_cast<size_t>(node)].Node->mName.C_Str(); }
  bool Moving(int node) const { return node >= 0 && Poser.Nodes()[static_cast<size_t>(node)].Moving; }

  const aiScene& Source;
  std::string Path;
  aiMatrix4x4 Axes;
  double ShownAspect;  // width / height of the picture the scene is shown in
  ImportNotes& Notes;
  NodePoser Poser;
  std::unique_ptr<Scene> Result;
  int32_t NextId = 1;
  std::vector<aiMatrix4x4> Rest;  // every node's world at time 0, in scene space
  std::vector<bool> DoubleSided;  // per material
  std::vector<MeshPlacement> Meshes;
  std::vector<CameraPlacement> Cameras;
  std::vector<LightPlacement> Lights;
  Bounds Extent;  // of every mesh at time 0
  // Geometry made for an assimp mesh: at which normal length and winding, by which mesh.
  struct Owner {
    float NormalLength;
    bool Mirrored;
    const Mesh* Source;
  };
  std::map<unsigned, std::vector<Owner>> Owners;
};

void ModelImporter::SceneWorld(double seconds, std::vector<aiMatrix4x4>& world) const {
  Poser.Pose(seconds, world);
  for (aiMatrix4x4& m : world) m = Axes * m;
}

// ---- [meshes] ------------------------------------------------------------------

void ModelImporter::ImportMaterials() {
  const std::string folder = FolderOf(Path);
  for (unsigned i = 0; i < Source.mNumMaterials; ++i) {
    ImportedMaterial material = ImportMaterial(Source, i, folder, Notes);
    DoubleSided.push_back(material.DoubleSided);
    Result->AddMaterial(std::move(material.Result));
  }
}

void ModelImporter::ImportMeshes() {
  std::vector<bool> described(Source.mNumMeshes, false);
  for (size_t n = 0; n < Poser.Nodes().size(); ++n) {
    const aiNode& node = *Poser.Nodes()[n].Node;
    if (node.mNumMeshes == 0) continue;
    if (!IsFinite(Rest[n])) {
      Notes.Warn("node " + Quoted(node.mName.C_Str()) + " has a transform with NaN or infinite values; left out");
      continue;
    }
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      const unsigned meshIndex = node.mMeshes[k];
      if (meshIndex >= Source.mNumMeshes || Source.mMeshes[meshIndex] == nullptr) continue;
      const aiMesh& mesh = *Source.mMeshes[meshIndex];
      // A node with several meshes (one per material) names them Node, Node.1, Node.2 ...
      std::string name = node.mName.length > 0 ? node.mName.C_Str() : mesh.mName.C_Str();
      if (name.empty()) name = "Mesh" + std::to_string(meshIndex + 1);
      if (k > 0) name += "." + std::to_string(k);
      if (!described[meshIndex]) {
        described[meshIndex] = true;
        Notes.WarnCount("mesh " + Quoted(name), mesh.mNumBones,
                        "bones of skinning left out (not supported); its rest pose is imported");
        Notes.WarnCount("mesh " + Quoted(name), mesh.mNumAnimMeshes,
                        "morph targets left out (not supported); its base shape is imported");
        if (mesh.HasVertexColors(0)) Notes.Warn("mesh " + Quoted(name) + ": vertex colours are not supported");
      }
      if ((mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0) {
        Notes.Warn("mesh " + Quoted(name) + " has no triangles (only points or lines); left out");
        continue;
      }
      PlaceMesh(static_cast<int>(n), meshIndex, name);
    }
  }
}

void ModelImporter::PlaceMesh(int node, unsigned meshIndex, const std::string& name) {
  const aiMatrix4x4& world = Rest[static_cast<size_t>(node)];
  const float normalLength = SizeOf(world);
  const bool mirrored = aiMatrix3x3(world).Determinant() < 0.0f;
  const aiMesh& source = *Source.mMeshes[meshIndex];

  auto mesh = std::make_unique<Mesh>();
  CopyName(mesh->Name, name.c_str());
  mesh->Id = NextId++;
  const bool knownMaterial = source.mMaterialIndex < Source.mNumMaterials;
  mesh->MaterialIndex = knownMaterial ? static_cast<int32_t>(source.mMaterialIndex) : -1;
  mesh->BackfaceCulling = !(knownMaterial && DoubleSided[source.mMaterialIndex]);
  mesh->Color = knownMaterial ? Result->Materials[source.mMaterialIndex]->Diffuse : Vector4(0.8f, 0.8f, 0.8f);

  // Geometry another node already placed is shared, as long as it needs the same
  // normal length and winding there.
  for (const Owner& owner : Owners[meshIndex]) {
    if (owner.Mirrored == mirrored && std::fabs(owner.NormalLength / normalLength - 1.0f) < 0.01f) {
      mesh->InstanceOf = owner.Source->Id;
      mesh->Geometry = owner.Source->Geometry;
      break;
    }
  }
  if (mesh->InstanceOf == -1) {
    DroppedFaces dropped;
    mesh->OwnedGeometry = BuildGeometry(source, normalLength, mirrored, dropped);
    Notes.WarnCount("mesh " + Quoted(name), dropped.BadIndex, "triangles with vertex indices out of range left out");
    Notes.WarnCount("mesh " + Quoted(name), dropped.NotFinite, "triangles with NaN or infinite positions left out");
    if (mesh->OwnedGeometry->FaceCount == 0) {
      Notes.Warn("mesh " + Quoted(name) + " has no usable triangles; left out");
      return;
    }
    mesh->Geometry = mesh->OwnedGeometry.get();
    Owners[meshIndex].push_back({normalLength, mirrored, mesh.get()});
  }
  for (const Vector4& v : mesh->Geometry->Vertices) Extent.Add(world * aiVector3D(v.x, v.y, v.z));
  Meshes.push_back({mesh.get(), node});
  Result->AddMesh(std::move(mesh));
}

// ---- [cameras] -----------------------------------------------------------------

CameraPose ModelImporter::PoseOf(const CameraPlacement& camera, const std::vector<aiMatrix4x4>& world) const {
  CameraPose pose;
  if (camera.Node < 0) {
    pose = {camera.Eye, camera.LookAt, camera.Up};
  } else {
    const aiMatrix4x4& m = world[static_cast<size_t>(camera.Node)];
    const aiMatrix3x3 turn(m);
    pose = {m * camera.Eye, turn * camera.LookAt, turn * camera.Up};
  }
  pose.Forward = pose.Forward.Length() > 0.0f ? pose.Forward.Normalize() : aiVector3D(0, 1, 0);
  return pose;
}

void ModelImporter::ImportCameras() {
  // glTF states the vertical angle itself; assimp keeps only a horizontal one.
  const std::vector<GltfLens> lenses = ReadGltfLenses(Path);
  const bool useLenses = lenses.size() == Source.mNumCameras;
  std::map<std::string, int> uses;
  std::map<std::string, ReshapedCameras> reshaped;  // by the aspect they were made for
  for (unsigned i = 0; i < Source.mNumCameras; ++i) {
    const aiCamera& source = *Source.mCameras[i];
    CameraPlacement camera;
    // assimp names a camera after its node; the n-th camera of a name is on the n-th node of it.
    camera.Node = Poser.Find(source.mName, uses[source.mName.C_Str()]);
    if (camera.Node >= 0 && !IsFinite(Rest[static_cast<size_t>(camera.Node)])) {
      Notes.Warn("camera " + Quoted(source.mName.C_Str()) + " has a transform with NaN or infinite values; left out");
      continue;
    }
    // A glTF camera sits at its node's origin, looking down -z with +y up; assimp 5.2
    // also copies the node's translation into mPosition, which would count it twice.
    if (!IsGltf(Path)) {
      camera.Eye = source.mPosition;
      camera.LookAt = source.mLookAt;
      camera.Up = source.mUp;
    }
    if (camera.Node < 0) {  // not placed by a node: its own values, in source space
      camera.Eye = Axes * camera.Eye;
      camera.LookAt = aiMatrix3x3(Axes) * camera.LookAt;
      camera.Up = aiMatrix3x3(Axes) * camera.Up;
    }
    std::string name = source.mName.length > 0 ? source.mName.C_Str() : "Camera" + std::to_string(i + 1);
    // Layers choose cameras by name, so every name must be its own.
    if (++uses[source.mName.C_Str()] > 1) {
      const std::string renamed = name + "." + std::to_string(uses[source.mName.C_Str()]);
      Notes.Warn("a second camera named " + Quoted(name) + " is imported as " + Quoted(renamed));
      name = renamed;
    }
    const CameraPose pose = PoseOf(camera, Rest);
    const double toCentre = Extent.Empty() ? 0.0 : (Extent.Centre() - pose.Eye).Length();
    camera.TargetDistance = std::max(1.0, std::isfinite(toCentre) ? toCentre : 1.0);

    double fov = 0.0;
    const bool orthographic = useLenses ? lenses[i].Orthographic : source.mOrthographicWidth > 0.0f;
    if (orthographic) {
      // Show about the height it shows, at the distance of the model.
      const double half = useLenses ? lenses[i].YMag : source.mOrthographicWidth / std::max(source.mAspect, 1e-3f);
      fov = 2.0 * std::atan(half / camera.TargetDistance) * 180.0 / Pi;
      Notes.Warn("camera " + Quoted(name) +
                 " is orthographic: imported as a perspective camera that shows about the same height");
    } else {
      // glTF's own vertical angle where it has one; otherwise assimp's horizontal angle,
      // which every reader gives for the whole width.
      SourceLens lens;
      if (useLenses && lenses[i].YFov > 0.0) {
        lens.VerticalAngle = lenses[i].YFov;
        lens.Aspect = lenses[i].AspectRatio;
      } else {
        lens.HorizontalAngle = source.mHorizontalFOV;
        lens.Aspect = source.mAspect;
      }
      fov = ShownVerticalAngle(lens, ShownAspect) * 180.0 / Pi;
      if (lens.Aspect > 0.0 && std::fabs(lens.Aspect / ShownAspect - 1.0) > AspectMatch) {
        ReshapedCameras& group = reshaped[AspectText(lens.Aspect)];
        group.Landscape = lens.Aspect >= 1.0;
        group.Names.push_back(Quoted(name));
      }
    }
    if (!(fov >= 1.0 && fov <= 170.0)) {
      Notes.Warn("camera " + Quoted(name) + " has no usable field of view; it gets 45 degrees");
      fov = 45.0;
    }
    camera.Fov = static_cast<float>(fov);
    if (useLenses && lenses[i].Nodes > 1) {
      Notes.Warn("camera " + std::to_string(i) + " of the model is used by " + std::to_string(lenses[i].Nodes) +
                 " nodes; the reader keeps one of them, " + Quoted(name) + ": give each node a camera of its own");
    }

    auto made = std::make_unique<Camera>();
    CopyName(made->Name, name.c_str());
    made->Id = NextId++;
    camera.Target = made.get();
    Cameras.push_back(camera);
    Result->AddCamera(std::move(made));
  }
  for (const auto& [aspect, cameras] : reshaped) WarnReshaped(aspect, cameras);
  if (Result->Cameras.empty()) AddFramingCamera();
}

// One line for the cameras made for a picture of one shape.
void ModelImporter::WarnReshaped(const std::string& aspect, const ReshapedCameras& cameras) {
  const std::vector<std::string>& names = cameras.Names;
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  const bool one = names.size() == 1;
  Notes.Warn(std::string(one ? "camera " : "cameras ") + list + (one ? " was" : " were") + " made for a " + aspect +
             " picture and " + (one ? "is" : "are") + " shown in a " + AspectText(ShownAspect) + " one: " +
             (one ? "it keeps its " : "they keep their ") + (cameras.Landscape ? "horizontal" : "vertical") + " angle");
}

// The largest of p . normal over the corners of `box`.
double Reach(const Bounds& box, const aiVector3D& normal) {
  double largest = -1e300;
  for (int corner = 0; corner < 8; ++corner) {
    const aiVector3D p((corner & 1) ? box.High.x : box.Low.x, (corner & 2) ? box.High.y : box.Low.y,
                       (corner & 4) ? box.High.z : box.Low.z);
    largest = std::max(largest, static_cast<double>(p * normal));
  }
  return largest;
}

// Along one picture axis (`axis`, square to `forward`, with `halfTan` the tangent of
// half the view across it): where a camera whose place along `forward` is `depth`
// must stand along `axis` so that the box's two extremes lie at the same distance
// from the middle. At a share s of the half picture, the planes through the eye with
// normals +-axis - forward * s * halfTan bound the box and touch it on both sides
// where Reach(+) + Reach(-) + 2 s halfTan depth, which falls as s grows, is 0; the
// share is at most `largestShare`, where the side that limits the box has it.
double CentredPlace(const Bounds& box, const aiVector3D& axis, const aiVector3D& forward, double halfTan, double depth,
                double largestShare) {
  auto planes = [&](double share, double& plus, double& minus) {
    const aiVector3D lean = forward * static_cast<float>(share * halfTan);
    plus = Reach(box, axis - lean);
    minus = Reach(box, -axis - lean);
    return plus + minus + 2.0 * share * halfTan * depth;
  };
  double plus = 0.0, minus = 0.0;
  double low = 0.0, high = largestShare;
  for (int step = 0; step < 60; ++step) {
    const double middle = 0.5 * (low + high);
    (planes(middle, plus, minus) > 0.0 ? low : high) = middle;
  }
  planes(high, plus, minus);
  return (plus - minus) * 0.5;
}

// A camera in front of the model (the source's +z side), a little above it, where the
// model's bounding box fills 90 % of the picture's width or height, whichever is
// reached first, with the box in the middle of both: what "frame all" gives in an
// editor. Found directly from the planes that bound 90 % of the picture.
void ModelImporter::AddFramingCamera() {
  constexpr double Fov = 45.0;  // vertical degrees
  constexpr double Elevation = 20.0 * Pi / 180.0;
  constexpr double Fill = 0.9;
  // Nothing nearer than 1 unit is drawn: every corner stays a little beyond that.
  constexpr double NearestCorner = 1.05;
  const double halfHeight = std::tan(Fov * 0.5 * Pi / 180.0);
  const double halfWidth = halfHeight * ShownAspect;
  const aiVector3D forward(0.0f, static_cast<float>(std::cos(Elevation)), static_cast<float>(-std::sin(Elevation)));
  const aiVector3D side = (forward ^ aiVector3D(0, 0, 1)).Normalize();
  const aiVector3D up = side ^ forward;

  // How far back along the view each side asks the camera to stand (the box touching
  // both planes of that side), and how far the nearest corner allows it to come.
  auto backFor = [&](const aiVector3D& axis, double halfTan) {
    const aiVector3D lean = forward * static_cast<float>(Fill * halfTan);
    return -(Reach(Extent, axis - lean) + Reach(Extent, -axis - lean)) / (2.0 * Fill * halfTan);
  };
  const double nearest = -Reach(Extent, -forward);  // the smallest p . forward over the box
  const double depth = std::min({backFor(side, halfWidth), backFor(up, halfHeight), nearest - NearestCorner});
  const double across = CentredPlace(Extent, side, forward, halfWidth, depth, Fill);
  const double upward = CentredPlace(Extent, up, forward, halfHeight, depth, Fill);
  const aiVector3D eye = side * static_cast<float>(across) + up * static_cast<float>(upward) +
                         forward * static_cast<float>(depth);
  const double distance = (Extent.Centre() - eye) * forward;

  CameraPlacement camera;
  camera.Node = -1;
  camera.Eye = eye;
  camera.LookAt = forward;
  camera.Up = aiVector3D(0, 0, 1);
  camera.TargetDistance = std::max(1.0, distance);
  camera.Fov = static_cast<float>(Fov);
  auto made = std::make_unique<Camera>();
  CopyName(made->Name, FramingCameraName);
  made->Id = NextId++;
  camera.Target = made.get();
  Cameras.push_back(camera);
  Result->AddCamera(std::move(made));
}

// The renderer draws only what lies between 1 and 15000 units from the camera.
void ModelImporter::WarnAboutSize() {
  const double radius = Extent.Radius();
  if (!(radius > 1e-12) || (radius >= 0.5 && radius <= 5000.0)) return;
  const double suggestion = std::pow(10.0, std::ceil(std::log10(1.0 / radius)));
  char text[256];
  std::snprintf(text, sizeof text,
                "the model is %.3g units across; the renderer draws what lies 1 to 15000 units from the camera, "
                "so it shows best with --scale %g",
                radius * 2.0, suggestion);
  Notes.Warn(text);
}

// ---- [lights] ------------------------------------------------------------------

void ModelImporter::ImportLights() {
  constexpr size_t RendererLights = 6;
  for (unsigned i = 0; i < Source.mNumLights; ++i) {
    const aiLight& source = *Source.mLights[i];
    const std::string name = source.mName.length > 0 ? source.mName.C_Str() : "Light" + std::to_string(i + 1);
    LightPlacement light;
    light.Node = Poser.Find(source.mName);
    if (light.Node < 0 || !IsFinite(Rest[static_cast<size_t>(light.Node)])) {
      Notes.Warn("light " + Quoted(name) + " is not placed by any node; left out");
      continue;
    }
    if (source.mType != aiLightSource_POINT) {
      const char* kind = source.mType == aiLightSource_DIRECTIONAL ? "directional"
                         : source.mType == aiLightSource_SPOT      ? "spot"
                         : source.mType == aiLightSource_AMBIENT   ? "ambient"
                         : source.mType == aiLightSource_AREA      ? "area"
                                                                   : "unknown";
      Notes.Warn("light " + Quoted(name) + " is a " + kind + " light: imported as a point light at its place");
    }
    light.Position = source.mPosition;
    auto made = std::make_unique<Omnilight>();
    CopyName(made->Name, name.c_str());
    made->Id = NextId++;
    // Colour times intensity (assimp gives them multiplied), within what a light can be.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    made->Color = Vector4(unit(source.mColorDiffuse.r), unit(source.mColorDiffuse.g), unit(source.mColorDiffuse.b));
    light.Target = made.get();
    Lights.push_back(light);
    Result->AddOmnilight(std::move(made));
  }
  if (Result->Omnilights.size() > RendererLights) {
    Notes.Warn(std::to_string(Result->Omnilights.size()) + " lights: the renderer lights the scene with the first " +
               std::to_string(RendererLights));
  }
}

// ---- [animation] ----------------------------------------------------------------

// The longest animation sampled; past it a scene file would grow without bound.
constexpr double LongestAnimationSeconds = 3600.0;
// Samples per second between keys: the keyframer blends matrices element by
// element, which keeps a turn rigid only over short steps.
constexpr double SamplesPerSecond = 30.0;

const aiAnimation* ModelImporter::ChooseAnimation(const aiScene& source, ImportNotes& notes) {
  const aiAnimation* chosen = nullptr;
  std::vector<std::string> others;
  for (unsigned i = 0; i < source.mNumAnimations; ++i) {
    const aiAnimation* animation = source.mAnimations[i];
    if (animation == nullptr) continue;
    const std::string name = animation->mName.length > 0 ? animation->mName.C_Str() : "animation " + std::to_string(i + 1);
    if (animation->mNumMeshChannels > 0 || animation->mNumMorphMeshChannels > 0) {
      notes.Warn("animation " + Quoted(name) + " changes mesh shapes (morph targets): not supported, left out");
    }
    if (animation->mNumChannels == 0) continue;
    if (chosen == nullptr) {
      chosen = animation;
    } else {
      others.push_back(Quoted(name));
    }
  }
  if (!others.empty()) {
    std::string list;
    for (const std::string& name : others) list += (list.empty() ? "" : ", ") + name;
    notes.Warn("a scene plays one animation: the first is imported, and " + list + " left out");
  }
  if (chosen != nullptr) {
    const double tps = chosen->mTicksPerSecond > 0.0 ? chosen->mTicksPerSecond : 25.0;
    if (!std::isfinite(chosen->mDuration) || chosen->mDuration / tps > LongestAnimationSeconds) {
      notes.Warn("the animation lasts longer than an hour: left out, the model stands still");
      chosen = nullptr;
    }
  }
  return chosen;
}

// Which samples to keep so that blending the kept ones linearly stays within
// `tolerance` of every sample left out (static stretches shrink to their ends).
template <size_t N>
std::vector<size_t> KeptSamples(const std::vector<int32_t>& ticks, const std::vector<std::array<float, N>>& values) {
  float largest = 1.0f;
  for (const auto& value : values) {
    for (float v : value) largest = std::max(largest, std::fabs(v));
  }
  const float tolerance = 1e-5f * largest;
  std::vector<size_t> kept = {0};
  size_t anchor = 0;
  for (size_t next = 2; next < values.size(); ++next) {
    bool fits = true;
    for (size_t j = anchor + 1; j < next && fits; ++j) {
      const float f = static_cast<float>(ticks[j] - ticks[anchor]) / static_cast<float>(ticks[next] - ticks[anchor]);
      for (size_t c = 0; c < N && fits; ++c) {
        const float blended = values[anchor][c] + (values[next][c] - values[anchor][c]) * f;
        fits = std::fabs(blended - values[j][c]) <= tolerance;
      }
    }
    if (!fits) {
      anchor = next - 1;
      kept.push_back(anchor);
    }
  }
  if (values.size() > 1) kept.push_back(values.size() - 1);
  return kept;
}

template <size_t N>
std::array<float, N> Components(const aiVector3D& v) {
  return {v.x, v.y, v.z};
}

void ModelImporter::MakeTracks() {
  // Objects that move get a key at every sample time; the rest get one key.
  const bool anyMoving = std::any_of(Meshes.begin(), Meshes.end(), [&](auto& m) { return Moving(m.Node); }) ||
                         std::any_of(Cameras.begin(), Cameras.end(), [&](auto& c) { return Moving(c.Node); }) ||
                         std::any_of(Lights.begin(), Lights.end(), [&](auto& l) { return Moving(l.Node); });
  const std::vector<int32_t> ticks = anyMoving ? Poser.SampleTicks(SamplesPerSecond) : std::vector<int32_t>{0};
  std::vector<std::vector<std::array<float, 16>>> meshValues(Meshes.size());
  std::vector<std::vector<std::array<float, 3>>> eyes(Cameras.size()), targets(Cameras.size()),
      lightValues(Lights.size());
  std::vector<std::vector<std::array<float, 1>>> rolls(Cameras.size());
  std::vector<bool> rollWarned(Cameras.size(), false);
  std::vector<aiMatrix4x4> world;
  bool brokenPose = false;
  for (size_t s = 0; s < ticks.size(); ++s) {
    if (s == 0) {
      world = Rest;
    } else {
      SceneWorld(ticks[s] / 1000.0, world);
    }
    for (size_t i = 0; i < Meshes.size(); ++i) {
      if (s > 0 && !Moving(Meshes[i].Node)) continue;
      aiMatrix4x4 m = world[static_cast<size_t>(Meshes[i].Node)];
      if (!IsFinite(m)) {  // a broken key: the pose before it holds
        brokenPose = true;
        m = Rest[static_cast<size_t>(Meshes[i].Node)];
      }
      std::array<float, 16> value;  // both are row-major with the translation in the last column
      std::memcpy(value.data(), &m.a1, sizeof value);
      meshValues[i].push_back(value);
    }
    for (size_t i = 0; i < Cameras.size(); ++i) {
      if (s > 0 && !Moving(Cameras[i].Node)) continue;
      CameraPose pose = PoseOf(Cameras[i], world);
      if (!IsFinite(pose.Eye) || !IsFinite(pose.Forward) || !IsFinite(pose.Up)) {
        brokenPose = true;
        pose = PoseOf(Cameras[i], Rest);
      }
      double roll = 0.0;
      if (!RollFor(pose.Forward, pose.Up, roll) && !rollWarned[i]) {
        rollWarned[i] = true;
        Notes.Warn(std::string("camera ") + Quoted(Cameras[i].Target->Name) +
                   " is rolled in a way the scene format cannot express (it tilts its up direction only "
                   "about the front-to-back axis); imported with the nearest roll it has");
      }
      // Rolls are blended linearly, so each one continues from the last without a jump of a whole turn.
      if (!rolls[i].empty()) {
        const double last = rolls[i].back()[0];
        roll += 2.0 * Pi * std::round((last - roll) / (2.0 * Pi));
      }
      const aiVector3D target = pose.Eye + pose.Forward * static_cast<float>(Cameras[i].TargetDistance);
      eyes[i].push_back(Components<3>(pose.Eye));
      targets[i].push_back(Components<3>(target));
      rolls[i].push_back({static_cast<float>(roll)});
    }
    for (size_t i = 0; i < Lights.size(); ++i) {
      if (s > 0 && !Moving(Lights[i].Node)) continue;
      aiVector3D position = world[static_cast<size_t>(Lights[i].Node)] * Lights[i].Position;
      if (!IsFinite(position)) {
        brokenPose = true;
        position = Rest[static_cast<size_t>(Lights[i].Node)] * Lights[i].Position;
      }
      lightValues[i].push_back(Components<3>(position));
    }
  }
  if (brokenPose) Notes.Warn("the animation has NaN or infinite keys; the rest pose stands in for them");

  // The ticks a value list was sampled at: every sample, or only the first.
  auto ticksOf = [&](size_t count) { return count == ticks.size() ? ticks : std::vector<int32_t>{0}; };
  auto vectorKeys = [&](VectorKeyList& list, const std::vector<std::array<float, 3>>& values) {
    const std::vector<int32_t> at = ticksOf(values.size());
    for (size_t k : KeptSamples(at, values)) list.Append({at[k], Vector4(values[k][0], values[k][1], values[k][2])});
  };
  for (size_t i = 0; i < Meshes.size(); ++i) {
    auto track = std::make_unique<MeshTrack>();
    track->ObjectId = Meshes[i].Target->Id;
    const std::vector<int32_t> at = ticksOf(meshValues[i].size());
    for (size_t k : KeptSamples(at, meshValues[i])) {
      MatrixKey key;
      key.Time = at[k];
      std::memcpy(key.Value.m, meshValues[i][k].data(), sizeof key.Value.m);
      track->Transforms.Append(key);
    }
    track->Visibility.Append({0, 1.0f});  // without a key a mesh would be invisible
    Result->Keyframer.Tracks.push_back(std::move(track));
  }
  for (size_t i = 0; i < Cameras.size(); ++i) {
    auto track = std::make_unique<CameraTrack>();
    track->ObjectId = Cameras[i].Target->Id;
    vectorKeys(track->Positions, eyes[i]);
    vectorKeys(track->Targets, targets[i]);
    track->Fovs.Append({0, Cameras[i].Fov});
    const std::vector<int32_t> at = ticksOf(rolls[i].size());
    for (size_t k : KeptSamples(at, rolls[i])) track->Rolls.Append({at[k], rolls[i][k][0]});
    Result->Keyframer.Tracks.push_back(std::move(track));
  }
  for (size_t i = 0; i < Lights.size(); ++i) {
    auto track = std::make_unique<PositionTrack>();
    track->ObjectId = Lights[i].Target->Id;
    vectorKeys(track->Positions, lightValues[i]);
    Result->Keyframer.Tracks.push_back(std::move(track));
  }
}

// ---- [import] --------------------------------------------------------------------

std::unique_ptr<Scene> ModelImporter::Run(std::string& error) {
  SceneWorld(0.0, Rest);
  ImportMaterials();
  ImportMeshes();
  if (Result->Meshes.empty()) {
    error = "the model has no triangles to show";
    return nullptr;
  }
  if (!IsFinite(Extent.Low) || !IsFinite(Extent.High)) {
    error = "the model's positions are too large to place (they overflow)";
    return nullptr;
  }
  WarnAboutSize();
  ImportCameras();
  ImportLights();
  MakeTracks();

  Scene& scene = *Result;
  scene.ClearColor = Vector4(0.0f, 0.0f, 0.0f);
  // Every light adds the ambient colour once; together they give a fifth of full light.
  const float ambient = 0.2f / static_cast<float>(std::max<size_t>(1, std::min<size_t>(6, scene.Omnilights.size())));
  scene.AmbientColor = Vector4(ambient, ambient, ambient);
  Keyframer& keyframer = scene.Keyframer;
  keyframer.StartFrame = 0;
  keyframer.EndFrame = static_cast<int32_t>(std::llround(Poser.DurationSeconds() * 1000.0));
  keyframer.FPS = ImportFps;
  keyframer.TicksPerFrame = ImportTicksPerFrame;
  scene.Link();
  scene.SetTime(0, true);
  return std::move(Result);
}

}  // namespace

ImportResult ImportModel(const std::string& modelPath, const ImportOptions& options) {
  ImportResult result;
  result.Error = UnreadableFile(modelPath);
  if (!result.Error.empty()) return result;
  if (!(std::isfinite(options.Scale) && options.Scale > 0.0f)) {
    result.Error = "the scale must be a number above 0";
    return result;
  }
  if (!(std::isfinite(options.Aspect) && options.Aspect > 0.0)) {
    result.Error = "the picture's aspect must be a number above 0";
    return result;
  }

  Assimp::Importer importer;
  importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, SmoothingAngle);
  const aiScene* source = importer.ReadFile(modelPath, ReadSteps);
  if (source == nullptr) {
    const std::string cause = OneLine(importer.GetErrorString());
    result.Error = cause.empty() ? "not a model this tool reads" : cause;
    return result;
  }
  if ((source->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || source->mRootNode == nullptr) {
    result.Error = "the model has no scene to show (only parts of one, such as materials or animations)";
    return result;
  }
  ImportNotes notes;
  ModelImporter importerOfModel(*source, modelPath, options, notes);
  result.Model = importerOfModel.Run(result.Error);
  result.Warnings = std::move(notes.Lines);
  return result;
}
