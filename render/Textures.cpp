// GL textures of material pictures: the mipmapped upload of a Texture and the
// TextureList that owns them all. The renderer adds and binds the textures.
#include "render/Textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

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
