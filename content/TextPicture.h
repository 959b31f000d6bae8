// Text pictures for the credits and the title: lines of text rasterized from a
// TrueType font (stb_truetype) into an alpha picture, with a soft halo so the
// letters stay readable over any background. Used by the Scene*.cpp files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/TextureImage.h"
#include "content/ContentKit.h"

// The fonts the content uses (Debian's fonts-dejavu-core).
constexpr const char* RegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct TextLine {
  std::string Text;      // ASCII and Latin-1 code points
  const char* FontPath;  // a TrueType file
  float PixelHeight;     // font size in texels
  float CentreY;         // vertical centre of the line, 0 (top) to 1 (bottom)
  Rgba Color;            // letter colour; alpha scales the coverage
  float Spacing = 0.0f;  // extra texels between letters
};

// A width x height alpha picture with every line centred horizontally; the halo
// has `haloColor` and alpha haloColor.a. On failure (a font that cannot be read)
// returns null and sets `error` to a message naming the font file.
std::unique_ptr<TextureImage> TextPicture(int width, int height, const std::vector<TextLine>& lines,
                                          Rgba haloColor, std::string& error);
