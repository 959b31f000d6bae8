// The production's build step: what the driver plays. For now an empty production with
// no scenes and no layers, so every frame is black with a polygon count of 0.
// Called once by the driver at start-up (DemoDriver::Run through main's factory).
#include <GL/gl.h>

#include "driver/Production.h"
#include "platform/GLWindow.h"

namespace {

// Clears the window to opaque black every frame.
class EmptyProduction : public Production {
 public:
  explicit EmptyProduction(GLWindow& window) : window_(window) {}

  int Render(int /*time*/) override {
    glViewport(0, 0, window_.Width(), window_.Height());
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
  }

 private:
  GLWindow& window_;
};

}  // namespace

std::unique_ptr<Production> BuildProduction(GLWindow& window, const std::function<void()>& presentBlankFrame) {
  presentBlankFrame();
  return std::make_unique<EmptyProduction>(window);
}
