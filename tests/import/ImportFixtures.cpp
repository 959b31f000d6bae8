// Importer test fixtures: glTF documents, pictures, scratch folders, tool runs.
#include "ImportFixtures.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "scene/SceneIO.h"
#include "scene/SceneWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace importtest {

// mkdtemp replaces the six X's of the pattern in place and creates the folder, so after the call
// pattern holds the name of the folder that now exists.
ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nocturne-import-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  Path = pattern;
}

// Removes the folder and everything in it. The error_code overload keeps a failed removal from
// throwing out of the destructor.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Path, ignored);
}

// Lists only the entries directly inside the folder, not those in subfolders. The names are sorted
// so tests can compare them with a fixed vector; an empty result means the tool left nothing
// behind.
std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The ASSERT_TRUE returns from this helper only, so a failed write still lets the calling test go
// on.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  ASSERT_TRUE(file.good()) << path;
}

// Each group of three bytes becomes four digits, with missing bytes counted as zero. Example:
// {0x4D, 0x61} gives the triple 0x4D6100, so digits 19, 22 and 4 make "TWE", then "=" because
// there is no third byte.
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t a = bytes[i];
    const uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const uint32_t triple = (a << 16) | (b << 8) | c;
    out += digits[(triple >> 18) & 63];
    out += digits[(triple >> 12) & 63];
    // The third digit exists only when the group has a second byte, and the fourth only when it
    // has a third.
    out += i + 1 < bytes.size() ? digits[(triple >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[triple & 63] : '=';
  }
  return out;
}

// stb may call append several times, and each chunk is added to png. Rows are read as tightly
// packed RGBA, with a stride of width * 4.
std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> png;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4);
  return png;
}

// Starts a minimal glTF 2.0 document with one scene and no nodes. Arrays such as meshes and
// accessors appear on their first push_back, because nlohmann turns a null value into an array.
GltfModel::GltfModel() {
  Json = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", {{{"nodes", nlohmann::json::array()}}}}};
}

// Pads the shared Buffer to a multiple of 4 before appending, so every view starts aligned.
// Example: after 6 index bytes the buffer grows to 8, and the next view's byteOffset is 8. All
// views refer to buffer 0, which Text writes out.
int GltfModel::View(const std::vector<uint8_t>& bytes) {
  while (Buffer.size() % 4 != 0) Buffer.push_back(0);
  nlohmann::json view = {{"buffer", 0}, {"byteOffset", Buffer.size()}, {"byteLength", bytes.size()}};
  Buffer.insert(Buffer.end(), bytes.begin(), bytes.end());
  Json["bufferViews"].push_back(view);
  return static_cast<int>(Json["bufferViews"].size()) - 1;
}

// Any type other than SCALAR, VEC2, VEC3 or MAT4 counts as 4 floats per element. 5126 is glTF's
// FLOAT. Per-component min and max are written only for SCALAR and VEC3 data with every value
// finite. Example: Square(2) positions get min {-2,-2,0} and max {2,2,0}.
int GltfModel::Floats(const std::vector<float>& values, const char* type) {
  const size_t width = std::strcmp(type, "SCALAR") == 0 ? 1 : std::strcmp(type, "VEC2") == 0 ? 2
                       : std::strcmp(type, "VEC3") == 0 ? 3 : std::strcmp(type, "MAT4") == 0 ? 16 : 4;
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  nlohmann::json accessor = {{"bufferView", View(bytes)}, {"componentType", 5126},
                             {"count", values.size() / width}, {"type", type}};
  const bool finite = std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
  if ((width == 3 || width == 1) && finite) {  // positions and key times state their range
    std::vector<float> low(width, 1e30f), high(width, -1e30f);
    for (size_t i = 0; i < values.size(); ++i) {
      low[i % width] = std::min(low[i % width], values[i]);
      high[i % width] = std::max(high[i % width], values[i]);
    }
    accessor["min"] = low;
    accessor["max"] = high;
  }
  Json["accessors"].push_back(accessor);
  return static_cast<int>(Json["accessors"].size()) - 1;
}

// Writes 16-bit unsigned indices (5123) with no min or max.
int GltfModel::Indices(const std::vector<uint16_t>& indices) {
  std::vector<uint8_t> bytes(indices.size() * 2);
  std::memcpy(bytes.data(), indices.data(), bytes.size());
  Json["accessors"].push_back(
      {{"bufferView", View(bytes)}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}});
  return static_cast<int>(Json["accessors"].size()) - 1;
}

// Four corners in the z = 0 plane with normals along +z, drawn as triangles 0-1-2 and 0-2-3. A
// negative material leaves the primitive without one. Returns the mesh index.
int GltfModel::Square(float half, int material) {
  const int positions = Floats({-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0}, "VEC3");
  const int normals = Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
  const int uvs = Floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");  // glTF's v runs down the picture
  nlohmann::json primitive = {
      {"attributes", {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}}},
      {"indices", Indices({0, 1, 2, 0, 2, 3})}};
  if (material >= 0) primitive["material"] = material;
  Json["meshes"].push_back({{"primitives", {primitive}}});
  return static_cast<int>(Json["meshes"].size()) - 1;
}

