// The generated production as the viewer sees it: rendered through the demo's
// own frame path (Session, as demo-frame does) at every sixteenth of a
// pattern (468 ms) from 0 ms on, each frame must show a picture wherever an
// opaque layer stands at half opacity or more, and from 221250 ms on the
// frame is black. Through the finale every opaque layer's render target stays
// opaque. Built only where the build generates its data folder.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/Session.h"
#include "support/TempFolder.h"
#include "timeline/ProductionFile.h"
#include "platform/RenderTarget.h"
#include "production/Script.h"
#include "timeline/Layer.h"
#include "timeline/ProductionTable.h"
#include "platform/SdlPlatform.h"

#ifndef NOCTURNE_BUILD_DIR
#error "NOCTURNE_BUILD_DIR must name the build folder that holds the generated data/"
#endif

namespace {

constexpr int32_t ProductionEnd = 221250;
constexpr int32_t Step = 468;  // a sixteenth of a 7500 ms pattern, cut to the millisecond

// The strongest fade of an opaque layer active at this time (0 when none is).
float OpaqueLayerAlpha(int32_t time) {
  float strongest = 0.0f;
  for (const Layer& layer : Timeline) {
    if (layer.TransparentBackground || time < layer.Start || time >= layer.End) continue;
    strongest = std::max(strongest, layer.LayerAlpha(time));
  }
  return strongest;
}

struct FrameLight {
  double LitShare = 0.0;  // share of pixels brighter than LitLevel
  int Brightest = 0;      // highest channel value anywhere
};

constexpr int LitLevel = 24;  // about a tenth of full brightness

FrameLight Measure(const std::vector<uint8_t>& pixels) {
  FrameLight light;
  size_t lit = 0, count = pixels.size() / 4;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &pixels[i * 4];
    const int brightest = std::max({p[0], p[1], p[2]});
    light.Brightest = std::max(light.Brightest, brightest);
    if ((p[0] * 3 + p[1] * 6 + p[2]) / 10 > LitLevel) ++lit;
  }
  light.LitShare = static_cast<double>(lit) / static_cast<double>(count);
  return light;
}

class ContentFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string build = NOCTURNE_BUILD_DIR;
    ASSERT_EQ(access((build + "/data/scene.vx8").c_str(), R_OK), 0) << "no generated data folder in " << build;
    ASSERT_EQ(chdir(build.c_str()), 0);
    SdlPlatform::UseOffscreenDriverWithoutDisplay();
    Renderer = std::make_unique<Session>();
    ASSERT_TRUE(Renderer->Open());
    Pixels.resize(static_cast<size_t>(Renderer->Width()) * Renderer->Height() * 4);
  }

  std::unique_ptr<Session> Renderer;
  std::vector<uint8_t> Pixels;
};

