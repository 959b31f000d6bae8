// The production's build step: a Script filled from a production description (its scene
// files, its layers, its render targets) in a fixed order, with a blank frame presented
// between the stages. The built-in production takes the same path. Called by the session at
// start-up and at every reload.
#include <algorithm>
#include <memory>

#include "platform/GLWindow.h"
#include "production/ProductionBuild.h"
#include "production/Script.h"
#include "timeline/Layer.h"
#include "timeline/ProductionFile.h"

std::unique_ptr<Script> BuildScript(const ProductionDescription& production, GLWindow& window,
                                    const std::function<void()>& presentBlankFrame) {
  auto script = std::make_unique<Script>();
  script->SetWindow(&window);
  script->SetAspectRatio(static_cast<float>(production.RenderTargetWidth) /
                         static_cast<float>(production.RenderTargetHeight));
  script->SetRenderTargetLayout(production.RenderTargetCount, production.RenderTargetWidth,
                                production.RenderTargetHeight);

  for (const ProductionScene& scene : production.Scenes) script->AddScene(scene.File.c_str(), scene.Alias.c_str());

  // A scene that does not load is reported by the loader; its layers are refused below and
  // the production plays without them.
  presentBlankFrame();
  script->LoadScenes();
  presentBlankFrame();

  for (const Layer& layer : production.Layers) script->AddLayer(std::make_unique<Layer>(layer));

  // Missing render targets are reported as they fail; the compositor then skips the
  // topmost layers of crowded frames.
  presentBlankFrame();
  script->Init();
  script->WarmUp();
  // A shader that does not compile is reported in one line; the Script then draws no look.
  script->BuildLooks(production);
  presentBlankFrame();
  return script;
}
