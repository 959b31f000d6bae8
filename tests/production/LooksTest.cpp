// The looks through the whole production path: production files with shader layers, channels,
// effects and a post chain, built and drawn by the session as demo-frame draws them, and
// read back from the window. What is checked is where the compositor puts a shader layer's
// pixels, that a hidden layer feeds a channel without showing, that the post chain covers the
// window, that a frame tool's frame depends on its time alone, and that a shader that does
// not compile is refused in one line naming the file's own line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/Session.h"
#include "platform/SdlPlatform.h"
#include "production/Script.h"
#include "ProductionFixtures.h"
#include "timeline/ProductionFile.h"

namespace {

struct Pixel {
  int R, G, B;
};

class LooksTest : public testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) { std::ofstream(Folder.File(name)) << text; }

  // Opens the production `text` as demo-frame does; the Script's start-up lines are kept.
  bool Open(const std::string& text) {
    Write("show.json", text);
    ProductionDescription production;
    std::string error;
    if (!ReadProductionFile(Folder.File("show.json"), production, error)) {
      ADD_FAILURE() << error;
      return false;
    }
    testing::internal::CaptureStdout();
    const bool opened = Frames.Open(production);
    Printed = testing::internal::GetCapturedStdout();
    return opened;
  }
  // The window's pixel at (x, y), rows counted from the top, after the frame at `time`.
  Pixel At(int32_t time, int x, int y) {
    Pixels.resize(static_cast<size_t>(Frames.Width()) * Frames.Height() * 4);
    Frames.RenderFrame(time, Pixels.data());
    const size_t at = (static_cast<size_t>(y) * Frames.Width() + x) * 4;
    return {Pixels[at], Pixels[at + 1], Pixels[at + 2]};
  }

  fixtures::TempFolder Folder;
  SdlPlatform Platform;
  std::ostringstream Console;
  Session Frames{Platform, Console};
  std::vector<uint8_t> Pixels;
  std::string Printed;
};

// Red is fragCoord.x, green fragCoord.y, blue iTime, each as a byte.
constexpr const char* Coordinates =
    "void mainImage(out vec4 c, in vec2 p) {\n"
    "  c = vec4(floor(p.x) / 255.0, floor(p.y) / 255.0, iTime / 255.0, 1.0);\n"
    "}\n";

TEST_F(LooksTest, AShaderLayersPixelsLandWhereTheCompositorPutsItsTarget) {
  Write("coordinates.frag", Coordinates);
  ASSERT_TRUE(Open(R"({"name": "L", "scenes": [], "render_targets": {"count": 1},
    "layers": [{"start": 1000, "end": 90000, "shader": "coordinates.frag", "speed": 2, "frame_offset": 3000}]})"));
  // fragCoord (x + .5, y + .5) shows at window pixel (x, 639 - y); iTime is
  // ((time - start) x speed + frame_offset) / 1000.
  const struct {
    int32_t Time;
    int X, Y;  // fragCoord's whole part, inside the byte range
    int Seconds;
  } cases[] = {{1000, 0, 0, 3}, {11000, 100, 200, 23}, {51000, 255, 17, 103}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Time);
    const Pixel pixel = At(c.Time, c.X, 639 - c.Y);
    EXPECT_EQ(pixel.R, c.X);
    EXPECT_EQ(pixel.G, c.Y);
    EXPECT_EQ(pixel.B, c.Seconds);
  }
  EXPECT_EQ(At(11000, 100, 127).R, 0) << "above the picture's band the window stays black";
}

TEST_F(LooksTest, AHiddenLayerFeedsAChannelWithoutShowingAndPostCoversTheWindow) {
  Write("green.frag", "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.0, 0.5, 0.0, 1.0); }\n");
  Write("reader.frag",
        "void mainImage(out vec4 c, in vec2 p) { c = vec4(texture(iChannel0, p / iResolution.xy).g, 0.0, 0.0, 1.0); }\n");
  ASSERT_TRUE(Open(R"({"name": "L", "scenes": [], "render_targets": {"count": 2},
    "layers": [{"start": 0, "end": 9000, "shader": "green.frag", "hidden": true},
               {"start": 0, "end": 9000, "shader": "reader.frag", "order": 1, "channels": [{"layer": 0}]}],
    "post": [{"effect": "grade", "lift": [0.2, 0.2, 0.2]}]})"));
  const Pixel inside = At(500, 512, 384);
  // The reader shows the hidden layer's green as red (0.5), then lift: c + 0.2 (1 - c).
  EXPECT_NEAR(inside.R, 153, 3);
  EXPECT_NEAR(inside.G, 51, 3) << "the hidden layer is not composited";
  const Pixel band = At(500, 512, 20);
  EXPECT_NEAR(band.R, 51, 3) << "the post chain covers the black bands too";
}

TEST_F(LooksTest, AFrameToolsFrameDependsOnItsTimeAlone) {
  // Feedback of a layer that is white only in its first frame: drawn alone, every frame is
  // that first frame.
  Write("flash.frag", "void mainImage(out vec4 c, in vec2 p) { c = vec4(iFrame == 0 ? 1.0 : 0.0); c.a = 1.0; }\n");
  ASSERT_TRUE(Open(R"({"name": "L", "scenes": [], "render_targets": {"count": 1},
    "layers": [{"start": 0, "end": 9000, "shader": "flash.frag",
                "effects": [{"effect": "feedback", "decay": 0.5}]}]})"));
  const Pixel first = At(2000, 512, 384);
  At(2016, 512, 384);
  EXPECT_EQ(At(2000, 512, 384).R, first.R);
  EXPECT_EQ(At(2033, 512, 384).R, first.R);
  EXPECT_GT(first.R, 200);
}

TEST_F(LooksTest, AShaderThatDoesNotCompileIsRefusedAtItsOwnLine) {
  Write("broken.frag", "void mainImage(out vec4 c, in vec2 p) {\n  c = vec4(1.0);\n  undeclared = 2.0;\n}\n");
  ASSERT_TRUE(Open(R"({"name": "L", "scenes": [], "layers": [{"start": 0, "end": 9000, "shader": "broken.frag"}]})"));
  ASSERT_NE(Frames.Playing(), nullptr);
  const std::string& error = Frames.Playing()->LooksError();
  EXPECT_EQ(error.rfind("shader: " + Folder.File("broken.frag") + ":3: error: ", 0), 0u) << error;
  EXPECT_NE(Printed.find(error + "\n"), std::string::npos) << "said once, in its own line";
}

}  // namespace
