// The production's fixed content: the seven scene files with their Scene Aliases and the
// forty timeline rows, as plain data. ProductionBuild turns the rows into the Script's
// scenes and layers; the content tools read the rows to know which cameras play when.
#pragma once

#include <cstdint>

#include "timeline/Layer.h"

// Timeline time of the last frame: 29.5 patterns of 7500 ms.
constexpr int32_t ProductionEndMs = 221250;

// Width / height of the render targets: as wide as the window, half as high.
constexpr float ProductionAspectRatio = 2.0f;

// One scene file, registered under its Scene Alias (paths relative to the working directory).
struct SceneRow {
  const char* File;
  const char* Alias;
};

constexpr int ProductionSceneCount = 7;
extern const SceneRow SceneRegistry[ProductionSceneCount];

// The timeline: one Layer per row, its constructor's arguments in its order. A fade that is
// off has its flag false and length 0. Start and End are ms of timeline time (Start inclusive,
// End exclusive).
constexpr int ProductionLayerCount = 40;
// In the order the layers are added: among active layers of equal Order the later row is on top.
extern const Layer Timeline[ProductionLayerCount];
