// CREDITS: the production's name and the free software it is built on, as
// five text plates in a row over a glowing grid floor. The camera stops in
// front of each plate long enough to read it, then glides to the next; dust
// drifts upward. No omnilights: the scene is lit by the renderer's head light.
#include <cmath>
#include <cstdio>

#include "content/ContentKit.h"
#include "content/Scenes.h"
#include "content/TextPicture.h"

namespace {

constexpr int PlateCount = 5;
constexpr float PlatePitch = 800.0f;  // plates stand along x at this spacing
constexpr float ReadDistance = 450.0f;

std::unique_ptr<TextureImage> FloorPicture() {
  return MakePicture(128, 128, false, [](float u, float v) {
    const float fine = std::min(std::fabs(std::fmod(u * 8.0f, 1.0f) - 0.5f), std::fabs(std::fmod(v * 8.0f, 1.0f) - 0.5f));
    const float coarse = std::min(std::fabs(u - 0.5f), std::fabs(v - 0.5f));
    const float line = Clamp01(1.0f - (0.5f - fine) * 14.0f) * 0.3f + 0.8f * Clamp01(1.0f - coarse * 60.0f);
    const float haze = TileFbm(u * 4.0f, v * 4.0f, 3, 4, 51u);
    Rgba base{0.06f + 0.05f * haze, 0.04f + 0.03f * haze, 0.12f + 0.08f * haze, 1};
    return Mix(base, Rgba{0.3f, 0.8f, 1.0f, 1}, Clamp01(line));
  });
}

}  // namespace

