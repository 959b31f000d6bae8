// Render targets on the offscreen driver: four 1024 x 512 targets like the
// production's, each cleared in its own context, copied to its texture and
// read back in the window's context; texture parameters, own GL state per
// target, multisample switch, an incomplete framebuffer and clean release.
#include <SDL.h>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/Extensions.h"
#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "platform/SdlPlatform.h"

namespace {

// Create takes the filter as a float, so the value goes in that way; the first test reads the
// filters back and expects GL_NEAREST for both.
constexpr float NearestFilter = 9728.0f;  // GL_NEAREST as the script passes it

// One window and platform are shared by every test in the suite, so each test must leave no target
// alive and must leave the window's context usable.
class RenderTargetTest : public testing::Test {
 protected:
  // The window is built once per suite rather than per test. Its context is the one that every
  // target's texture is later read back in.
  static void SetUpTestSuite() {
    Platform = new SdlPlatform(SdlPlatform::MessageBoxes::StandardError);
    Window = new GLWindow(*Platform);
    ASSERT_TRUE(Window->Create("NOCTURNE", 1024, 768, 0, false));
  }
  static void TearDownTestSuite() {
    Window->Close();
    delete Window;
    delete Platform;
  }
  // Each test begins with the window's context current, because targets switch to their own
  // contexts on activation.
  void SetUp() override {
    ASSERT_NE(Window->GLContext(), nullptr);
    ASSERT_TRUE(Window->MakeCurrent());
  }

  // EXPECT rather than ASSERT is used here so that a failed Create still returns the target.
  // Create must leave the window's context current again, as checked after the call.
  static std::unique_ptr<RenderTarget> MakeTarget(int width, int height) {
    auto target = std::make_unique<RenderTarget>();
    target->SetWidth(width);
    target->SetHeight(height);
    Window->MakeCurrent();  // as the script does before each creation
    EXPECT_TRUE(target->Create(*Window, NearestFilter));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), Window->GLContext()) << "the window's context is current again";
    return target;
  }

  static SdlPlatform* Platform;
  static GLWindow* Window;
};

SdlPlatform* RenderTargetTest::Platform = nullptr;
GLWindow* RenderTargetTest::Window = nullptr;

using Colour = std::array<unsigned char, 4>;

// The four clear colours differ in alpha as well, with 128 and 0 included, so a copy that drops or
// forces alpha shows up as a mismatch.
TEST_F(RenderTargetTest, FourTargetsRenderIntoSharedTextures) {
  const Colour colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {255, 255, 0, 0}};
  std::vector<std::unique_ptr<RenderTarget>> targets;
  for (int i = 0; i < 4; ++i) targets.push_back(MakeTarget(1024, 512));

  for (int i = 0; i < 4; ++i) {
    targets[i]->Activate();
    EXPECT_NE(SDL_GL_GetCurrentContext(), Window->GLContext()) << "each target draws in its own context";
    glViewport(0, 0, 1024, 512);
    glClearColor(colours[i][0] / 255.0f, colours[i][1] / 255.0f, colours[i][2] / 255.0f, colours[i][3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The copy happens while the target's own context is current, before the next target is
    // activated.
    targets[i]->CopyToTexture();
  }

  // Back in the window's context every texture holds its target's picture.
  ASSERT_TRUE(Window->MakeCurrent());
  // RGBA bytes hold 4 per texel: 1024 * 512 * 4 = 2097152.
  std::vector<unsigned char> pixels(1024 * 512 * 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("target " + std::to_string(i));
    targets[i]->BindTexture();
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 512);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The corner texel 0, the centre texel at row 256 and column 512 (1024 * 256 + 512 = 262656),
    // and the last texel 524287 are sampled.
    for (size_t at : {size_t{0}, size_t{1024 * 256 + 512}, size_t{1024 * 512 - 1}}) {
      Colour got = {pixels[at * 4], pixels[at * 4 + 1], pixels[at * 4 + 2], pixels[at * 4 + 3]};
      EXPECT_EQ(got, colours[i]) << "texel " << at;
    }
    GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);
    // GL_CLAMP is expected on both axes for the wrap mode.
    EXPECT_EQ(wrapS, GL_CLAMP);
    EXPECT_EQ(wrapT, GL_CLAMP);
  }

  // Every texture is visible from every target's context as well.
  for (auto& active : targets) {
    // Each activation switches context, so glIsTexture succeeding for every target shows the
    // textures are shared across all the contexts.
    active->Activate();
    for (auto& other : targets) EXPECT_TRUE(glIsTexture(other->Texture()));
  }
  Window->MakeCurrent();
}

TEST_F(RenderTargetTest, ActivateDirectsDrawingAndDisablesMultisample) {
  auto target = MakeTarget(1024, 512);
  target->Activate();
  GLint binding = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
  EXPECT_NE(binding, 0);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 24);
  // This capability is switched on inside the target's context, where activation is expected to
  // turn it off again.
  glEnable(0x809D);  // left enabled by some pass
  Window->MakeCurrent();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
  EXPECT_EQ(binding, 0) << "the window draws to its own buffers";
  target->Activate();
  // Only the second Activate can have cleared it, since the window's context never touched it.
  EXPECT_FALSE(glIsEnabled(0x809D)) << "samples 0: every activation disables multisampling";
  Window->MakeCurrent();
}

// Two targets of the same size get different clear colours, and depth testing is enabled in only
// one. Reading them back after switching proves that state lives per context.
TEST_F(RenderTargetTest, EachTargetKeepsItsOwnState) {
  auto first = MakeTarget(256, 128);
  auto second = MakeTarget(256, 128);
  first->Activate();
  glClearColor(1, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  second->Activate();
  glClearColor(0, 1, 0, 1);
  first->Activate();
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 1.0f);
  EXPECT_EQ(clear[1], 0.0f);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  second->Activate();
  // The second target never enabled depth testing, so it must still be off there.
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  Window->MakeCurrent();
}

// A 0 x 0 size yields an incomplete framebuffer. Create must fail, print the status number on one
// line, and still restore the window's context.
TEST_F(RenderTargetTest, IncompleteFramebufferPrintsItsStatus) {
  RenderTarget target;
  target.SetWidth(0);
  target.SetHeight(0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(target.Create(*Window, NearestFilter));
  std::string output = testing::internal::GetCapturedStdout();
  // The pattern has to match the whole output: a single line with a decimal status.
  EXPECT_TRUE(std::regex_match(output, std::regex("create pbuffer failed \\((\\d+)\\)\n"))) << output;
  EXPECT_EQ(output.find("36053"), std::string::npos) << "36053 is GL_FRAMEBUFFER_COMPLETE";
  EXPECT_EQ(SDL_GL_GetCurrentContext(), Window->GLContext());
}

TEST_F(RenderTargetTest, DestructionFreesTextureAndLeavesWindowCurrent) {
  GLuint texture = 0;
  {
    auto target = MakeTarget(128, 64);
    texture = target->Texture();
    ASSERT_TRUE(glIsTexture(texture));
    // The target is destroyed while its own context is current. The destructor must make the
    // window current again and delete the texture.
    target->Activate();
  }
  EXPECT_EQ(SDL_GL_GetCurrentContext(), Window->GLContext());
  // This is checked in the window's context, which sees the same texture names because they are
  // shared.
  EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
