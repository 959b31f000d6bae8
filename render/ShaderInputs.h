// ShaderInputs: the values every shader of a look receives in a frame, in the engine's words
// (the uniform each becomes is named beside it). Filled by the production each frame; read by
// ShaderProgram::Use. Plain data, no GL.
#pragma once

#include <cstdint>

struct ShaderInputs {
  float Time = 0.0f;        // iTime: the layer's own seconds (LayerSeconds)
  float TimeDelta = 0.0f;   // iTimeDelta: seconds since the previous frame
  int Frame = 0;            // iFrame: frames since the history was cleared (the look sets it)
  float FrameRate = 60.0f;  // iFrameRate
  float Date[4] = {};       // iDate: year, month (0-11), day (1-31), seconds since midnight
  float TimelineMs = 0.0f;  // iTimeline (given in ms, passed as seconds); grain's seed
  float Beat = 0.0f;        // iBeat: beats since 0 when the production has a tempo, else 0
  float LayerAlpha = 1.0f;  // iLayerAlpha: the layer's fade
  // The production's tracks: float uniforms every shader gets, one value per name of the
  // track list the shaders were built with, in that order; null when there are none.
  const float* Tracks = nullptr;
  int TrackCount = 0;
};

// iTime of a layer at timeline time `timelineMs`: ((timeline - start) x speed + offset) / 1000
// seconds, with no loop; a shader layer's frame offset is in ms.
inline float LayerSeconds(int32_t timelineMs, int32_t startMs, float speed, int32_t frameOffsetMs) {
  return static_cast<float>((static_cast<double>(timelineMs - startMs) * speed + frameOffsetMs) / 1000.0);
}
