// The orrery of ExampleModel.h as glTF 2.0: meshes from the content toolkit's
// shape builders, written as one binary buffer (positions and normals per
// triangle corner, animation times and values) and a JSON file that points into
// it. Y is up, as glTF has it; the toolkit builds with z up, so every point turns
// on its way out.
#include "content/ExampleModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "content/ContentKit.h"
#include "content/OutputFile.h"

namespace {

using Json = nlohmann::json;

// glTF's component and target codes.
constexpr int FloatComponent = 5126;
constexpr int ArrayBufferTarget = 34962;

// z-up (the toolkit) to y-up (glTF): the ground plane turns from xy to xz.
Vec3 YUp(Vec3 v) { return {v.x, v.z, -v.y}; }

// A quaternion (x, y, z, w) turning by `radians` about the unit axis `axis`.
std::vector<float> Turn(Vec3 axis, double radians) {
  const double s = std::sin(radians * 0.5);
  return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
          static_cast<float>(std::cos(radians * 0.5))};
}

// The turn `a` after `b` (the product a * b of two quaternions).
std::vector<float> Compose(const std::vector<float>& a, const std::vector<float>& b) {
  const float ax = a[0], ay = a[1], az = a[2], aw = a[3];
  const float bx = b[0], by = b[1], bz = b[2], bw = b[3];
  return {aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
          aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz};
}

