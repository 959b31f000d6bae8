// Headless GL tests of the real pieces the driver runs on: the window's blank frame and the
// production built without any content, both read back from the window's back buffer
// (SDL's offscreen video driver on Mesa's software renderer).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <string>

#include "driver/Session.h"
#include "platform/GLWindow.h"
#include "production/ProductionBuild.h"
#include "production/Script.h"
#include "production/ProductionFixtures.h"

namespace {

using fixtures::Black;
using fixtures::Rgb;

class DemoWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Open(WindowWidth, WindowHeight));
    Window.Window->Show();
  }

  // Fills the back buffer with a colour no frame of the production would leave behind.
  static void Smear() {
    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Black at the corners and the centre of the window.
  void ExpectBlack() const {
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{WindowWidth / 2, WindowHeight / 2},
                               std::pair{WindowWidth - 1, WindowHeight - 1}}) {
      const Rgb pixel = Window.Pixel(x, y);
      EXPECT_TRUE(fixtures::Near(pixel, Black, 0)) << pixel << " at " << x << ", " << y;
    }
  }

  fixtures::TestWindow Window;
};

TEST_F(DemoWindowTest, ClearToBlankLeavesBlackInTheBackBuffer) {
  Smear();
  Window.Window->ClearToBlank();
  ExpectBlack();
}

TEST_F(DemoWindowTest, ProductionWithoutContentDrawsBlackFramesWithNoPolygons) {
  // No data/ folder in the working folder: no scene loads and no layer is kept.
  fixtures::TempFolder empty;
  fixtures::WorkingFolder inside(empty.Path);
  int blankFrames = 0;
  testing::internal::CaptureStdout();  // the loader's lines for every missing file
  std::unique_ptr<Script> production = BuildScript(BuiltInProduction(), *Window.Window, [&] {
    ++blankFrames;
    PresentBlankFrame(*Window.Window);
  });
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_NE(production, nullptr);
  EXPECT_NE(printed.find("SceneIO: Error"), std::string::npos) << printed;
  EXPECT_GE(blankFrames, 1);  // the build keeps the screen alive between its stages
  for (int time : {0, 50, 110000, 221250}) {
    SCOPED_TRACE(time);
    Window.Window->MakeCurrent();
    Smear();
    EXPECT_EQ(production->Render(time), 0);
    ExpectBlack();  // over the whole window, up to its far corner
  }
}

}  // namespace
