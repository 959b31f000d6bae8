// The generated production as the viewer sees it: rendered through the demo's
// own frame path (FrameRenderer, as demo-frame does) at every sixteenth of a
// pattern (468 ms) from 0 ms on, each frame must show a picture wherever an
// opaque layer stands at half opacity or more, and from 221250 ms on the
// frame is black. Built only where the build generates its data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/FrameRenderer.h"
#include "driver/Layer.h"
#include "driver/ProductionTable.h"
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
  for (const TimelineRow& row : Timeline) {
    if (row.TransparentBackground || time < row.Start || time >= row.End) continue;
    const Layer layer(row.Start, row.End, row.SceneAlias, row.CameraName, row.Speed, row.FrameOffset, row.Order,
                      row.FadeIn, row.FadeInLength, row.FadeOut, row.FadeOutLength, row.TransparentBackground);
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
    Renderer = std::make_unique<FrameRenderer>();
    ASSERT_TRUE(Renderer->Open());
    Pixels.resize(static_cast<size_t>(Renderer->Width()) * Renderer->Height() * 4);
  }

  std::unique_ptr<FrameRenderer> Renderer;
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

}  // namespace
