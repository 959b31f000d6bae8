// Fixtures for the importer's tests: glTF 2.0 models written as a few lines of
// JSON with their buffer (and pictures) embedded as base64, OBJ/MTL text, a
// temporary folder per test, the importer's output read back through the real
// scene loader, and the vx8-import and vx8-info programs run as child processes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "tools/vx8-import/ModelImport.h"

namespace importtest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string File(const std::string& name) const { return (Path / name).string(); }
  // The names of the files in it, sorted.
  std::vector<std::string> Names() const;
  std::filesystem::path Path;
};

void WriteText(const std::string& path, const std::string& text);
std::string Base64(const std::vector<uint8_t>& bytes);
// A PNG of width x height RGBA texels, rows from the top.
std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint8_t>& rgba);

// A glTF 2.0 document under construction: binary data goes into one buffer that
// Text() embeds; everything else is written as JSON by the test.
class GltfModel {
 public:
  GltfModel();
  // Appends values as an accessor of `type` ("SCALAR", "VEC3", ...); returns its index.
  int Floats(const std::vector<float>& values, const char* type);
  int Indices(const std::vector<uint16_t>& indices);
  // A square of side 2 x half in the xy plane facing +z, with normals and with
  // texture coordinates that put a picture's top row at its +y edge. Returns the mesh index.
  int Square(float half, int material = -1);
  // Adds a node; a root node is listed in the scene. Returns its index.
  int Node(const nlohmann::json& node, bool root = true);
  // Adds an embedded PNG as image and texture; returns the texture index.
  int Picture(int width, int height, const std::vector<uint8_t>& rgba);
  std::string Text() const;
  void Write(const std::string& path) const { WriteText(path, Text()); }

  nlohmann::json Json;

 private:
  int View(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Buffer;
};

// The importer's result written with the scene writer and read back with SceneIO.
// Null (with a test failure) when the import was refused or the file did not load.
std::unique_ptr<Scene> ImportAndLoad(const std::string& modelPath, std::vector<std::string>* warnings = nullptr,
                                     float scale = 1.0f);
std::unique_ptr<Scene> ImportAndLoad(const std::string& modelPath, const ImportOptions& options,
                                     std::vector<std::string>* warnings);
// The same for a glTF model, written into `folder` first.
std::unique_ptr<Scene> ImportAndLoad(const ScratchFolder& folder, const GltfModel& model,
                                     std::vector<std::string>* warnings = nullptr);
// The warning that contains `part`, or empty.
std::string WarningWith(const std::vector<std::string>& warnings, const std::string& part);

// The world position of a mesh's vertex as its transform places it.
Vector4 WorldVertex(const Mesh& mesh, int vertex);
const Mesh* FindMesh(const Scene& scene, const std::string& name);

struct ToolRun {
  int Status = -1;  // the exit status, or -1 when the program did not exit by itself
  std::string Out;
  std::string Err;
};
// Runs vx8-import with `arguments` (already quoted for the shell), with a time limit.
ToolRun RunImport(const std::string& arguments, int seconds = 60);
// Runs vx8-info the same way.
ToolRun RunInfo(const std::string& arguments);

}  // namespace importtest
