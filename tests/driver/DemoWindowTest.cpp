// Headless GL tests of the real pieces the driver runs on: the GLWindow adapter's blank frame
// and the production build step without any content, both read back from the window's back
// buffer (SDL offscreen video on Mesa's software renderer).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <string>

#include "driver/DemoBindings.h"
#include "production/Production.h"
#include "platform/GLWindow.h"
#include "platform/SdlPlatform.h"

namespace {

class DemoWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.Create("NOCTURNE", 0, 0, 1024, 768, 0, false));
    ASSERT_TRUE(window.MakeCurrent());
    window.Show();
  }
  void TearDown() override { window.Close(); }

  // Fills the back buffer with a colour no frame of the production would leave behind.
  static void Smear() {
    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  static std::array<GLubyte, 4> BackBufferAt(int x, int y) {
    std::array<GLubyte, 4> pixel{};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  SdlPlatform platform;
  GLDemoWindow window{platform};
};

TEST_F(DemoWindowTest, ClearToBlankLeavesBlackInTheBackBuffer) {
  Smear();
  window.ClearToBlank();
  const std::array<GLubyte, 4> corner = BackBufferAt(0, 0);
  const std::array<GLubyte, 4> centre = BackBufferAt(512, 384);
  for (const auto& pixel : {corner, centre}) {
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
  }
}

TEST_F(DemoWindowTest, ProductionWithoutContentDrawsBlackFramesWithNoPolygons) {
  int blankFrames = 0;
  std::unique_ptr<Production> production = BuildProduction(window.Window(), [&] { ++blankFrames; });
  ASSERT_NE(production, nullptr);
  EXPECT_GE(blankFrames, 1);  // the build keeps the screen alive between its stages
  for (int time : {0, 50, 110000, 221250}) {
    SCOPED_TRACE(time);
    window.MakeCurrent();
    Smear();
    EXPECT_EQ(production->Render(time), 0);
    // Black over the whole window, up to its far corner.
    for (const auto& pixel : {BackBufferAt(0, 0), BackBufferAt(1023, 767)}) {
      EXPECT_EQ(pixel[0], 0);
      EXPECT_EQ(pixel[1], 0);
      EXPECT_EQ(pixel[2], 0);
    }
  }
}

}  // namespace
