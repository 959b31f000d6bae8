// Text pictures: rasterizes lines with stb_truetype into a coverage mask, widens
// the mask into a halo by a small box blur, and colours both. Fonts are read
// once per call; nothing is cached between calls.
#include "content/TextPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

// Info refers into Bytes, so the two travel together, and Info has to be set up again whenever
// Bytes' buffer may have moved.
struct LoadedFont {
  std::vector<unsigned char> Bytes;
  stbtt_fontinfo Info{};
};

// Reads the whole file into Bytes, then sets up Info for the first font in it. On failure it sets
// `error` and returns false, and `font` may be left partly filled.
bool LoadFont(const char* path, LoadedFont& font, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open font \"") + path + "\" (install fonts-dejavu-core)";
    return false;
  }
  font.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The empty check comes first, so data() is never handed to stb for an empty file.
  if (font.Bytes.empty() || !stbtt_InitFont(&font.Info, font.Bytes.data(), stbtt_GetFontOffsetForIndex(font.Bytes.data(), 0))) {
    error = std::string("font \"") + path + "\" is not a TrueType font stb_truetype can read";
    return false;
  }
  return true;
}

// Adds the coverage of one line into `mask` (max-combined), centred at centreY.
void DrawLine(const LoadedFont& font, const TextLine& line, int width, int height, std::vector<float>& mask) {
  // Maps font units to pixels so that ascent minus descent spans PixelHeight.
  const float scale = stbtt_ScaleForPixelHeight(&font.Info, line.PixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font.Info, &ascent, &descent, &gap);
  // Measure the line first so it can be centred.
  std::vector<int> codes;
  // Each byte becomes one codepoint in 0..255, so multi-byte characters are drawn byte by byte.
  for (unsigned char c : line.Text) codes.push_back(c);
  float lineWidth = 0.0f;
  for (size_t i = 0; i < codes.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font.Info, codes[i], &advance, &bearing);
    lineWidth += advance * scale + line.Spacing;
    if (i + 1 < codes.size()) lineWidth += scale * stbtt_GetCodepointKernAdvance(&font.Info, codes[i], codes[i + 1]);
  }
  // The last glyph carries no trailing spacing. For example, "AB" with advances of 10 and 12 px,
  // Spacing 2 and no kerning measures 10+2+12+2-2 = 24.
  lineWidth -= line.Spacing;
  // A line wider than the picture gets a negative start and is clipped glyph by glyph below.
  float penX = (width - lineWidth) * 0.5f;
  // CentreY is a fraction of the height. Descent is negative, so this puts the middle of the
  // ascent-to-descent box at CentreY*height.
  const float baseline = line.CentreY * height + (ascent + descent) * 0.5f * scale;

  std::vector<unsigned char> glyph;
  for (size_t i = 0; i < codes.size(); ++i) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The fractional part of the pen goes to stb as a subpixel shift, and the integer part is
    // added when placing. For example, penX 12.3 gives a shift of 0.3 and left = 12 + x0.
    const float shiftX = penX - std::floor(penX);
    stbtt_GetCodepointBitmapBoxSubpixel(&font.Info, codes[i], scale, scale, shiftX, 0.0f, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // Glyphs with an empty box, such as a space, draw nothing but still advance the pen.
    if (gw > 0 && gh > 0) {
      glyph.assign(static_cast<size_t>(gw) * gh, 0);
      stbtt_MakeCodepointBitmapSubpixel(&font.Info, glyph.data(), gw, gh, gw, scale, scale, shiftX, 0.0f, codes[i]);
      const int left = static_cast<int>(std::floor(penX)) + x0;
      const int top = static_cast<int>(std::lround(baseline)) + y0;
      for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
          const int px = left + x, py = top + y;
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          float& texel = mask[static_cast<size_t>(py) * width + px];
          // Max-combining keeps overlapping glyphs at or below the line's alpha instead of summing
          // them.
          texel = std::max(texel, glyph[static_cast<size_t>(y) * gw + x] / 255.0f * line.Color.a);
        }
      }
    }
    // The pen advances exactly as the measuring loop did, so the drawn width matches the centred
    // width.
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font.Info, codes[i], &advance, &bearing);
    penX += advance * scale + line.Spacing;
    if (i + 1 < codes.size()) penX += scale * stbtt_GetCodepointKernAdvance(&font.Info, codes[i], codes[i + 1]);
  }
}

