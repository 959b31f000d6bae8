// The model importer: reads a model that assimp reads (glTF 2.0, OBJ/MTL and the
// rest) and builds the Scene the renderer plays: meshes at their nodes' places,
// materials with their pictures, cameras, lights and node animation on the
// keyframer. Owns nothing after it returns. Used by vx8-import and its tests.
//
// How the source maps onto a scene:
// - axes: the source is y-up (glTF's convention, and assimp's for every format);
//   the scene is z-up, so (x, y, z) becomes (x, -z, y): the source's front (+z)
//   faces the scene's -y, where a camera looking along +y sees it upright;
// - time: one tick is one millisecond of the source's animation, and FPS and
//   TicksPerFrame are both 1, so a layer at speed 1 plays it in real time and
//   frame_offset counts milliseconds; EndFrame is the animation's end;
// - cameras: the vertical angle is baked for the picture the scene is shown in
//   (ImportOptions::Aspect), keeping the horizontal angle of a landscape shot and
//   the vertical angle of a portrait one, as editors do when a picture changes shape;
// - a model without a camera gets "Camera01", which frames the whole model: its
//   bounding box fills 90 % of the picture's width or height, whichever limits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/Scene.h"

struct ImportOptions {
  float Scale = 1.0f;    // multiplies every position
  double Aspect = 2.0;   // width / height of the picture the scene is shown in (the render targets')
};

struct ImportResult {
  std::unique_ptr<Scene> Model;       // null when the model was refused
  std::vector<std::string> Warnings;  // what was left out or changed, one line each
  std::string Error;                  // why the model was refused (one line), empty on success
};

// Reads `modelPath` (pictures beside it are read too) into a linked scene posed at
// time 0. On refusal Model is null and Error says why.
ImportResult ImportModel(const std::string& modelPath, const ImportOptions& options);

// The keyframer timing an imported scene carries: ticks are milliseconds.
constexpr int32_t ImportFps = 1;
constexpr int32_t ImportTicksPerFrame = 1;
// The name of the camera made for a model that has none.
constexpr const char* FramingCameraName = "Camera01";
