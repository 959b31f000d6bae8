// OVERLAYMASK: the mask laid over the whole production on a transparent
// background: a vignette with fine scanlines (one alpha-textured, unlit panel),
// four frame brackets that pulse on the beat and a sixteen-step pattern display
// whose squares light in turn. Lit by the head light; loops one 7500 ms pattern.
#include <cmath>
#include <cstdio>

#include "content/ContentKit.h"
#include "content/Scenes.h"

namespace {

// The camera looks along +y from this distance; the panel plane is y = 0.
constexpr float ViewDistance = 100.0f;
constexpr float ViewFov = 40.0f;

// The compositor squares a transparent layer's alpha (the pass blends alpha with
// itself over alpha 0), so a wanted darkening d needs alpha sqrt(d).
float AlphaFor(float darkening) { return std::sqrt(Clamp01(darkening)); }

}  // namespace

std::unique_ptr<Scene> MakeOverlayScene(std::string&) {
  SceneBuilder builder({0.0f, 0.0f, 0.0f}, {0.12f, 0.12f, 0.14f});
  builder.SetEndFrame(OverlayEndFrame);

  const float halfHeight = ViewDistance * std::tan(ViewFov * 0.5f * Pi / 180.0f);
  const float halfWidth = halfHeight * 2.0f;  // the render targets are twice as wide as high

  // Vignette and scanlines: black with alpha only, drawn unlit. The mask is clear
  // in the middle, so only the cells of a grid that carry some alpha are made:
  // blending costs fill rate, and this layer lies over the whole production.
  const auto darkening = [](float u, float v) {
    const float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f) * 2.0f;
    // A rounded-rectangle distance: 1 at the middle of each edge, 1.19 in the corners.
    const float r = std::pow(dx * dx * dx * dx + dy * dy * dy * dy, 0.25f);
    const float vignette = 0.85f * std::pow(SmoothStep((r - 0.86f) / 0.34f), 1.1f);
    const float scanline = (static_cast<int>(v * 256.0f) % 2 == 0) ? 0.18f * SmoothStep((r - 0.86f) / 0.1f) : 0.0f;
    return vignette + scanline * (1.0f - vignette);
  };
  MaterialSpec mask;
  mask.SelfIllumination = 1.0f;
  mask.Diffuse = {1, 1, 1};
  mask.Picture = MakePicture(256, 256, true, [&](float u, float v) { return Rgba{0.0f, 0.0f, 0.02f, AlphaFor(darkening(u, v))}; });
  const int maskMaterial = builder.AddMaterial("VignetteScanlines", std::move(mask));
  constexpr int Columns = 32, Rows = 16;
  const float width = halfWidth * 2.04f, height = halfHeight * 2.04f;
  GeometryBuilder border;
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column) {
      // A cell is kept when any texel in it (its edges included) darkens.
      bool carries = false;
      for (int j = 0; j <= 8 && !carries; ++j)
        for (int i = 0; i <= 8 && !carries; ++i)
          carries = darkening((column + i / 8.0f) / Columns, (row + j / 8.0f) / Rows) > 0.004f;
      if (!carries) continue;
      const float u0 = static_cast<float>(column) / Columns, u1 = static_cast<float>(column + 1) / Columns;
      const float v0 = static_cast<float>(row) / Rows, v1 = static_cast<float>(row + 1) / Rows;
      const Vec3 normal{0, -1, 0};
      const Vec3 p00{(u0 - 0.5f) * width, 0, (0.5f - v0) * height}, p10{(u1 - 0.5f) * width, 0, (0.5f - v0) * height};
      const Vec3 p11{(u1 - 0.5f) * width, 0, (0.5f - v1) * height}, p01{(u0 - 0.5f) * width, 0, (0.5f - v1) * height};
      border.Triangle(p00, p10, p11, normal, normal, normal, {u0, v0}, {u1, v0}, {u1, v1});
      border.Triangle(p00, p11, p01, normal, normal, normal, {u0, v0}, {u1, v1}, {u0, v1});
    }
  }
  builder.AddMesh("Vignette", border.Finish(true), maskMaterial, false);

  // Frame brackets: lit by the head light, their visibility pulses on every beat.
  MaterialSpec bracketSpec;
  bracketSpec.Ambient = {0.3f, 0.32f, 0.35f};
  bracketSpec.Diffuse = {0.85f, 0.92f, 1.0f};
  const int bracketMaterial = builder.AddMaterial("Bracket", std::move(bracketSpec));
  const float arm = 9.0f, thick = 0.5f;
  const float cornerX = halfWidth - 5.0f, cornerZ = halfHeight - 4.0f;
  GeometryBuilder bracket;  // an L in the corner (+x, +z), facing -y
  bracket.Append(PanelShape(arm, thick), Translation({-arm * 0.5f, 0, -thick * 0.5f}));
  bracket.Append(PanelShape(thick, arm), Translation({-thick * 0.5f, 0, -arm * 0.5f}));
  const Mesh& firstBracket = builder.AddMesh("Bracket01", bracket.Finish(false), bracketMaterial);
  const Mesh* brackets[4] = {&firstBracket, nullptr, nullptr, nullptr};
  for (int i = 1; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Bracket%02d", i + 1);
    brackets[i] = &builder.AddInstance(name, firstBracket, bracketMaterial);
  }
  // Mirror by half-turns about y (turns the L to each corner and keeps it facing -y).
  const float signX[4] = {1, -1, -1, 1}, signZ[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    Matrix4 place = Translation({signX[i] * cornerX, -1.0f, signZ[i] * cornerZ});
    // Corner (+,+) needs no turn; (-,+) and (+,-) mirror, done as a half-turn plus flip.
    Matrix4 turn;
    if (signX[i] < 0 && signZ[i] > 0) turn = RotationY(-Pi * 0.5f);
    if (signX[i] < 0 && signZ[i] < 0) turn = RotationY(Pi);
    if (signX[i] > 0 && signZ[i] < 0) turn = RotationY(Pi * 0.5f);
    MeshTrack& track = builder.AnimateMesh(*brackets[i]);
    Key(track.Transforms, 0, place * turn);
    for (int beat = 0; beat < 16; ++beat) {
      const int32_t t = beat * BeatTicks;
      Key(track.Visibility, t, beat % 4 == 0 ? 1.0f : 0.8f);
      Key(track.Visibility, t + 1800, 0.4f);
    }
    Key(track.Visibility, OverlayEndFrame, 0.4f);
  }

  // The pattern display: sixteen squares sharing one geometry; square k is bright
  // during beat k and dim otherwise.
  MaterialSpec stepSpec;
  stepSpec.Ambient = {0.35f, 0.25f, 0.15f};
  stepSpec.Diffuse = {1.0f, 0.7f, 0.35f};
  const int stepMaterial = builder.AddMaterial("PatternStep", std::move(stepSpec));
  const float stepSize = 1.4f, stepPitch = 2.2f;
  const Mesh& firstStep = builder.AddMesh("Step01", PanelShape(stepSize, stepSize).Finish(false), stepMaterial);
  for (int k = 0; k < 16; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Step%02d", k + 1);
    const Mesh& step = k == 0 ? firstStep : builder.AddInstance(name, firstStep, stepMaterial);
    MeshTrack& track = builder.AnimateMesh(step);
    Key(track.Transforms, 0, Translation({(k - 7.5f) * stepPitch, -1.0f, -halfHeight + 3.0f}));
    const int32_t on = k * BeatTicks;
    if (on > 0) Key(track.Visibility, on - 1, 0.22f);
    Key(track.Visibility, on, 1.0f);
    Key(track.Visibility, on + 2300, 0.9f);
    Key(track.Visibility, on + BeatTicks - 1, 0.22f);
    if (on + BeatTicks - 1 < OverlayEndFrame) Key(track.Visibility, OverlayEndFrame, 0.22f);
  }

  Camera& camera = builder.AddCamera("Camera01");
  CameraPath(builder, camera, 0, OverlayEndFrame, 2, [](float) {
    CameraPose pose;
    pose.Eye = {0, -ViewDistance, 0};
    pose.Target = {0, 0, 0};
    pose.Fov = ViewFov;
    return pose;
  });
  return builder.Finish();
}
