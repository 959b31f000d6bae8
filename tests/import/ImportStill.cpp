// import-still: a still of an imported model, for looking at the importer's work
// and for the README's picture. Imports MODEL, renders it through one of its
// cameras into a 1024 x 512 render target (headless, as the tests do) and writes
// a PNG, rows from the top.
//
//   import-still MODEL OUT.png [CAMERA [TIME_MS]]   (CAMERA: the first one when not given)
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "platform/SdlPlatform.h"
#include "render/Textures.h"
#include "render/SceneRenderer.h"
#include "tools/vx8-import/ModelImport.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: import-still MODEL OUT.png [CAMERA [TIME_MS]]\n");
    return 1;
  }
  ImportResult imported = ImportModel(argv[1], ImportOptions());
  for (const std::string& warning : imported.Warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
  if (!imported.Model) {
    std::fprintf(stderr, "import-still: %s: %s\n", argv[1], imported.Error.c_str());
    return 1;
  }
  Scene& scene = *imported.Model;
  // Without a name, the model's first camera (the framing one when it has none).
  const char* camera = argc > 3 ? argv[3] : scene.Cameras[0]->Name;
  scene.SetCamera(camera);
  if (argc > 4) scene.SetTime(std::atoi(argv[4]), true);
  if (scene.ActiveCamera == nullptr) {
    std::fprintf(stderr, "import-still: no camera named %s\n", camera);
    return 1;
  }
  constexpr int Width = 1024, Height = 512;
  SdlPlatform platform;
  GLWindow window(platform);
  if (!window.Create("import-still", 320, 240, 0, false) || !window.MakeCurrent()) return 1;
  auto target = std::make_unique<RenderTarget>();
  target->SetWidth(Width);
  target->SetHeight(Height);
  if (!target->Create(window, static_cast<float>(GL_LINEAR))) return 1;
  auto textures = std::make_unique<TextureList>();
  auto renderer = std::make_unique<SceneRenderer>();
  renderer->SetTextureList(textures.get());
  renderer->SetScene(&scene);
  renderer->Prepare();
  renderer->RenderScene(*target, false);
  window.MakeCurrent();
  target->BindTexture();
  std::vector<uint8_t> pixels(static_cast<size_t>(Width) * Height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows start at the bottom; a PNG's at the top.
  const int stride = Width * 4;
  std::vector<uint8_t> flipped(pixels.size());
  for (int y = 0; y < Height; ++y) {
    std::copy_n(&pixels[static_cast<size_t>(Height - 1 - y) * stride], stride, &flipped[static_cast<size_t>(y) * stride]);
  }
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  const bool written = stbi_write_png(argv[2], Width, Height, 4, flipped.data(), stride) != 0;
  renderer.reset();
  window.MakeCurrent();
  target.reset();
  textures.reset();
  window.Close();
  return written ? 0 : 1;
}
