// Layer: the two values the compositor derives from a timeline entry each frame, the
// animation time and the fade opacity. The arithmetic (float and double roundings,
// truncation, the loop modulus) is what the production was timed with; keep it exact.
#include "timeline/Layer.h"

#include <cmath>

Layer::Layer(int32_t start, int32_t end, const char* sceneAlias, const char* cameraName, float speed,
             int32_t frameOffset, int32_t order, bool fadeIn, int32_t fadeInLength, bool fadeOut,
             int32_t fadeOutLength, bool transparentBackground)
    : Start(start),
      End(end),
      Speed(speed),
      FrameOffset(frameOffset),
      Order(order),
      TransparentBackground(transparentBackground),
      FadeIn(fadeIn),
      FadeInLength(fadeInLength),
      FadeOut(fadeOut),
      FadeOutLength(fadeOutLength) {
  CopyName(SceneAlias, sceneAlias);
  CopyName(CameraName, cameraName);
}

namespace {

// Milliseconds since the layer's start as a float; the difference is taken in 64 bits so
// that no timeline time can overflow it.
float LocalTimeOf(int32_t time, int32_t start) {
  return static_cast<float>(static_cast<int64_t>(time) - static_cast<int64_t>(start));
}

}  // namespace

int32_t Layer::AnimationTime(int32_t time, const ::Keyframer& timing) const {
  // Without a frame rate there is no rate, and EndFrame + 1 must be a positive modulus.
  if (timing.FPS == 0 || timing.EndFrame < 0) return 0;

  const float localTime = LocalTimeOf(time, Start);
  const float rate = static_cast<float>(timing.TicksPerFrame) / static_cast<float>(timing.FPS);
  const double raw = static_cast<double>(localTime) * static_cast<double>(Speed) * static_cast<double>(rate);
  // Scene files may carry timings whose product leaves every integer range; such a scene
  // stands at 0 rather than converting an unrepresentable value.
  constexpr double RawLimit = 9.0e18;
  if (!std::isfinite(raw) || std::fabs(raw) >= RawLimit) return 0;

  // 64-bit sums: equal to the 32-bit arithmetic for every timing that fits it, and no
  // overflow for one that does not. The remainder lies within +-EndFrame, so it fits.
  const int64_t rawTicks = static_cast<int64_t>(raw);  // truncates toward zero
  const int64_t offsetTicks = static_cast<int64_t>(timing.TicksPerFrame) * FrameOffset;
  const int64_t shifted = rawTicks + offsetTicks;
  const int64_t loopLength = static_cast<int64_t>(timing.EndFrame) + 1;
  return static_cast<int32_t>(shifted % loopLength);
}

float Layer::LayerAlpha(int32_t time) const {
  const float localTime = LocalTimeOf(time, Start);
  float alpha = 1.0f;
  // A fade of length 0 (or less) never applies to an active layer; testing the length
  // keeps an inactive time from dividing by it.
  if (FadeIn && FadeInLength > 0 && localTime < static_cast<float>(FadeInLength)) {
    alpha = localTime / static_cast<float>(FadeInLength);
  }
  if (FadeOut && FadeOutLength > 0) {
    const int64_t fadeStart = static_cast<int64_t>(End) - FadeOutLength - Start;
    if (localTime > static_cast<float>(fadeStart)) {
      // Replaces the fade-in value: the fade-out wins where both apply.
      alpha = 1.0f - (localTime - static_cast<float>(fadeStart)) / static_cast<float>(FadeOutLength);
    }
  }
  if (alpha > 1.0f) alpha = 1.0f;
  if (alpha < 0.0f) alpha = 0.0f;
  return alpha;
}
