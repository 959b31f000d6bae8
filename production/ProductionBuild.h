// The production's build: a Script filled from a ProductionDescription (its scene files, its
// layers, its render targets) in a fixed order. The session calls it at start-up and at
// every reload; the built-in production takes the same path as any file.
#pragma once

#include <functional>
#include <memory>

class GLWindow;
class Script;
struct ProductionDescription;

// Builds the Script of a production in the window's context (current on entry).
// presentBlankFrame is called between the build's stages so the screen stays black and the
// window responsive while loading. The window is only referred to: its owner keeps it alive
// until after the Script is destroyed. Never null: scenes that fail to load are reported
// by the loader and their layers refused.
std::unique_ptr<Script> BuildScript(const ProductionDescription& production, GLWindow& window,
                                    const std::function<void()>& presentBlankFrame);
