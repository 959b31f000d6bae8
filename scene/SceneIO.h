// The scene file reader: one `.vx8` file into a new Scene, with its log lines
// on standard output. Damaged files fail the load with one "SceneIO: Error"
// line naming the cause and the byte offset. Used by the Script and the tools.
#pragma once

#include <memory>

#include "scene/Scene.h"

class SceneIO {
 public:
  // On success `result` owns the new, linked scene posed at its CurrentFrame;
  // on failure `result` is null and false is returned.
  bool Load(std::unique_ptr<Scene>& result, const char* fileName);
};
