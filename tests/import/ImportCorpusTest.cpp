// Real models nobody here wrote: every glTF and OBJ model of Debian's
// assimp-testmodels (good ones and deliberately broken ones) goes through the
// vx8-import program with a time limit. Each glTF 2.0 and OBJ model either
// becomes a scene file that loads, or is refused with one line that names it and
// says why; glTF 1.0 models only must not crash or hang. The table of outcomes is
// printed for the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "ImportFixtures.h"
#include "scene/SceneIO.h"

namespace importtest {
namespace {

const std::filesystem::path Corpus = "/usr/share/assimp/models";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// glTF 1.0 (or a binary glTF of version 1): assimp reads it with another importer.
bool IsGltf1(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 12 && bytes.compare(0, 4, "glTF") == 0) return bytes[4] == 1;
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return false;
  const auto asset = document.find("asset");
  if (asset == document.end() || !asset->is_object()) return true;  // glTF 2.0 requires it
  const auto version = asset->find("version");
  return version == asset->end() || !version->is_string() || version->get<std::string>().rfind("1", 0) == 0;
}

TEST(ImportCorpusTest, EveryModelImportsOrIsRefusedWithAReasonAndNoneCrashes) {
  ASSERT_TRUE(std::filesystem::is_directory(Corpus))
      << Corpus << " is missing: scripts/setup.sh installs Debian's assimp-testmodels";
  std::vector<std::filesystem::path> models;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Corpus)) {
    const std::string ending = Lower(entry.path().extension().string());
    if (entry.is_regular_file() && (ending == ".gltf" || ending == ".glb" || ending == ".obj")) {
      models.push_back(entry.path());
    }
  }
  std::sort(models.begin(), models.end());
  ASSERT_GT(models.size(), 50u);

  int imported = 0, refused = 0, older = 0;
  std::string table;
  for (const auto& model : models) {
    ScratchFolder folder;
    const std::string out = folder.File("model.vx8");
    ToolRun run = RunImport("'" + model.string() + "' --out '" + out + "'", 60);
    const std::string name = std::filesystem::relative(model, Corpus).string();
    // Whatever the model, the program ends by itself with 0 or 1.
    ASSERT_TRUE(run.Status == 0 || run.Status == 1) << name << ": " << run.Err;
    if (IsGltf1(model)) {
      ++older;
      table += "  glTF 1.0  " + name + "\n";
      continue;
    }
    if (run.Status == 0) {
      ++imported;
      SceneIO io;
      io.Log = nullptr;
      std::unique_ptr<Scene> scene;
      EXPECT_TRUE(io.Load(scene, out.c_str())) << name << ": " << io.LastError;
      EXPECT_TRUE(scene && !scene->Meshes.empty() && !scene->Cameras.empty()) << name;
      table += "  imported  " + name + "\n";
    } else {
      ++refused;
      // The last line is the refusal: the model's path, then a reason.
      std::string err = run.Err.substr(0, run.Err.size() - 1);
      const std::string last = err.substr(err.rfind('\n') == std::string::npos ? 0 : err.rfind('\n') + 1);
      const std::string prefix = "vx8-import: " + model.string() + ": ";
      EXPECT_EQ(last.rfind(prefix, 0), 0u) << last;
      EXPECT_GT(last.size(), prefix.size() + 5) << "no reason: " << last;
      EXPECT_EQ(last.find("warning:"), std::string::npos) << last;
      EXPECT_EQ(folder.Names(), std::vector<std::string>()) << name << " left a file behind";
      table += "  refused   " + name + ": " + last.substr(prefix.size()) + "\n";
    }
  }
  std::printf("%zu models: %d imported, %d refused, %d glTF 1.0 (only run)\n%s", models.size(), imported, refused,
              older, table.c_str());
  EXPECT_GT(imported, refused);  // the corpus is mostly good models
}

}  // namespace
}  // namespace importtest
