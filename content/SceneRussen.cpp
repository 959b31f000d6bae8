// RUSSEN: a constructivist machine yard in red, black and cream. A lattice
// tower of four twisted hyperboloid sections carries a spinning rotor and a
// sweeping translucent searchlight; meshing gears turn at its foot; long
// diagonal girders cross a red sun disc. Shown at half speed by three cameras.
#include <cmath>
#include <cstdio>

#include "content/ContentKit.h"
#include "content/Scenes.h"

namespace {

// A spur gear in the xy plane, axis z, centred on the origin.
GeometryBuilder GearShape(int teeth, float inner, float outer, float thickness) {
  std::vector<Vec3> rim;  // the profile, counter-clockwise
  for (int i = 0; i < teeth; ++i) {
    const float step = 2.0f * Pi / teeth;
    const float a = i * step;
    const float corners[4][2] = {{a, inner}, {a + step * 0.15f, outer}, {a + step * 0.45f, outer}, {a + step * 0.6f, inner}};
    for (const auto& c : corners) rim.push_back({c[1] * std::cos(c[0]), c[1] * std::sin(c[0]), 0});
  }
  GeometryBuilder gear;
  const float z0 = -thickness * 0.5f, z1 = thickness * 0.5f;
  const Vec3 up{0, 0, 1}, down{0, 0, -1};
  for (size_t i = 0; i < rim.size(); ++i) {
    const Vec3 a = rim[i], b = rim[(i + 1) % rim.size()];
    auto uv = [outer](Vec3 p) { return TexCoord{0.5f + 0.5f * p.x / outer, 0.5f + 0.5f * p.y / outer}; };
    gear.Triangle({0, 0, z1}, a + Vec3{0, 0, z1}, b + Vec3{0, 0, z1}, up, up, up, {0.5f, 0.5f}, uv(a), uv(b));
    gear.Triangle({0, 0, z0}, b + Vec3{0, 0, z0}, a + Vec3{0, 0, z0}, down, down, down, {0.5f, 0.5f}, uv(b), uv(a));
    const Vec3 edge = b - a;
    const Vec3 outward = Normalized({edge.y, -edge.x, 0});
    gear.Quad(a + Vec3{0, 0, z1}, b + Vec3{0, 0, z1}, b + Vec3{0, 0, z0}, a + Vec3{0, 0, z0}, outward);
  }
  return gear;
}

// One twisted hyperboloid section of straight beams between two rings.
void AddLatticeSection(GeometryBuilder& tower, float r0, float z0, float r1, float z1, int beams, float width) {
  const float twist = Pi * 0.45f;
  for (int i = 0; i < beams; ++i) {
    const float a = 2.0f * Pi * i / beams;
    for (int sense = -1; sense <= 1; sense += 2) {
      const Vec3 bottom{r0 * std::cos(a), r0 * std::sin(a), z0};
      const Vec3 top{r1 * std::cos(a + sense * twist), r1 * std::sin(a + sense * twist), z1};
      tower.Append(BeamShape(bottom, top, width), Matrix4());
    }
  }
  tower.Append(TorusShape(r1, width * 0.9f, 32, 4), Translation({0, 0, z1}));
}

std::unique_ptr<TextureImage> YardPicture() {
  return MakePicture(256, 256, false, [](float u, float v) {
    const float grit = TileFbm(u * 16.0f, v * 16.0f, 3, 16, 121u);
    Rgba c{0.82f + 0.1f * grit, 0.76f + 0.1f * grit, 0.64f + 0.08f * grit, 1};
    const float band = std::fmod(u + v + 2.0f, 1.0f);
    if (band > 0.42f && band < 0.58f) c = Rgba{0.1f, 0.08f, 0.08f, 1};
    if (std::fabs(std::fmod(u * 4.0f, 1.0f) - 0.5f) > 0.485f) c = Mix(c, Rgba{0.55f, 0.1f, 0.08f, 1}, 0.8f);
    return c;
  });
}

std::unique_ptr<TextureImage> RedPaintPicture() {
  return MakePicture(128, 128, false, [](float u, float v) {
    const float wear = TileFbm(u * 8.0f, v * 8.0f, 4, 8, 131u);
    const float chip = wear > 0.7f ? 0.5f : 1.0f;
    return Rgba{0.78f * chip + 0.1f * wear, 0.1f * chip, 0.08f * chip, 1};
  });
}

}  // namespace