// Collects the buffer, its views and accessors, and the JSON that names them.
class GltfWriter {
 public:
  // A mesh of one primitive (positions and normals, no indices) in `material`; its index.
  int AddMesh(const char* name, const GeometryBuilder& shape, int material) {
    const std::unique_ptr<MeshGeometry> geometry = shape.Finish(false);
    std::vector<float> positions, normals;
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    for (const Face& face : geometry->Faces) {
      for (int k = 0; k < 3; ++k) {
        const Vector4& v = geometry->Vertices[static_cast<size_t>(face.VertexIndex[k])];
        const Vec3 p = YUp({v.x, v.y, v.z});
        const Vec3 n = YUp({face.Normal[k].x, face.Normal[k].y, face.Normal[k].z});
        positions.insert(positions.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
        low = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
      }
    }
    const int count = static_cast<int>(positions.size() / 3);
    const int position = AddAccessor(positions, count, "VEC3", ArrayBufferTarget);
    Root["accessors"][position]["min"] = {low.x, low.y, low.z};
    Root["accessors"][position]["max"] = {high.x, high.y, high.z};
    const int normal = AddAccessor(normals, count, "VEC3", ArrayBufferTarget);
    Root["meshes"].push_back(
        {{"name", name},
         {"primitives", Json::array({{{"attributes", {{"POSITION", position}, {"NORMAL", normal}}},
                                      {"material", material}}})}});
    return static_cast<int>(Root["meshes"].size()) - 1;
  }

  // A material of base colour `rgb`; unlit ones glow in their own colour.
  int AddMaterial(const char* name, Vec3 rgb, float metallic, float roughness, bool unlit = false) {
    Json material = {{"name", name},
                     {"pbrMetallicRoughness",
                      {{"baseColorFactor", {rgb.x, rgb.y, rgb.z, 1.0f}},
                       {"metallicFactor", metallic},
                       {"roughnessFactor", roughness}}}};
    if (unlit) {
      material["extensions"] = {{"KHR_materials_unlit", Json::object()}};
      Used("KHR_materials_unlit");
    }
    Root["materials"].push_back(material);
    return static_cast<int>(Root["materials"].size()) - 1;
  }

  // A node; its index. `fields` holds its mesh, camera, children and placement.
  int AddNode(const char* name, Json fields) {
    fields["name"] = name;
    Root["nodes"].push_back(std::move(fields));
    return static_cast<int>(Root["nodes"].size()) - 1;
  }

  // A linear channel of `node`'s `path` ("rotation" or "translation") over `times`.
  void Animate(int node, const char* path, const std::vector<float>& times, const std::vector<float>& values) {
    const int count = static_cast<int>(times.size());
    const int input = AddAccessor(times, count, "SCALAR", 0);
    Root["accessors"][input]["min"] = {times.front()};
    Root["accessors"][input]["max"] = {times.back()};
    const int output = AddAccessor(values, count, std::string(path) == "rotation" ? "VEC4" : "VEC3", 0);
    Json& animation = Root["animations"][0];
    animation["name"] = "Loop";
    const int sampler = static_cast<int>(animation["samplers"].size());
    animation["samplers"].push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
    animation["channels"].push_back({{"sampler", sampler}, {"target", {{"node", node}, {"path", path}}}});
  }

  Json& Document() { return Root; }

  // Writes the JSON and its buffer as `folder`/`name`.gltf and .bin.
  bool Write(const std::string& folder, const std::string& name, std::string& error) {
    Root["asset"] = {{"version", "2.0"}, {"generator", "NOCTURNE make-content"}};
    Root["buffers"] = Json::array({{{"uri", name + ".bin"}, {"byteLength", Bytes.size()}}});
    const std::string text = Root.dump(1);
    return WriteFileThroughTemporary(folder + "/" + name + ".bin", Bytes.data(), Bytes.size(), error) &&
           WriteFileThroughTemporary(folder + "/" + name + ".gltf", text.data(), text.size(), error);
  }

 private:
  int AddAccessor(const std::vector<float>& values, int count, const char* type, int target) {
    const size_t offset = Bytes.size();
    const size_t length = values.size() * sizeof(float);
    Bytes.resize(offset + length);
    std::memcpy(Bytes.data() + offset, values.data(), length);
    Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
    if (target != 0) view["target"] = target;
    Root["bufferViews"].push_back(view);
    Root["accessors"].push_back({{"bufferView", static_cast<int>(Root["bufferViews"].size()) - 1},
                                 {"componentType", FloatComponent},
                                 {"count", count},
                                 {"type", type}});
    return static_cast<int>(Root["accessors"].size()) - 1;
  }

  void Used(const char* extension) {
    Json& used = Root["extensionsUsed"];
    if (std::find(used.begin(), used.end(), extension) == used.end()) used.push_back(extension);
  }

  Json Root = Json::object();
  std::vector<unsigned char> Bytes;
};

// Key times every `step` seconds over one loop, and the loop's end.
std::vector<float> LoopTimes(double step) {
  std::vector<float> times;
  const int keys = static_cast<int>(std::lround(ExampleModelLoopSeconds / step));
  for (int i = 0; i <= keys; ++i) times.push_back(static_cast<float>(i * step));
  return times;
}

// `turns` whole turns about `axis` over one loop, from `tilt` (a fixed lean),
// keyed every 1/8 of a turn so that the linear slerp between keys stays round.
void Spin(GltfWriter& gltf, int node, Vec3 axis, int turns, const std::vector<float>& tilt) {
  const std::vector<float> times = LoopTimes(ExampleModelLoopSeconds / (8.0 * std::abs(turns)));
  std::vector<float> values;
  for (float t : times) {
    const std::vector<float> turned = Compose(tilt, Turn(axis, 2.0 * Pi * turns * t / ExampleModelLoopSeconds));
    values.insert(values.end(), turned.begin(), turned.end());
  }
  gltf.Animate(node, "rotation", times, values);
}

}  // namespace

