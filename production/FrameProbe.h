// FrameProbe: an observer of the compositor's steps, so that a timing program can bound each
// step of a frame (a layer's off-screen pass, its composite) with a glFinish of its own.
// Set on the Script by bench-production; the demo and the frame tools run without one.
#pragma once

#include <cstdint>

class FrameProbe {
 public:
  enum class Step {
    Begin,      // the window cleared for the frame; the window's context is current
    LayerPass,  // a layer drawn into its render target and copied; that target's context is current
    Composite,  // that render target blended onto the window; the window's context is current
  };
  virtual ~FrameProbe() = default;
  // Called right after each step; targetIndex is the render target of the layer, -1 for Begin.
  virtual void StepDone(Step step, int32_t targetIndex) = 0;
};
