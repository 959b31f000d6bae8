// The scene model's operations: adding objects, linking references after a
// load, posing the tracks at a time, choosing the camera, counting polygons.
// Called by SceneIO (Add*, Link, SetTime), the Script and the renderer.
#include "scene/Scene.h"

#include <cstring>
#include <limits>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"

void CopyName(char (&field)[NameLength], const char* text) {
  std::memset(field, 0, NameLength);
  if (text == nullptr) return;
  size_t length = ::strnlen(text, NameLength - 1);
  std::memcpy(field, text, length);
}

// Out of line so that the owning pointers see the complete image and track types.
TextureSlot::TextureSlot() = default;
TextureSlot::~TextureSlot() = default;
Keyframer::Keyframer() = default;
Keyframer::~Keyframer() = default;

Scene::Scene() = default;

Scene::~Scene() {
  // The lookup list and the active camera only look at objects; drop them first
  // so nothing refers to an object that is already gone.
  AllObjects.clear();
  ActiveCamera = nullptr;
  Cameras.clear();
  // A mesh frees its geometry only through OwnedGeometry, so instanced meshes
  // (which merely point at a source's geometry) never free it twice.
  Meshes.clear();
  Billboards.clear();
  Omnilights.clear();
  Materials.clear();
  Keyframer.Tracks.clear();
}

void Scene::AddMesh(std::unique_ptr<Mesh> mesh) {
  AllObjects.push_back(mesh.get());
  Meshes.push_back(std::move(mesh));
}

void Scene::AddCamera(std::unique_ptr<Camera> camera) {
  AllObjects.push_back(camera.get());
  Cameras.push_back(std::move(camera));
}

void Scene::AddOmnilight(std::unique_ptr<Omnilight> light) {
  AllObjects.push_back(light.get());
  Omnilights.push_back(std::move(light));
}

void Scene::AddBillboard(std::unique_ptr<Billboard> billboard) {
  AllObjects.push_back(billboard.get());
  Billboards.push_back(std::move(billboard));
}

void Scene::AddMaterial(std::unique_ptr<Material> material) { Materials.push_back(std::move(material)); }

SceneObject* Scene::FindObjectById(int32_t id) const {
  for (SceneObject* object : AllObjects) {
    if (object->Id == id) return object;
  }
  return nullptr;
}

// The material at `index` in file order, or null when the index names none.
static Material* MaterialAt(const std::vector<std::unique_ptr<Material>>& materials, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= materials.size()) return nullptr;
  return materials[static_cast<size_t>(index)].get();
}

void Scene::Link() {
  // A target of the wrong kind is kept here; the track itself refuses to
  // write into it (Track::IsInert), so the pose never touches foreign fields.
  for (auto& track : Keyframer.Tracks) track->TargetObject = FindObjectById(track->ObjectId);
  for (auto& mesh : Meshes) mesh->Material = MaterialAt(Materials, mesh->MaterialIndex);
  for (auto& billboard : Billboards) billboard->Material = MaterialAt(Materials, billboard->MaterialIndex);
  // Runs after every mesh is read, so an instance may name a mesh later in the
  // file. The source's geometry is taken as it stands now: an instance of an
  // instance that is resolved later in Meshes order stays without geometry,
  // and such a mesh counts no polygons and is not drawn.
  for (auto& mesh : Meshes) {
    if (mesh->InstanceOf == -1) continue;
    auto* source = dynamic_cast<Mesh*>(FindObjectById(mesh->InstanceOf));
    mesh->Geometry = (source != nullptr) ? source->Geometry : nullptr;
  }
}

void Scene::SetTime(int32_t time, bool force) {
  if (time == Keyframer.CurrentFrame && !force) return;
  for (auto& track : Keyframer.Tracks) track->Apply(time);
  Keyframer.CurrentFrame = time;
}

void Scene::SetCamera(const char* name) {
  if (name == nullptr) return;
  for (auto& camera : Cameras) {
    if (std::strncmp(camera->Name, name, NameLength) == 0) {
      ActiveCamera = camera.get();
      return;
    }
  }
}

int32_t Scene::PolyCount() const {
  // Summed wide: many instances of a large geometry could pass the int32 range.
  int64_t total = 0;
  for (auto& mesh : Meshes) {
    if (mesh->Geometry != nullptr && mesh->Geometry->FaceCount > 0) total += mesh->Geometry->FaceCount;
  }
  constexpr int64_t Largest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(total > Largest ? Largest : total);
}
