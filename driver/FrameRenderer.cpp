// FrameRenderer: the demo's start-up steps (InitOpenGL, PresentBlankFrame, the production's
// build) without the sound, then frames on request with back-buffer read-back.
// Used by the frame tools and the production benchmark.
#include "driver/FrameRenderer.h"

#include <iostream>

#include "platform/GLWindow.h"
#include "platform/SdlPlatform.h"
#include "production/Script.h"
#include "render/ReadBack.h"

FrameRenderer::FrameRenderer() = default;

FrameRenderer::~FrameRenderer() {
  // The production refers to the window and its contexts: it goes first.
  Built.reset();
  KillOpenGL(Window, std::cout);
}

bool FrameRenderer::Open(const ProductionDescription& production) {
  Platform = std::make_unique<SdlPlatform>();
  // Windowed: a frame tool never switches the display mode.
  Window = InitOpenGL(*Platform, production.Name.c_str(), false, std::cout, production.WindowWidth,
                      production.WindowHeight);
  if (!Window) return false;
  // The demo's start-up, except that the window stays hidden.
  Window->MakeCurrent();
  PresentBlankFrame(*Window);
  GLWindow& window = *Window;
  Built = BuildScript(production, window, [&window] { PresentBlankFrame(window); });
  return Built != nullptr;
}

int FrameRenderer::Render(int32_t time) {
  if (!Built) return 0;
  // Several renderers may live side by side (the benchmark alternates two): the production
  // expects its window's context current.
  Window->MakeCurrent();
  return Built->Render(time);
}

void FrameRenderer::Finish() { FinishFrame(); }

void FrameRenderer::ReadBack(uint8_t* pixels) { ReadBackFrame(Width(), Height(), pixels); }

int FrameRenderer::RenderFrame(int32_t time, uint8_t* pixels) {
  const int polyCount = Render(time);
  ReadBack(pixels);
  return polyCount;
}

int FrameRenderer::Width() const { return Window ? Window->Width() : 0; }

int FrameRenderer::Height() const { return Window ? Window->Height() : 0; }

