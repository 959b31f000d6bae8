// Material pictures and their GL textures: the pixel block of a TextureImage,
// the mipmapped upload of a Texture, and the TextureList that owns them all.
// SceneIO sizes the images; the renderer adds and binds the textures.
#include "platform/Textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

void TextureImage::SetSize(int32_t width, int32_t height, bool alpha) {
  // A negative side makes no picture; the loader rejects such files before
  // it gets here, so this only keeps direct callers safe.
  Width = width > 0 ? width : 0;
  Height = height > 0 ? height : 0;
  Alpha = alpha;
  Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4, 0);
}

void Texture::Upload() {
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  // GLU scales sides that are not powers of two and builds every level down
  // to 1 x 1. An empty picture has nothing to build; its texture stays empty.
  if (Image != nullptr && Image->Width > 0 && Image->Height > 0) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, Image->Width, Image->Height, GL_RGBA, GL_UNSIGNED_BYTE,
                      Image->Pixels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void Texture::Bind() const { glBindTexture(GL_TEXTURE_2D, Name); }

TextureList::TextureList() = default;

// The GL names go with the shared contexts at the end of the run; the list
// frees only its own objects, so it may be destroyed after the window closed.
TextureList::~TextureList() = default;

Texture* TextureList::Add(const TextureImage& image) {
  auto texture = std::make_unique<Texture>();
  texture->Image = &image;
  texture->Upload();
  Textures.push_back(std::move(texture));
  return Textures.back().get();
}