// Only root nodes join scene 0's list; the caller links children by index inside the node JSON.
int GltfModel::Node(const nlohmann::json& node, bool root) {
  Json["nodes"].push_back(node);
  const int index = static_cast<int>(Json["nodes"].size()) - 1;
  if (root) Json["scenes"][0]["nodes"].push_back(index);
  return index;
}

// Embeds the picture as a PNG data URI and adds a texture for the image just pushed. Returns the
// texture index, not the image index.
int GltfModel::Picture(int width, int height, const std::vector<uint8_t>& rgba) {
  Json["images"].push_back({{"uri", "data:image/png;base64," + Base64(PngBytes(width, height, rgba))}});
  Json["textures"].push_back({{"source", Json["images"].size() - 1}});
  return static_cast<int>(Json["textures"].size()) - 1;
}

// Works on a copy, so the buffer entry exists only in the output. The buffer is left out when no
// bytes were added. dump(1) indents by one space.
std::string GltfModel::Text() const {
  nlohmann::json document = Json;
  if (!Buffer.empty()) {
    document["buffers"] = {{{"byteLength", Buffer.size()},
                            {"uri", "data:application/octet-stream;base64," + Base64(Buffer)}}};
  }
  return document.dump(1);
}

// Only Scale differs from the default options.
std::unique_ptr<Scene> ImportAndLoad(const std::string& modelPath, std::vector<std::string>* warnings, float scale) {
  ImportOptions options;
  options.Scale = scale;
  return ImportAndLoad(modelPath, options, warnings);
}

// Warnings are handed back even for a refused model. A refusal records a non-fatal failure and
// yields nullptr. An accepted model is encoded and loaded back from memory, so tests see what the
// loader builds.
std::unique_ptr<Scene> ImportAndLoad(const std::string& modelPath, const ImportOptions& options,
                                     std::vector<std::string>* warnings) {
  ImportResult result = ImportModel(modelPath, options);
  if (warnings != nullptr) *warnings = result.Warnings;
  if (!result.Model) {
    ADD_FAILURE() << modelPath << " was refused: " << result.Error;
    return nullptr;
  }
  const std::vector<uint8_t> bytes = EncodeScene(*result.Model);
  SceneIO io;
  io.Log = nullptr;
  std::unique_ptr<Scene> loaded;
  if (!io.LoadFromMemory(loaded, bytes.data(), bytes.size(), modelPath.c_str())) {
    ADD_FAILURE() << "the imported scene does not load: " << io.LastError;
  }
  return loaded;
}

// Always writes to model.gltf, so a second call in the same folder overwrites the first model.
std::unique_ptr<Scene> ImportAndLoad(const ScratchFolder& folder, const GltfModel& model,
                                     std::vector<std::string>* warnings) {
  const std::string path = folder.File("model.gltf");
  model.Write(path);
  return ImportAndLoad(path, warnings);
}

// Returns the first warning containing part, or an empty string when none does.
std::string WarningWith(const std::vector<std::string>& warnings, const std::string& part) {
  for (const std::string& warning : warnings) {
    if (warning.find(part) != std::string::npos) return warning;
  }
  return "";
}

// Applies the first three rows of Transform as a row-major matrix, with m[3], m[7] and m[11] as
// the translation.
Vector4 WorldVertex(const Mesh& mesh, int vertex) {
  const Vector4& v = mesh.Geometry->Vertices[static_cast<size_t>(vertex)];
  const float* m = mesh.Transform.m;
  return Vector4(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                 m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]);
}

// Returns the first mesh with that name, or nullptr when none matches.
const Mesh* FindMesh(const Scene& scene, const std::string& name) {
  for (const auto& mesh : scene.Meshes) {
    if (name == mesh->Name) return mesh.get();
  }
  return nullptr;
}

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

namespace {

// timeout kills the tool 5 s after the limit if it ignores the first signal. Input comes from
// /dev/null so the tool never waits on it. Every code from 124 up becomes Status -1. Example: a
// crash by signal 11 returns 139, so Err gains "(ended by signal 11)". The log folder is removed
// when this returns, after both logs are read.
ToolRun RunTool(const char* program, const std::string& arguments, int seconds) {
  ScratchFolder logs;
  const std::string command = "timeout -k 5 " + std::to_string(seconds) + " " + program + " " + arguments +
                              " >" + logs.File("out") + " 2>" + logs.File("err") + " </dev/null";
  const int status = std::system(command.c_str());
  ToolRun run;
  // timeout answers 124 for a run that did not end, 128 + n for one that signal n ended.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Status = code >= 124 ? -1 : code;
  run.Out = ReadAll(logs.File("out"));
  run.Err = ReadAll(logs.File("err"));
  if (code == 124) run.Err += "(no end within " + std::to_string(seconds) + " s)";
  if (code > 128) run.Err += "(ended by signal " + std::to_string(code - 128) + ")";
  return run;
}

}  // namespace

// RunImport takes its time limit from the caller; RunInfo always allows 60 s.
ToolRun RunImport(const std::string& arguments, int seconds) { return RunTool(VX8_IMPORT_PATH, arguments, seconds); }

ToolRun RunInfo(const std::string& arguments) { return RunTool(VX8_INFO_PATH, arguments, 60); }

}  // namespace importtest
