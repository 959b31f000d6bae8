// The pixel block of a TextureImage; SceneIO sizes the images as it reads them.
#include "scene/TextureImage.h"

void TextureImage::SetSize(int32_t width, int32_t height, bool alpha) {
  // A negative side makes no picture; the loader rejects such files before
  // it gets here, so this only keeps direct callers safe.
  Width = width > 0 ? width : 0;
  Height = height > 0 ? height : 0;
  Alpha = alpha;
  Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4, 0);
}
