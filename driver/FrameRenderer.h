// FrameRenderer: the production rendered at any timeline time without the music clock, for
// the frame tools (demo-frame, demo-capture) and the production benchmark. It opens the
// window and builds the production with the demo's own start-up steps, so a frame here has
// exactly the pixels the demo shows at that time. Owns the platform, window and production.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/DemoDriver.h"
#include "timeline/ProductionFile.h"

class GLWindow;
class Script;
class SdlPlatform;

class FrameRenderer {
 public:
  FrameRenderer();
  ~FrameRenderer();  // destroys the production, then closes the window ("Kill OpenGL ... ok!")
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Opens the window (kept hidden, the production's size) and builds the production,
  // printing the demo's start-up lines. False when the window cannot be opened. Without a
  // display, call SdlPlatform::UseOffscreenDriverWithoutDisplay first.
  bool Open(const ProductionDescription& production = BuiltInProduction());
  // Composes the frame at this timeline time into the window's back buffer; returns its
  // polygon count. Allocates nothing after the first frame.
  int Render(int32_t time);
  // Waits until the GL has finished the frame (for timing).
  void Finish();
  // Copies the back buffer into `pixels` (Width() x Height() x 4 bytes, RGBA, top row first),
  // opaque as the window shows it. Allocates nothing.
  void ReadBack(uint8_t* pixels);
  // Render, then ReadBack.
  int RenderFrame(int32_t time, uint8_t* pixels);

  int Width() const;
  int Height() const;
  // The production's Script; null until Open has built it.
  Script* Playing() const { return Built.get(); }

 private:
  std::unique_ptr<SdlPlatform> Platform;
  std::unique_ptr<GLWindow> Window;
  std::unique_ptr<Script> Built;
};
