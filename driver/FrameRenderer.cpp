// FrameRenderer: the demo's start-up (InitOpenGL, MakeCurrent, PresentBlankFrame,
// BuildProduction) without the sound, then frames on request with back-buffer read-back.
// Used by the frame tools and the production benchmark.
#include "driver/FrameRenderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <iostream>

#include "driver/DemoBindings.h"
#include "driver/DemoDriver.h"
#include "driver/Script.h"
#include "platform/GLWindow.h"
#include "platform/SdlPlatform.h"

namespace {

// The driver wants a music source; the frame tools never start one, so nothing here plays.
class NoMusic : public DemoMusic {
 public:
  bool Create() override { return false; }
  bool LibrariesSupported() override { return false; }
  void Init(int, unsigned) override {}
  void OpenStream(const char*, unsigned) override {}
  void Play() override {}
  uint32_t PositionMs() override { return 0; }
  void Update() override {}
  void Release() override {}
};

NoMusic Silence;

// The wall clock the driver holds; the frame tools never run the loop that reads it.
class NoClock : public LoopClock {
 public:
  uint32_t Ticks() override { return 0; }
  void Sleep(uint32_t) override {}
};

NoClock Stopped;

}  // namespace

FrameRenderer::FrameRenderer() = default;

FrameRenderer::~FrameRenderer() {
  // The production refers to the window and its contexts: it goes first.
  Built.reset();
  if (Driver) Driver->KillOpenGL();
  Driver.reset();
}

bool FrameRenderer::Open() {
  Platform = std::make_unique<SdlPlatform>();
  SdlPlatform& platform = *Platform;
  GLDemoWindow** made = &Window;
  Driver = std::make_unique<DemoDriver>(DemoDriver::Parts{
      [&platform, made] {
        auto window = std::make_unique<GLDemoWindow>(platform);
        *made = window.get();
        return window;
      },
      Silence,
      Stopped,
      BuildProductionInWindow,
      std::cout,
      false,  // windowed: a frame tool never switches the display mode
  });
  if (!Driver->InitOpenGL()) {
    Window = nullptr;
    return false;
  }
  // The demo's start-up, except that the window stays hidden.
  Window->MakeCurrent();
  Driver->PresentBlankFrame();
  Built = Driver->BuildProduction();
  return Built != nullptr;
}

int FrameRenderer::Render(int32_t time) {
  if (!Built) return 0;
  // Several renderers may live side by side (the benchmark alternates two): the production
  // expects its window's context current.
  Window->MakeCurrent();
  return Built->Render(time);
}

void FrameRenderer::Finish() { glFinish(); }

void FrameRenderer::ReadBack(uint8_t* pixels) {
  const int width = Width();
  const int height = Height();
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // The frame is in the back buffer of a double-buffered window; a single-buffered surface
  // (SDL's offscreen driver) has only the one buffer, already the one read.
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  if (doubleBuffered) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // GL counts rows from the bottom; pictures are stored top row first.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes, pixels + bottom * rowBytes);
  }
  // The window shows colour only; blending leaves partial alpha in the back buffer.
  for (size_t i = 3; i < rowBytes * static_cast<size_t>(height); i += 4) pixels[i] = 255;
}

int FrameRenderer::RenderFrame(int32_t time, uint8_t* pixels) {
  const int polyCount = Render(time);
  ReadBack(pixels);
  return polyCount;
}

int FrameRenderer::Width() const { return Window ? Window->Window().Width() : 0; }

int FrameRenderer::Height() const { return Window ? Window->Window().Height() : 0; }

Script* FrameRenderer::GetScript() const { return dynamic_cast<Script*>(Built.get()); }