// A separable box blur of radius r, run twice for a softer fall-off.
std::vector<float> Blur(const std::vector<float>& in, int width, int height, int r) {
  // Each pass blurs horizontally from `a` into `b`, then vertically back into `a`. Radius 3 gives
  // 7 taps per axis.
  std::vector<float> a = in, b(in.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        float sum = 0.0f;
        // Clamping repeats the border texel, so the edges are not darkened by missing neighbours.
        for (int k = -r; k <= r; ++k) sum += a[static_cast<size_t>(y) * width + std::clamp(x + k, 0, width - 1)];
        b[static_cast<size_t>(y) * width + x] = sum / (2 * r + 1);
      }
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        float sum = 0.0f;
        for (int k = -r; k <= r; ++k) sum += b[static_cast<size_t>(std::clamp(y + k, 0, height - 1)) * width + x];
        a[static_cast<size_t>(y) * width + x] = sum / (2 * r + 1);
      }
    }
  }
  return a;
}

}  // namespace

std::unique_ptr<TextureImage> TextPicture(int width, int height, const std::vector<TextLine>& lines, Rgba haloColor,
                                          std::string& error) {
  // Fonts are cached by path only for the length of this call.
  std::map<std::string, LoadedFont> fonts;
  std::vector<float> mask(static_cast<size_t>(width) * height, 0.0f);
  // Each line's colour wins where its own letters are, so keep one colour per texel.
  std::vector<Rgba> colour(mask.size(), Rgba{1, 1, 1, 1});
  for (const TextLine& line : lines) {
    auto found = fonts.find(line.FontPath);
    if (found == fonts.end()) {
      LoadedFont font;
      // Any font failure drops the whole picture and returns null with `error` set.
      if (!LoadFont(line.FontPath, font, error)) return nullptr;
      found = fonts.emplace(line.FontPath, std::move(font)).first;
      // stb keeps a pointer into the bytes: re-init after the move to the map.
      stbtt_InitFont(&found->second.Info, found->second.Bytes.data(), 0);
    }
    // A separate mask per line lets colour follow that line's own coverage; a later line's colour
    // wins where lines overlap.
    std::vector<float> lineMask(mask.size(), 0.0f);
    DrawLine(found->second, line, width, height, lineMask);
    for (size_t i = 0; i < mask.size(); ++i) {
      if (lineMask[i] > 0.0f) colour[i] = line.Color;
      mask[i] = std::max(mask[i], lineMask[i]);
    }
  }
  const std::vector<float> halo = Blur(mask, width, height, 3);
  auto image = std::make_unique<TextureImage>();
  image->SetSize(width, height, true);
  auto byteOf = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < mask.size(); ++i) {
    const float letter = mask[i];
    // Boosting by 2.5 makes faint blur reach full halo strength sooner, so halo 0.2 becomes 0.5
    // before haloColor.a is applied.
    const float glow = Clamp01(halo[i] * 2.5f) * haloColor.a;
    // Letter over glow: with letter 0.6 and glow 0.5, a = 0.6 + 0.5*0.4 = 0.8.
    const float a = letter + glow * (1.0f - letter);
    // The colour leans toward the letter by its share of alpha, 0.6/0.8 = 0.75 here. Where a is
    // zero, haloColor avoids dividing by zero.
    const Rgba c = a > 0.0f ? Mix(haloColor, colour[i], letter / a) : haloColor;
    // Four bytes per texel in RGBA order, with colour not premultiplied by alpha.
    uint8_t* texel = &image->Pixels[i * 4];
    texel[0] = byteOf(c.r);
    texel[1] = byteOf(c.g);
    texel[2] = byteOf(c.b);
    texel[3] = byteOf(a);
  }
  return image;
}
