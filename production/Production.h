// The production as the driver sees it: built once at start-up, asked for one frame per
// loop iteration, destroyed first at shutdown. The driver (DemoDriver) owns the only
// instance; BuildProduction (ProductionBuild.cpp) makes it.
#pragma once

#include <functional>
#include <memory>

class GLWindow;
class Script;
struct ProductionDescription;

// What the driver plays: built once at start-up, asked for one frame per loop iteration,
// destroyed first at shutdown.
class Production {
 public:
  virtual ~Production() = default;
  // Composes the frame for this timeline time (ms) into the window's back buffer;
  // returns the frame's polygon count.
  virtual int Render(int time) = 0;
};

// Builds the production in the window's context (current on entry). presentBlankFrame is
// the driver's PresentBlankFrame, called between the build's stages so the screen stays
// black and the window responsive while loading. The window is only referred to: the
// driver owns it and keeps it alive until after the production is destroyed.
std::unique_ptr<Production> BuildProduction(GLWindow& window, const std::function<void()>& presentBlankFrame);

// Builds the Script of any production description the same way; the built-in production
// above is BuildScript(BuiltInProduction(), ...).
std::unique_ptr<Script> BuildScript(const ProductionDescription& production, GLWindow& window,
                                    const std::function<void()>& presentBlankFrame);
