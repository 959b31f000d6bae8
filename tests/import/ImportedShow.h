// A production of one imported model, for the picture tests: vx8-import writes its
// scene into a scratch folder, a production file shows it with one layer through a
// camera of the model, and the production's own frame path (what demo-frame and the
// player show) renders the window's frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImportFixtures.h"
#include "driver/Session.h"

namespace importtest {

class ImportedShow {
 public:
  // Imports `modelPath` and opens the production that shows it through `camera` for ten
  // seconds from time 0. False, with a test failure saying why, when either fails.
  // `warnings` receives what vx8-import wrote to standard error.
  bool Open(const std::string& modelPath, const std::string& camera, std::string* warnings = nullptr);
  int Width() const { return Renderer.Width(); }
  int Height() const { return Renderer.Height(); }
  // The window at timeline `time`: RGBA, top row first.
  const std::vector<uint8_t>& Frame(int32_t time);

 private:
  ScratchFolder Folder;
  Session Renderer;
  std::vector<uint8_t> Pixels;
};

}  // namespace importtest
