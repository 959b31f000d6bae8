// INTROSCENE: moonrise over a still night sea. Five dark monoliths rise from
// the water and fade in; fireflies drift over the waves; the moon glows on the
// horizon. Far above, out of sight of the sea cameras, the title: NOCTURNE
// inside three turning rings, which Camera02 shows over the finale on a
// transparent background. Cameras 01 and 03 open the production.
#include <cmath>
#include <cstdio>

#include "content/ContentKit.h"
#include "content/Scenes.h"
#include "content/TextPicture.h"

namespace {

const Vec3 MoonCentre{0.0f, 9000.0f, 1500.0f};
const Vec3 MonolithCentre{0.0f, 1600.0f, 0.0f};
// The title hangs so high that nothing of the sea lies within Camera02's view.
const Vec3 TitleCentre{0.0f, 0.0f, 20000.0f};

std::unique_ptr<TextureImage> SeaPicture() {
  return MakePicture(256, 256, false, [](float u, float v) {
    const float swell = TileFbm(u * 8.0f, v * 8.0f, 4, 8, 11u);
    const float ripple = TileNoise(u * 64.0f, v * 16.0f, 64, 12u);
    const float glint = std::pow(Clamp01((ripple - 0.72f) * 4.0f), 2.0f);
    const Rgba deep{0.08f, 0.15f, 0.3f, 1}, crest{0.2f, 0.33f, 0.52f, 1};
    Rgba c = Mix(deep, crest, swell);
    c = Mix(c, Rgba{0.8f, 0.85f, 1.0f, 1}, glint * 0.5f);
    return c;
  });
}

std::unique_ptr<TextureImage> StonePicture() {
  return MakePicture(128, 256, false, [](float u, float v) {
    const float grain = TileFbm(u * 4.0f, v * 8.0f, 5, 4, 21u);
    Rgba c{0.22f + 0.25f * grain, 0.22f + 0.24f * grain, 0.26f + 0.26f * grain, 1};
    // Engraved bands that catch the moonlight.
    const float band = std::fabs(std::sin(v * Pi * 12.0f));
    if (band > 0.96f) c = Mix(c, Rgba{0.7f, 0.75f, 0.9f, 1}, 0.6f);
    return c;
  });
}

std::unique_ptr<TextureImage> MoonPicture() {
  return MakePicture(256, 128, false, [](float u, float v) {
    const float maria = TileFbm(u * 4.0f, v * 2.0f, 5, 4, 31u);
    const float craters = TileNoise(u * 32.0f, v * 16.0f, 32, 32u);
    const float shade = 0.75f + 0.25f * maria - 0.2f * Clamp01((craters - 0.7f) * 4.0f);
    return Rgba{0.95f * shade, 0.93f * shade, 0.85f * shade, 1};
  });
}

std::unique_ptr<TextureImage> RingPicture() {
  // Brushed gold with darker seams, along the ring.
  return MakePicture(256, 32, false, [](float u, float v) {
    const float brush = TileNoise(u * 128.0f, v * 4.0f, 128, 41u);
    const float seam = std::fabs(std::sin(u * Pi * 16.0f)) > 0.985f ? 0.45f : 1.0f;
    const float f = (0.8f + 0.2f * brush) * seam;
    return Rgba{1.0f * f, 0.78f * f, 0.42f * f, 1};
  });
}

}  // namespace

