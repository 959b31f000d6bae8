// ImportedShow: the model through vx8-import, a one-layer production file and Session.
#include "ImportedShow.h"

#include "timeline/ProductionFile.h"

namespace importtest {

bool ImportedShow::Open(const std::string& modelPath, const std::string& camera, std::string* warnings) {
  // Both paths are quoted so that a path with spaces stays one argument. The scene lands in the
  // scratch folder as model.vx8, the name the production below refers to.
  const ToolRun run = RunImport("'" + modelPath + "' --out '" + Folder.File("model.vx8") + "'");
  // Filled before the status check, so a failed import still hands back its standard error.
  if (warnings != nullptr) *warnings = run.Err;
  if (run.Status != 0) {
    ADD_FAILURE() << "vx8-import " << modelPath << ": " << run.Err;
    return false;
  }
  // The layer's scene must match the scene's alias, MODEL. Its span of 0 to 10000 ms gives the ten
  // seconds that Open promises.
  const nlohmann::json show = {
      {"name", "Imported"},
      {"scenes", {{{"alias", "MODEL"}, {"file", "model.vx8"}}}},
      {"layers", {{{"start", 0}, {"end", 10000}, {"scene", "MODEL"}, {"camera", camera}}}}};
  WriteText(Folder.File("show.json"), show.dump());
  ProductionDescription production;
  std::string error;
  if (!ReadProductionFile(Folder.File("show.json"), production, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  if (!Renderer.Open(production)) {
    ADD_FAILURE() << "the production's window did not open";
    return false;
  }
  // Four bytes a pixel, sized only once the window exists: a 1024 x 512 window needs 2,097,152
  // bytes.
  Pixels.resize(static_cast<size_t>(Renderer.Width()) * Renderer.Height() * 4);
  return true;
}

const std::vector<uint8_t>& ImportedShow::Frame(int32_t time) {
  EXPECT_GT(Renderer.RenderFrame(time, Pixels.data()), 0) << "nothing drawn at " << time << " ms";
  return Pixels;
}

}  // namespace importtest
