// Test support for the looks: one headless 1024 x 768 window per test program with a
// LookContext in its context and a 1024 x 512 render target, pictures filled from and read
// back as floats, window read-back, and shader layers built from text. Used by tests/looks/.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "platform/SdlPlatform.h"
#include "render/FloatPicture.h"
#include "render/LookContext.h"
#include "render/ShaderLayer.h"
#include "timeline/EffectTable.h"

namespace looktest {

constexpr int WindowWidth = 1024;
constexpr int WindowHeight = 768;
constexpr int TargetWidth = 1024;
constexpr int TargetHeight = 512;

using Colour = std::array<float, 4>;
// Parameters of a built-in effect by name, each one or three numbers.
using ParameterValues = std::vector<std::pair<const char*, std::vector<float>>>;

// A picture read back as floats; At counts rows from the bottom, as GL does.
struct FloatPixels {
  int Width = 0;
  int Height = 0;
  std::vector<float> Values;
  Colour At(int x, int y) const;
};

// 8-bit pixels; At counts rows from the top (window pixels).
struct BytePixels {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Values;  // bottom row first
  std::array<int, 4> At(int x, int yFromTop) const;
};

class LookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Fills `picture` (made here at width x height) with `colour(x, y)` per pixel.
  template <class Fill>
  static void FillPicture(FloatPicture& picture, int width, int height, Fill colour) {
    std::vector<float> values(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Colour c = colour(x, y);
        for (int i = 0; i < 4; ++i) values[(static_cast<size_t>(y) * width + x) * 4 + i] = c[i];
      }
    }
    picture.Create(width, height);
    Upload(picture, values);
  }
  static void Upload(FloatPicture& picture, const std::vector<float>& values);
  static FloatPixels Read(const PassPicture& picture);
  static BytePixels ReadTexture(unsigned texture, int width, int height);
  static BytePixels ReadWindow();

  // One built-in effect with `values` set over its defaults (name, numbers).
  static EffectSettings Effect(const char* kind, const ParameterValues& values = {});
  // Builds a shader layer of the target's size from `source` named "test.frag".
  static ::testing::AssertionResult BuildLayer(ShaderLayer& layer, const std::string& source, bool transparent = false,
                                               float scale = 1.0f, std::vector<EffectSettings> effects = {});
  // Draws one frame of `layer` with `inputs` (all channels black unless given) and writes it
  // into the render target.
  static void DrawLayer(ShaderLayer& layer, const ShaderInputs& inputs, const ChannelInput* channels = nullptr);

  static std::unique_ptr<SdlPlatform> Platform;
  static std::unique_ptr<GLWindow> Window;
  static std::unique_ptr<RenderTarget> Target;
  static std::unique_ptr<LookContext> Context;
};

}  // namespace looktest