std::unique_ptr<Scene> MakeRussenScene(std::string&) {
  SceneBuilder builder({0.86f, 0.8f, 0.68f}, {0.32f, 0.28f, 0.26f});
  const auto spans = CameraSpans("RUSSEN");
  const int32_t endFrame = LastTick("RUSSEN") + ContentTicksPerFrame;
  builder.SetEndFrame(endFrame);

  MaterialSpec yardSpec;
  yardSpec.Picture = YardPicture();
  const int yardMaterial = builder.AddMaterial("Yard", std::move(yardSpec));
  MaterialSpec redSpec;
  redSpec.Picture = RedPaintPicture();
  const int redMaterial = builder.AddMaterial("RedPaint", std::move(redSpec));
  MaterialSpec blackSpec;
  blackSpec.Ambient = {0.05f, 0.05f, 0.05f};
  blackSpec.Diffuse = {0.12f, 0.11f, 0.11f};
  const int blackMaterial = builder.AddMaterial("BlackSteel", std::move(blackSpec));
  MaterialSpec beamSpec;
  beamSpec.Ambient = {0.9f, 0.85f, 0.6f};
  beamSpec.Diffuse = {1.0f, 0.95f, 0.7f};
  beamSpec.Opacity = 0.22f;
  const int beamMaterial = builder.AddMaterial("Searchlight", std::move(beamSpec));

  // ---- the tower: four lattice sections, a rotor and a searchlight on top -----------------
  GeometryBuilder tower;
  const float sections[5][2] = {{320, 0}, {210, 520}, {150, 920}, {105, 1260}, {75, 1540}};
  for (int i = 0; i < 4; ++i)
    AddLatticeSection(tower, sections[i][0], sections[i][1], sections[i + 1][0], sections[i + 1][1], 18, 9.0f);
  // The lattice has no material: it is drawn lit in its own colour.
  builder.AddMesh("Tower", tower.Finish(false), -1, true, {0.12f, 0.11f, 0.11f});
  GeometryBuilder rotor;
  for (int blade = 0; blade < 3; ++blade) {
    const float a = blade * 2.0f * Pi / 3.0f;
    rotor.Append(BeamShape({0, 0, 0}, {260.0f * std::cos(a), 260.0f * std::sin(a), 0}, 22.0f), Matrix4());
  }
  rotor.Append(CylinderShape(40.0f, -30.0f, 30.0f, 16, true), Matrix4());
  const Mesh& rotorMesh = builder.AddMesh("Rotor", rotor.Finish(true), redMaterial);
  SampleMesh(
      builder, rotorMesh, SpreadTicks(0, endFrame, 160),
      [](int32_t t) { return Translation({0, 0, 1600}) * RotationZ(t * 0.0006f); }, [](int32_t) { return 1.0f; });
  const Mesh& searchlight = builder.AddMesh("SearchBeam", ConeShape(10.0f, 0.0f, 260.0f, 2600.0f, 24).Finish(false),
                                            beamMaterial, false);
  SampleMesh(
      builder, searchlight, SpreadTicks(0, endFrame, 120),
      [](int32_t t) { return Translation({0, 0, 1560}) * RotationZ(t * 0.00025f) * RotationX(1.1f); },
      [](int32_t) { return 1.0f; });

  // ---- gears: one shape, five meshing instances, red and black in turn ------------------
  const float pitchRadius = 165.0f;
  const Mesh& firstGear = builder.AddMesh("Gear01", GearShape(16, 150.0f, 182.0f, 40.0f).Finish(true), redMaterial);
  for (int i = 0; i < 5; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Gear%02d", i + 1);
    const int material = i % 2 == 0 ? redMaterial : blackMaterial;
    const Mesh& gear = i == 0 ? firstGear : builder.AddInstance(name, firstGear, material);
    const Vec3 centre{-660.0f + i * 2.0f * pitchRadius, -520.0f, 200.0f + 60.0f * (i % 2)};
    const float direction = i % 2 == 0 ? 1.0f : -1.0f;
    const float phase = i % 2 == 0 ? 0.0f : Pi / 16.0f;  // half a tooth, so the teeth mesh
    SampleMesh(
        builder, gear, SpreadTicks(0, endFrame, 200),
        [=](int32_t t) { return Translation(centre) * RotationX(Pi * 0.5f) * RotationZ(phase + direction * t * 0.00022f); },
        [](int32_t) { return 1.0f; });
  }

  // ---- girders across a red sun disc ------------------------------------------------------
  const Mesh& sun = builder.AddMesh("SunDisc", CylinderShape(700.0f, -15.0f, 15.0f, 48, true).Finish(true), redMaterial);
  SampleMesh(
      builder, sun, SpreadTicks(0, endFrame, 60),
      [](int32_t t) { return Translation({-300, 1400, 900}) * RotationX(Pi * 0.5f) * RotationZ(t * 0.00005f); },
      [](int32_t) { return 1.0f; });
  const Vec3 girders[4][2] = {{{-1800, 900, 0}, {900, 1100, 1700}},
                              {{1400, 800, 0}, {-1200, 1000, 1500}},
                              {{-2200, -200, 300}, {1800, 300, 500}},
                              {{600, -900, 0}, {1500, 600, 1100}}};
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Girder%02d", i + 1);
    builder.AddMesh(name, BeamShape(girders[i][0], girders[i][1], i == 2 ? 40.0f : 70.0f).Finish(true),
                    i % 2 == 0 ? blackMaterial : redMaterial);
  }

  // ---- the yard, last among the meshes so that what stands on it hides it first --
  GeometryBuilder yard;
  yard.Quad({-5000, 5000, 0}, {5000, 5000, 0}, {5000, -5000, 0}, {-5000, -5000, 0}, {0, 0, 1}, 10.0f, 10.0f);
  builder.AddMesh("Yard", yard.Finish(true), yardMaterial);

  // ---- lights: a warm key, a red light circling the tower, a cool fill ----------------------
  Omnilight& key = builder.AddLight("Key", {0.85f, 0.8f, 0.7f});
  Key(builder.AnimatePosition(key).Positions, 0, {-2500.0f, -3000.0f, 2500.0f});
  Omnilight& red = builder.AddLight("RedSweep", {0.7f, 0.12f, 0.08f});
  PositionTrack& redPath = builder.AnimatePosition(red);
  for (int32_t t : SpreadTicks(0, endFrame, 40)) {
    const float a = t * 0.0002f;
    Key(redPath.Positions, t, {1500.0f * std::cos(a), 1500.0f * std::sin(a), 700.0f});
  }
  Omnilight& fill = builder.AddLight("Fill", {0.2f, 0.25f, 0.35f});
  Key(builder.AnimatePosition(fill).Positions, 0, {2500.0f, -1500.0f, 400.0f});

  // ---- cameras ------------------------------------------------------------------------------
  // Camera02: the heroic low angle at the tower's foot, on a tilted horizon.
  const TickSpan low = spans.at("Camera02");
  CameraPath(builder, builder.AddCamera("Camera02"), low.First, low.Last, 16, [](float s) {
    CameraPose p;
    p.Eye = Lerp(Vec3{-380, -1150, 60}, Vec3{320, -1000, 110}, SmoothStep(s));
    p.Target = Lerp(Vec3{0, 0, 700}, Vec3{0, 0, 1000}, s);
    p.Fov = 60.0f;
    p.Roll = Lerp(-0.28f, 0.12f, s);
    return p;
  });
  // Camera03: along the gear train, close, then rising to show the yard.
  const TickSpan gears = spans.at("Camera03");
  CameraPath(builder, builder.AddCamera("Camera03"), gears.First, gears.Last, 24, [](float s) {
    CameraPose p;
    p.Eye = Lerp(Vec3{-900, -1250, 260}, Vec3{900, -1500, 700}, SmoothStep(s));
    p.Target = Lerp(Vec3{-300, -520, 220}, Vec3{300, -300, 500}, SmoothStep(s));
    p.Fov = 50.0f;
    p.Roll = 0.1f * std::sin(s * Pi);
    return p;
  });
  // Camera04: a crane that circles the tower on its way up to the rotor.
  const TickSpan crane = spans.at("Camera04");
  CameraPath(builder, builder.AddCamera("Camera04"), crane.First, crane.Last, 32, [](float s) {
    CameraPose p;
    const float a = -Pi * 0.5f - 0.9f + 1.6f * s;
    const float height = Lerp(250.0f, 2000.0f, SmoothStep(s));
    const float distance = Lerp(1100.0f, 900.0f, s);
    p.Eye = {distance * std::cos(a), distance * std::sin(a), height};
    p.Target = {0.0f, 0.0f, Lerp(300.0f, 1450.0f, SmoothStep(s))};
    p.Fov = 50.0f;
    return p;
  });
  return builder.Finish();
}