bool WriteExampleModel(const std::string& folder, std::string& error) {
  GltfWriter gltf;
  const int coreMaterial = gltf.AddMaterial("Core", {1.0f, 0.55f, 0.2f}, 0.0f, 0.4f, true);
  const int ringMaterials[3] = {gltf.AddMaterial("RingInner", {0.35f, 0.6f, 1.0f}, 0.8f, 0.3f),
                                gltf.AddMaterial("RingMiddle", {0.85f, 0.85f, 0.95f}, 0.8f, 0.3f),
                                gltf.AddMaterial("RingOuter", {0.95f, 0.3f, 0.6f}, 0.8f, 0.3f)};
  const int moonMaterial = gltf.AddMaterial("Moon", {0.9f, 0.9f, 0.85f}, 0.1f, 0.7f);

  const int core = gltf.AddMesh("Core", IcosahedronShape(2.2f), coreMaterial);
  std::vector<int> children;
  children.push_back(gltf.AddNode("Core", {{"mesh", core}}));
  Spin(gltf, children.back(), {0.0f, 1.0f, 0.0f}, -2, {0.0f, 0.0f, 0.0f, 1.0f});

  // Three rings, each leaning its own way and turning about its own axis.
  const float radii[3] = {4.0f, 5.6f, 7.2f};
  const Vec3 leans[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.7071f, 0.0f, 0.7071f}};
  const double leanAngles[3] = {0.5, -0.7, 1.1};
  const int turns[3] = {3, -2, 1};
  const char* ringNames[3] = {"RingInner", "RingMiddle", "RingOuter"};
  for (int i = 0; i < 3; ++i) {
    // The toolkit's torus lies in its xy plane, which is glTF's xz: a ring around the y axis.
    const int mesh = gltf.AddMesh(ringNames[i], TorusShape(radii[i], 0.22f, 64, 10), ringMaterials[i]);
    children.push_back(gltf.AddNode(ringNames[i], {{"mesh", mesh}}));
    Spin(gltf, children.back(), {0.0f, 1.0f, 0.0f}, turns[i], Turn(leans[i], leanAngles[i]));
  }

  // Eight moons on a wheel that turns once per loop.
  const int moon = gltf.AddMesh("Moon", SphereShape(0.55f, 16, 10), moonMaterial);
  std::vector<int> moons;
  for (int i = 0; i < 8; ++i) {
    const double a = 2.0 * Pi * i / 8.0;
    const float height = (i % 2 == 0) ? 0.8f : -0.8f;
    const std::string name = "Moon" + std::to_string(i + 1);
    moons.push_back(gltf.AddNode(name.c_str(), {{"mesh", moon},
                                                {"translation", {9.5 * std::cos(a), height, 9.5 * std::sin(a)}}}));
  }
  children.push_back(gltf.AddNode("Wheel", {{"children", moons}}));
  Spin(gltf, children.back(), {0.0f, 1.0f, 0.0f}, 1, {0.0f, 0.0f, 0.0f, 1.0f});

  // A warm point light above and in front.
  Json& root = gltf.Document();
  root["extensionsUsed"].push_back("KHR_lights_punctual");
  root["extensions"]["KHR_lights_punctual"]["lights"] =
      Json::array({{{"name", "Lamp"}, {"type", "point"}, {"color", {1.0, 0.92, 0.8}}, {"intensity", 1.0}}});
  children.push_back(gltf.AddNode("Lamp", {{"translation", {8.0, 12.0, 10.0}},
                                           {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}}));

  // The camera drifts half way around the orrery and back, a little above it,
  // looking at its centre; a 2:1 lens, the shape it is shown in.
  root["cameras"] = Json::array(
      {{{"name", ExampleModelCamera},
        {"type", "perspective"},
        {"perspective", {{"aspectRatio", 2.0}, {"yfov", 0.62}, {"znear", 0.5}, {"zfar", 500.0}}}}});
  const int camera = gltf.AddNode(ExampleModelCamera, {{"camera", 0}});
  {
    const std::vector<float> times = LoopTimes(ExampleModelLoopSeconds / 60.0);
    std::vector<float> places, turnsAbout;
    for (float t : times) {
      // Around the y axis from -40 to +40 degrees and back, rising and falling a little.
      const double phase = 2.0 * Pi * t / ExampleModelLoopSeconds;
      const double yaw = 0.7 * std::sin(phase);
      const double height = 5.0 + 2.0 * std::sin(2.0 * phase);
      const double distance = 24.0;
      const Vec3 eye{static_cast<float>(distance * std::sin(yaw)), static_cast<float>(height),
                     static_cast<float>(distance * std::cos(yaw))};
      places.insert(places.end(), {eye.x, eye.y, eye.z});
      // A glTF camera looks down its -z: turn by the yaw, then pitch down to the centre.
      const double pitch = -std::atan2(height, distance);
      const std::vector<float> turned = Compose(Turn({0.0f, 1.0f, 0.0f}, yaw), Turn({1.0f, 0.0f, 0.0f}, pitch));
      turnsAbout.insert(turnsAbout.end(), turned.begin(), turned.end());
    }
    gltf.Animate(camera, "translation", times, places);
    gltf.Animate(camera, "rotation", times, turnsAbout);
  }
  children.push_back(camera);

  const int orrery = gltf.AddNode("Orrery", {{"children", children}});
  root["scenes"] = Json::array({{{"name", "Orrery"}, {"nodes", {orrery}}}});
  root["scene"] = 0;
  return gltf.Write(folder, "orrery", error);
}