std::unique_ptr<Scene> MakeIntroScene(std::string& error) {
  SceneBuilder builder({0.01f, 0.015f, 0.05f}, {0.10f, 0.11f, 0.16f});
  const auto spans = CameraSpans("INTROSCENE");
  const int32_t endFrame = LastTick("INTROSCENE") + ContentTicksPerFrame;
  builder.SetEndFrame(endFrame);

  // ---- the moon: an unlit sphere with a glow billboard behind it --------------
  MaterialSpec moonSpec;
  moonSpec.SelfIllumination = 1.0f;
  moonSpec.Picture = MoonPicture();
  const int moonMaterial = builder.AddMaterial("Moon", std::move(moonSpec));
  const Mesh& moon = builder.AddMesh("Moon", SphereShape(380.0f, 24, 12).Finish(true), moonMaterial);
  SampleMesh(builder, moon, SpreadTicks(0, endFrame, 2),
             [&](int32_t t) { return Translation(MoonCentre + Vec3{0, 0, 0.004f * t}) * RotationZ(0.6f); },
             [](int32_t) { return 1.0f; });
  MaterialSpec haloSpec;
  haloSpec.Picture = GlowPicture(128, Rgba{0.55f, 0.65f, 1.0f, 0.8f}, 2.2f);
  const int haloMaterial = builder.AddMaterial("MoonHalo", std::move(haloSpec));
  Billboard& halo = builder.AddBillboard("MoonHalo", 3200.0f, 3200.0f, haloMaterial, MoonCentre);
  SecondPointTrack& haloTrack = builder.AnimateSecondPoint(halo);
  Key(haloTrack.Points, 0, MoonCentre + Vec3{0, 200, 0});
  Key(haloTrack.Points, endFrame, MoonCentre + Vec3{0, 200, 0.004f * endFrame});

  // ---- stars: small glows on a far dome, all in one mesh (one draw) facing the sea --
  MaterialSpec starSpec;
  starSpec.SelfIllumination = 1.0f;
  starSpec.Picture = GlowPicture(32, Rgba{0.85f, 0.9f, 1.0f, 1.0f}, 2.5f);
  const int starMaterial = builder.AddMaterial("Star", std::move(starSpec));
  Random random(101);
  GeometryBuilder stars;
  for (int i = 0; i < 160; ++i) {
    const float azimuth = random.Range(0.1f, Pi - 0.1f), elevation = random.Range(0.03f, 0.55f);
    const float distance = 11000.0f, size = random.Range(40.0f, 110.0f);
    const Vec3 p{distance * std::cos(azimuth) * std::cos(elevation), distance * std::sin(azimuth) * std::cos(elevation),
                 distance * std::sin(elevation)};
    // A panel faces -y; turn it to face the middle of the sea.
    stars.Append(PanelShape(size, size), Translation(p) * RotationZ(azimuth - Pi * 0.5f) * RotationX(elevation));
  }
  builder.AddMesh("Stars", stars.Finish(true), starMaterial, false);

  // ---- monoliths: one stone geometry, five instances rising and fading in -------
  MaterialSpec stoneSpec;
  stoneSpec.Picture = StonePicture();
  const int stoneMaterial = builder.AddMaterial("Stone", std::move(stoneSpec));
  const Mesh& firstStone = builder.AddMesh("Monolith01", BoxShape({90, 90, 700}).Finish(true), stoneMaterial);
  for (int i = 0; i < 5; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Monolith%02d", i + 1);
    const Mesh& stone = i == 0 ? firstStone : builder.AddInstance(name, firstStone, stoneMaterial);
    const float angle = Pi * (0.2f + 0.15f * i);
    const Vec3 base = MonolithCentre + Vec3{650.0f * std::cos(angle), 400.0f * std::sin(angle) - 200.0f, 0};
    const float height = 230.0f + 60.0f * ((i * 3) % 5);
    const int32_t rise = 4000 + i * 5000, risen = rise + 22000;
    SampleMesh(
        builder, stone, SpreadTicks(0, endFrame, 24),
        [=](int32_t t) {
          const float s = SmoothStep(static_cast<float>(t - rise) / (risen - rise));
          return Translation(base + Vec3{0, 0, Lerp(-420.0f, height - 350.0f, s)}) * RotationZ(angle + 0.3f * s);
        },
        [=](int32_t t) { return Clamp01(static_cast<float>(t - rise) / 9000.0f); });
  }

  // ---- fireflies over the water ---------------------------------------------------
  MaterialSpec flySpec;
  flySpec.Picture = GlowPicture(64, Rgba{1.0f, 0.75f, 0.35f, 1.0f}, 1.8f);
  const int flyMaterial = builder.AddMaterial("Firefly", std::move(flySpec));
  for (int i = 0; i < 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Firefly%02d", i + 1);
    const Vec3 home = MonolithCentre + Vec3{random.Range(-1400, 1400), random.Range(-1600, 600), random.Range(40, 260)};
    Billboard& fly = builder.AddBillboard(name, 26.0f, 26.0f, flyMaterial, home);
    SecondPointTrack& track = builder.AnimateSecondPoint(fly);
    const float phase = random.Range(0, 2 * Pi), radius = random.Range(60, 180);
    for (int32_t t : SpreadTicks(0, endFrame, 40)) {
      const float a = phase + t * 0.00018f;
      Key(track.Points, t, home + Vec3{radius * std::cos(a), radius * std::sin(a * 1.3f), 30.0f * std::sin(a * 2.1f)});
    }
  }

  // ---- the title far above: NOCTURNE inside three turning rings ----------------
  MaterialSpec ringSpec;
  ringSpec.Picture = RingPicture();
  const int ringMaterial = builder.AddMaterial("TitleRing", std::move(ringSpec));
  const Mesh& ringA = builder.AddMesh("TitleRing01", TorusShape(210.0f, 7.0f, 64, 8).Finish(true), ringMaterial);
  const Mesh& ringB = builder.AddMesh("TitleRing02", TorusShape(190.0f, 5.5f, 64, 8).Finish(true), ringMaterial);
  const Mesh& ringC = builder.AddInstance("TitleRing03", ringB, ringMaterial);
  const Mesh* rings[3] = {&ringA, &ringB, &ringC};
  for (int i = 0; i < 3; ++i) {
    const float tilt = 0.5f + 0.7f * i, speed = (i % 2 == 0 ? 1.0f : -1.0f) * (0.00012f + 0.00005f * i);
    SampleMesh(
        builder, *rings[i], SpreadTicks(0, endFrame, 160),
        [=](int32_t t) { return Translation(TitleCentre) * RotationZ(speed * t + i) * RotationX(tilt); },
        [](int32_t) { return 1.0f; });
  }
  std::vector<TextLine> titleLines = {
      {"NOCTURNE", BoldFontPath, 76.0f, 0.42f, Rgba{1.0f, 0.95f, 0.85f, 1.0f}, 6.0f},
      {"a night in real time", RegularFontPath, 34.0f, 0.8f, Rgba{0.75f, 0.82f, 1.0f, 1.0f}, 2.0f},
  };
  MaterialSpec titleSpec;
  titleSpec.SelfIllumination = 1.0f;
  titleSpec.Picture = TextPicture(512, 128, titleLines, Rgba{1.0f, 0.65f, 0.3f, 0.45f}, error);
  if (!titleSpec.Picture) return nullptr;
  const int titleMaterial = builder.AddMaterial("Title", std::move(titleSpec));
  // The plate floats in front of the rings, so they turn behind the name, never across it.
  const Mesh& title = builder.AddMesh("Title", PanelShape(330.0f, 82.5f).Finish(true), titleMaterial, false);
  builder.Place(title, Translation(TitleCentre + Vec3{0.0f, -240.0f, 0.0f}));

  // ---- the sea, last among the meshes: drawn after everything standing in it, so
  // its hidden texels fail the depth test before they are shaded ------------------
  MaterialSpec seaSpec;
  seaSpec.Picture = SeaPicture();
  const int seaMaterial = builder.AddMaterial("Sea", std::move(seaSpec));
  GeometryBuilder sea = TerrainShape(18000.0f, 48, 24.0f, [](float x, float y) {
    return 14.0f * std::sin(x * 0.004f + y * 0.002f) + 9.0f * std::sin(y * 0.0061f - x * 0.001f);
  });
  const Mesh& seaMesh = builder.AddMesh("Sea", sea.Finish(true), seaMaterial);
  // The swell drifts slowly towards the camera.
  SampleMesh(builder, seaMesh, SpreadTicks(0, endFrame, 2),
             [&](int32_t t) { return Translation({0.0f, 4000.0f - 0.004f * t, -20.0f}); },
             [](int32_t) { return 1.0f; });

  // ---- lights -------------------------------------------------------------------
  // The moonlight comes from the cameras' side and high up, so it lights the sea
  // and the stones from the front and the title face on.
  Omnilight& moonlight = builder.AddLight("Moonlight", {0.7f, 0.75f, 0.95f});
  Key(builder.AnimatePosition(moonlight).Positions, 0, {0.0f, -20000.0f, 20000.0f});
  Omnilight& ember = builder.AddLight("Ember", {0.9f, 0.5f, 0.2f});
  PositionTrack& emberPath = builder.AnimatePosition(ember);
  for (int32_t t : SpreadTicks(0, endFrame, 30)) {
    const float a = -Pi * 0.5f + t * 0.00005f;
    Key(emberPath.Positions, t, MonolithCentre + Vec3{900.0f * std::cos(a), 900.0f * std::sin(a), 250.0f});
  }
  Omnilight& glint = builder.AddLight("Glint", {0.25f, 0.35f, 0.7f});
  Key(builder.AnimatePosition(glint).Positions, 0, MoonCentre + Vec3{0, -2000, 3000});

  // ---- cameras -------------------------------------------------------------------
  // Camera01: the opening push over the water towards the moon, rising a little.
  const TickSpan open = spans.at("Camera01");
  CameraPath(builder, builder.AddCamera("Camera01"), open.First, open.Last, 12, [](float s) {
    CameraPose p;
    const float e = SmoothStep(s * 0.8f + 0.1f);
    p.Eye = Lerp(Vec3{350, -2600, 120}, Vec3{0, -900, 320}, e);
    p.Target = Lerp(Vec3{200, 6000, 700}, Vec3{0, 6000, 1100}, e);
    p.Fov = Lerp(50.0f, 44.0f, s);
    return p;
  });
  // Camera02: the title, slowly closing in and turning a little.
  const TickSpan titleSpan = spans.at("Camera02");
  CameraPath(builder, builder.AddCamera("Camera02"), titleSpan.First, titleSpan.Last, 12, [](float s) {
    CameraPose p;
    const float a = -Pi * 0.5f + 0.25f * (s - 0.5f);
    const float distance = Lerp(1250.0f, 980.0f, SmoothStep(s));
    p.Eye = TitleCentre + Vec3{distance * std::cos(a), distance * std::sin(a), 90.0f - 60.0f * s};
    // Looking below the title puts it in the upper part of the picture, above the
    // finale's burst that this layer lies over.
    p.Target = TitleCentre + Vec3{0.0f, 0.0f, -250.0f};
    p.Fov = 42.0f;
    return p;
  });
  // Camera03: a low arc around the rising monoliths with the moon behind them.
  const TickSpan arc = spans.at("Camera03");
  CameraPath(builder, builder.AddCamera("Camera03"), arc.First, arc.Last, 16, [](float s) {
    CameraPose p;
    const float a = Lerp(-Pi * 0.5f - 0.7f, -Pi * 0.5f + 0.5f, s);
    p.Eye = MonolithCentre + Vec3{1500.0f * std::cos(a), 1500.0f * std::sin(a), Lerp(160.0f, 380.0f, s)};
    p.Target = MonolithCentre + Vec3{0, 0, 220};
    p.Fov = 48.0f;
    return p;
  });
  return builder.Finish();
}