TEST_F(ContentFrames, EveryBeatShowsAPictureWhileAnOpaqueLayerIsUp) {
  // A picture: at least this share of the window lit. The overlay's own marks
  // (frame corners, the pattern display) stay far below it.
  constexpr double PictureShare = 0.03;
  int checked = 0;
  for (int32_t time = 0; time < ProductionEnd; time += Step) {
    const float alpha = OpaqueLayerAlpha(time);
    if (alpha < 0.5f) continue;
    Renderer->RenderFrame(time, Pixels.data());
    const FrameLight light = Measure(Pixels);
    EXPECT_GE(light.LitShare, PictureShare) << "a dark frame at " << time << " ms (layer alpha " << alpha << ")";
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

TEST_F(ContentFrames, FromTheEndOnTheFrameIsBlack) {
  for (int32_t time : {ProductionEnd, ProductionEnd + 1, ProductionEnd + Step, 300000}) {
    Renderer->RenderFrame(time, Pixels.data());
    EXPECT_EQ(Measure(Pixels).Brightest, 0) << "at " << time << " ms";
  }
}

// Through the finale, and at a cut of the main part: every layer with an opaque background
// leaves alpha 1 in its whole render target, so the compositor lays it over what is beneath
// by its fade alone; the overlay, on a transparent background, leaves most of its target at
// alpha 0, where the layers beneath show.
TEST_F(ContentFrames, OpaqueLayersLeaveOpaqueTargetsAndTheOverlayLetsThePictureThrough) {
  std::vector<int32_t> times = {29500, 30500, 60000};
  for (int32_t time = 210000; time < ProductionEnd; time += 2 * Step) times.push_back(time);
  const Script& script = *Renderer->Playing();
  std::vector<uint8_t> target;
  int opaqueTargets = 0;
  for (int32_t time : times) {
    Renderer->RenderFrame(time, Pixels.data());
    const std::vector<Layer*>& stacked = script.ShownLayers();
    for (size_t i = 0; i < stacked.size(); ++i) {
      // The compositor renders the layers in stacking order into targets 0, 1, ...
      const RenderTarget& drawn = *script.TargetAt(static_cast<int32_t>(i));
      target.resize(static_cast<size_t>(drawn.Width()) * drawn.Height() * 4);
      glBindTexture(GL_TEXTURE_2D, drawn.Texture());
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, target.data());
      size_t translucent = 0, empty = 0;
      for (size_t p = 3; p < target.size(); p += 4) {
        translucent += target[p] < 255;
        empty += target[p] == 0;
      }
      const size_t pixels = target.size() / 4;
      SCOPED_TRACE(testing::Message() << time << " ms, " << stacked[i]->SceneAlias << " through "
                                      << stacked[i]->CameraName);
      if (stacked[i]->TransparentBackground) {
        if (std::string(stacked[i]->SceneAlias) == "OVERLAYMASK") {
          EXPECT_GT(empty, pixels / 2);
        }
      } else {
        EXPECT_EQ(translucent, 0u) << "of " << pixels << " pixels";
        ++opaqueTargets;
      }
    }
  }
  EXPECT_GT(opaqueTargets, 12);  // one or two opaque layers a frame
}

// The built-in production written out as a file and read back is the same production: the
// same start-up lines, and at a spread of times the same pixels and polygon counts. The file
// sits in a folder of its own beside a link to the generated data/, so its paths read as the
// built-in ones do.
TEST(ProductionFileOfTheBuiltIn, PlaysExactlyAsTheBuiltInProduction) {
  const std::string build = NOCTURNE_BUILD_DIR;
  support::TempFolder folder;
  std::filesystem::create_directory_symlink(std::filesystem::path(build) / "data", folder.Path / "data");
  support::WorkingFolder inside(folder.Path);
  std::string error;
  ASSERT_TRUE(WriteProductionFile(BuiltInProduction(), "show.json", error)) << error;
  ProductionDescription fromFile;
  ASSERT_TRUE(ReadProductionFile("show.json", fromFile, error)) << error;
  SdlPlatform::UseOffscreenDriverWithoutDisplay();

  const int32_t times[] = {0, 7500, 15000, 30000, 48750, 73012, 120000, 182000, 210500, 216825};
  struct Run {
    std::string Console;
    std::vector<int> Polycounts;
    std::vector<std::vector<uint8_t>> Frames;
  };
  const auto play = [&times](const ProductionDescription& production) {
    Run run;
    testing::internal::CaptureStdout();
    {
      Session renderer;
      if (renderer.Open(production)) {
        std::vector<uint8_t> pixels(static_cast<size_t>(renderer.Width()) * renderer.Height() * 4);
        for (int32_t time : times) {
          run.Polycounts.push_back(renderer.RenderFrame(time, pixels.data()));
          run.Frames.push_back(pixels);
        }
      }
    }
    run.Console = testing::internal::GetCapturedStdout();
    return run;
  };
  const Run builtIn = play(BuiltInProduction());
  const Run file = play(fromFile);
  ASSERT_EQ(builtIn.Frames.size(), std::size(times)) << builtIn.Console;
  EXPECT_NE(builtIn.Console.find("Script -> Adding Scene \"data/scene.vx8\" referenced as \"MAINSCENE\""),
            std::string::npos);
  EXPECT_EQ(file.Console, builtIn.Console);
  EXPECT_EQ(file.Polycounts, builtIn.Polycounts);
  ASSERT_EQ(file.Frames.size(), builtIn.Frames.size());
  for (size_t i = 0; i < builtIn.Frames.size(); ++i) {
    EXPECT_TRUE(file.Frames[i] == builtIn.Frames[i]) << "frame at " << times[i] << " ms";
  }
}

}  // namespace