std::unique_ptr<Scene> MakeCreditsScene(std::string& error) {
  SceneBuilder builder({0.03f, 0.02f, 0.06f}, {0.18f, 0.17f, 0.22f});
  const auto spans = CameraSpans("CREDITS");
  const TickSpan shot = spans.at("Camera01");
  const int32_t endFrame = LastTick("CREDITS") + ContentTicksPerFrame;
  builder.SetEndFrame(endFrame);

  // ---- text plates ----------------------------------------------------------------------
  const Rgba white{1.0f, 0.97f, 0.92f, 1.0f}, pale{0.7f, 0.85f, 1.0f, 1.0f};
  const char dot[] = " \xB7 ";  // a middle dot between names
  const std::vector<std::vector<TextLine>> plates = {
      {{"NOCTURNE", BoldFontPath, 74.0f, 0.4f, white, 8.0f},
       {"a real-time production", RegularFontPath, 26.0f, 0.8f, pale}},
      {{"built on free software", RegularFontPath, 34.0f, 0.34f, pale},
       {"Debian GNU/Linux", BoldFontPath, 40.0f, 0.72f, white}},
      {{std::string("SDL2") + dot + "Mesa OpenGL" + dot + "GLU", BoldFontPath, 38.0f, 0.32f, white},
       {std::string("libmpg123") + dot + "LAME", BoldFontPath, 38.0f, 0.72f, white}},
      {{std::string("GoogleTest") + dot + "Google Benchmark", BoldFontPath, 34.0f, 0.32f, white},
       {std::string("FFmpeg") + dot + "stb" + dot + "DejaVu fonts", BoldFontPath, 34.0f, 0.72f, white}},
      {{"pictures and music", RegularFontPath, 32.0f, 0.34f, pale},
       {"made by its own code", BoldFontPath, 38.0f, 0.72f, white}},
  };
  // Where the camera rests in front of plate i (s in [0, 1] of the shot).
  auto restStart = [](int i) { return (i * 3.0f) / (PlateCount * 3.0f - 1.0f); };
  for (int i = 0; i < PlateCount; ++i) {
    MaterialSpec plateSpec;
    plateSpec.Diffuse = {1, 1, 1};
    plateSpec.Picture = TextPicture(512, 128, plates[i], Rgba{0.2f, 0.55f, 1.0f, 0.35f}, error);
    if (!plateSpec.Picture) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "Plate%02d", i + 1);
    const int material = builder.AddMaterial(name, std::move(plateSpec));
    const Mesh& plate = builder.AddMesh(name, PanelShape(560.0f, 140.0f).Finish(true), material, false);
    // Each plate fades in as the camera comes near it and tilts slightly towards it.
    const int32_t arrive = shot.First + static_cast<int32_t>((shot.Last - shot.First) * restStart(i));
    const int32_t fadeStart = arrive - 5000;
    const float x = i * PlatePitch;
    SampleMesh(
        builder, plate, SpreadTicks(0, endFrame, 24),
        [=](int32_t t) {
          const float s = SmoothStep(static_cast<float>(t - fadeStart) / 7000.0f);
          return Translation({x, 0.0f, Lerp(-40.0f, 0.0f, s)}) * RotationZ(Lerp(0.25f, 0.0f, s));
        },
        [=](int32_t t) { return i == 0 ? 1.0f : Clamp01(static_cast<float>(t - fadeStart) / 5000.0f); });
  }

  // ---- a slow ring behind the plates --------------------------------------------------
  MaterialSpec ringSpec;
  ringSpec.Ambient = {0.2f, 0.1f, 0.3f};
  ringSpec.Diffuse = {0.55f, 0.35f, 0.9f};
  const int ringMaterial = builder.AddMaterial("BackRing", std::move(ringSpec));
  const Mesh& ring = builder.AddMesh("BackRing", TorusShape(900.0f, 14.0f, 72, 6).Finish(false), ringMaterial);
  SampleMesh(
      builder, ring, SpreadTicks(0, endFrame, 60),
      [](int32_t t) { return Translation({1600.0f, 1400.0f, 150.0f}) * RotationX(Pi * 0.5f) * RotationZ(t * 0.00008f); },
      [](int32_t) { return 1.0f; });

  // ---- floor, after the plates and the ring that stand over it -------------------------
  // Unlit: the head light grazes the floor and would leave it black.
  MaterialSpec floorSpec;
  floorSpec.SelfIllumination = 1.0f;
  floorSpec.Picture = FloorPicture();
  const int floorMaterial = builder.AddMaterial("GridFloor", std::move(floorSpec));
  GeometryBuilder floor;
  const float floorHalf = 3000.0f;
  floor.Quad({-floorHalf, floorHalf, 0}, {floorHalf, floorHalf, 0}, {floorHalf, -floorHalf, 0},
             {-floorHalf, -floorHalf, 0}, {0, 0, 1}, 12.0f, 12.0f);
  const Mesh& floorMesh = builder.AddMesh("Floor", floor.Finish(true), floorMaterial);
  builder.Place(floorMesh, Translation({1600.0f, 1200.0f, -160.0f}));

  // ---- dust rising -------------------------------------------------------------------------
  MaterialSpec dustSpec;
  dustSpec.Picture = GlowPicture(32, Rgba{0.6f, 0.85f, 1.0f, 0.9f}, 1.6f);
  const int dustMaterial = builder.AddMaterial("Dust", std::move(dustSpec));
  Random random(501);
  for (int i = 0; i < 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Dust%02d", i + 1);
    const Vec3 start{random.Range(-500.0f, 3800.0f), random.Range(-250.0f, 500.0f), random.Range(-170.0f, 120.0f)};
    const float size = random.Range(6.0f, 16.0f), rise = random.Range(0.004f, 0.012f);
    Billboard& dust = builder.AddBillboard(name, size, size, dustMaterial, start);
    SecondPointTrack& track = builder.AnimateSecondPoint(dust);
    Key(track.Points, 0, start);
    Key(track.Points, endFrame, start + Vec3{random.Range(-40.0f, 40.0f), 0.0f, rise * endFrame});
  }

  // ---- the camera: rest, glide, rest ... -------------------------------------------------
  CameraPath(builder, builder.AddCamera("Camera01"), shot.First, shot.Last, 60, [=](float s) {
    // Piecewise: rests of two thirds, glides of one third between plates.
    float position = 0.0f;
    for (int i = 0; i < PlateCount; ++i) {
      const float rest = restStart(i), leave = rest + 2.0f / (PlateCount * 3.0f - 1.0f);
      if (s >= rest) position = static_cast<float>(i);
      if (i + 1 < PlateCount && s > leave) {
        const float next = restStart(i + 1);
        position = i + SmoothStep((s - leave) / (next - leave));
      }
    }
    CameraPose p;
    const float x = position * PlatePitch;
    const float sway = 20.0f * std::sin(s * 9.0f);
    p.Eye = {x + sway, -ReadDistance, 20.0f};
    p.Target = {x, 0.0f, 5.0f};
    p.Fov = 40.0f;
    return p;
  });
  return builder.Finish();
}
