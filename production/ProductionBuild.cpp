// The production's build step: the Script filled with the seven scene files and the forty
// timeline rows of ProductionTable, in the fixed order, with a blank frame presented
// between the stages. Called once at start-up by the demo and by the frame tools.
#include <memory>

#include "timeline/Layer.h"
#include "production/Production.h"
#include "timeline/ProductionTable.h"
#include "production/Script.h"
#include "platform/GLWindow.h"

std::unique_ptr<Production> BuildProduction(GLWindow& window, const std::function<void()>& presentBlankFrame) {
  auto script = std::make_unique<Script>();
  script->SetWindow(&window);
  script->SetAspectRatio(ProductionAspectRatio);

  for (const SceneRow& row : SceneRegistry) script->AddScene(row.File, row.Alias);

  // A scene that does not load is reported by the loader; its layers are refused below and
  // the production plays without them.
  presentBlankFrame();
  script->LoadScenes();
  presentBlankFrame();

  for (const TimelineRow& row : Timeline) {
    script->AddLayer(std::make_unique<Layer>(row.Start, row.End, row.SceneAlias, row.CameraName, row.Speed,
                                             row.FrameOffset, row.Order, row.FadeIn, row.FadeInLength, row.FadeOut,
                                             row.FadeOutLength, row.TransparentBackground));
  }

  // Missing render targets are reported as they fail; the compositor then skips the
  // topmost layers of crowded frames.
  presentBlankFrame();
  script->Init();
  presentBlankFrame();
  return script;
}
