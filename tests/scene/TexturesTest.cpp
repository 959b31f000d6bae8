// Texture upload on the headless GL driver: the mipmap chain, its parameters,
// the unchanged byte order, and one texture per picture in the list. The test
// makes its own SDL window and GL context on the offscreen video driver.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "render/Textures.h"

namespace {

class TexturesTest : public testing::Test {
 protected:
  // One window and context for the whole program, left open at exit: closing
  // them would unload Mesa's driver before the leak check could name (and
  // suppress) what the driver keeps for itself.
  static void SetUpTestSuite() {
    if (Context != nullptr) return;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    Window = SDL_CreateWindow("textures", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(Window, nullptr) << SDL_GetError();
    Context = SDL_GL_CreateContext(Window);
    ASSERT_NE(Context, nullptr) << SDL_GetError();
  }
  void SetUp() override {
    ASSERT_NE(Context, nullptr);
    ASSERT_EQ(SDL_GL_MakeCurrent(Window, Context), 0);
  }

  static TextureImage Picture(int width, int height, uint8_t seed) {
    TextureImage image;
    image.SetSize(width, height, false);
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = uint8_t(seed + i * 13);
    return image;
  }

  static GLint Level(GLint level, GLenum what) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &value);
    return value;
  }

  static SDL_Window* Window;
  static SDL_GLContext Context;
};

SDL_Window* TexturesTest::Window = nullptr;
SDL_GLContext TexturesTest::Context = nullptr;

TEST_F(TexturesTest, UploadBuildsTheWholeChainWithItsParameters) {
  TextureList list;
  TextureImage small = Picture(2, 2, 1);
  Texture* texture = list.Add(small);
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(texture->Name, 0u);
  EXPECT_EQ(texture->Image, &small);
  texture->Bind();
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_REPEAT);
  EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), 2);
  EXPECT_EQ(Level(1, GL_TEXTURE_WIDTH), 1);

  // The file's bytes are the upload's bytes: no conversion, no flip.
  std::vector<uint8_t> back(small.Pixels.size());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back, small.Pixels);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexturesTest, OddSizesAreScaledToPowersOfTwoDownToOnePixel) {
  struct Row {
    int width, height;
  } rows[] = {{1, 1}, {100, 60}, {64, 16}};
  TextureList list;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    TextureImage image = Picture(row.width, row.height, 3);
    list.Add(image)->Bind();
    GLint width = Level(0, GL_TEXTURE_WIDTH);
    GLint height = Level(0, GL_TEXTURE_HEIGHT);
    EXPECT_GT(width, 0);
    EXPECT_EQ(width & (width - 1), 0);
    EXPECT_EQ(height & (height - 1), 0);
    int levels = 1;
    while (width > 1 || height > 1) {
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
      EXPECT_EQ(Level(levels, GL_TEXTURE_WIDTH), width) << "level " << levels;
      EXPECT_EQ(Level(levels, GL_TEXTURE_HEIGHT), height) << "level " << levels;
      ++levels;
    }
    if (row.width == 1) {
      EXPECT_EQ(levels, 1);
    }
  }
}

TEST_F(TexturesTest, EveryPictureGetsItsOwnTextureInOrder) {
  TextureImage first = Picture(4, 4, 9);
  TextureImage same = Picture(4, 4, 9);
  TextureImage empty;  // no pixels: a texture name, nothing built
  TextureList list;
  Texture* a = list.Add(first);
  Texture* b = list.Add(same);
  Texture* c = list.Add(empty);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_NE(a->Name, b->Name);
  ASSERT_EQ(list.All().size(), 3u);
  EXPECT_EQ(list.All()[0].get(), a);
  EXPECT_EQ(list.All()[1].get(), b);
  EXPECT_EQ(list.All()[2].get(), c);
}

TEST(TextureImageTest, SetSizeAllocatesTheBlock) {
  TextureImage image;
  EXPECT_TRUE(image.Pixels.empty());
  EXPECT_FALSE(image.Alpha);
  image.SetSize(3, 5, true);
  EXPECT_EQ(image.Pixels.size(), 60u);
  EXPECT_TRUE(image.Alpha);
  image.SetSize(-3, 5, false);  // a negative side makes no picture
  EXPECT_EQ(image.Width, 0);
  EXPECT_TRUE(image.Pixels.empty());
}

}  // namespace
