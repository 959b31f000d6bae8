// MAINSCENE: a city of light at night, the production's long middle part.
// A spire with three turning rings stands in the centre; towers of three
// shared shapes surround it, beacons blinking on the beat; a monorail train
// circles on pylons; a glass dome shelters a turning crystal; six coloured orbs
// fly through the streets, each carrying one of the scene's six omnilights.
// Twenty-three cameras each get one deliberate shot over the ticks their rows play.
#include <cmath>
#include <cstdio>

#include "content/ContentKit.h"
#include "content/Scenes.h"

namespace {

const Vec3 DomeCentre{1400.0f, -1100.0f, 0.0f};
const Vec3 Origin{0, 0, 0};
constexpr float RailRadius = 2200.0f;
constexpr float RailHeight = 260.0f;
constexpr int OrbCount = 6;

// Where orb i flies at tick t: a wobbling loop around the spire.
Vec3 OrbPosition(int i, float t) {
  const float speed = (i % 2 == 0 ? 1.0f : -1.0f) * (0.00017f + 0.00002f * i);
  const float a = i * 1.05f + t * speed;
  const float r = 800.0f + 220.0f * i + 260.0f * std::sin(a * 2.3f + i);
  const float h = 260.0f + 110.0f * i + 160.0f * std::sin(a * 1.7f + 0.5f * i);
  return {r * std::cos(a), r * std::sin(a), h};
}

const Vec3 OrbColours[3] = {{0.3f, 0.85f, 1.0f}, {1.0f, 0.35f, 0.8f}, {1.0f, 0.7f, 0.3f}};

std::unique_ptr<TextureImage> WindowPicture(uint32_t seed, Rgba lit) {
  return MakePicture(64, 128, false, [=](float u, float v) {
    const int col = static_cast<int>(u * 8.0f), row = static_cast<int>(v * 24.0f);
    const float fx = std::fmod(u * 8.0f, 1.0f), fy = std::fmod(v * 24.0f, 1.0f);
    Rgba wall{0.16f, 0.17f, 0.22f, 1};
    if (fx < 0.2f || fx > 0.8f || fy < 0.25f || fy > 0.8f) return wall;
    const uint32_t h = Hash32(seed ^ (static_cast<uint32_t>(col) * 977u + static_cast<uint32_t>(row) * 131u));
    return (h & 3u) != 0u ? Mix(lit, Rgba{1, 1, 1, 1}, static_cast<float>(h >> 28) / 30.0f) : Rgba{0.05f, 0.06f, 0.09f, 1};
  });
}

std::unique_ptr<TextureImage> MetalPicture() {
  return MakePicture(128, 128, false, [](float u, float v) {
    const float brush = TileNoise(u * 4.0f, v * 64.0f, 4, 211u);
    const bool seam = std::fmod(v * 8.0f, 1.0f) < 0.05f;
    const bool strip = std::fabs(std::fmod(u * 6.0f, 1.0f) - 0.5f) < 0.04f;
    Rgba c{0.55f + 0.2f * brush, 0.58f + 0.2f * brush, 0.65f + 0.2f * brush, 1};
    if (seam) c = Rgba{0.2f, 0.2f, 0.25f, 1};
    if (strip) c = Rgba{0.5f, 0.95f, 1.0f, 1};
    return c;
  });
}

// The materials the city's parts share, as indices into the scene's materials.
struct CityMaterials {
  int Lanes, Metal, Windows, NeonWindows, Beacon, Glass, Crystal;
};

CityMaterials AddCityMaterials(SceneBuilder& builder) {
  CityMaterials m;
  MaterialSpec laneSpec;
  laneSpec.SelfIllumination = 1.0f;
  laneSpec.Diffuse = {0.25f, 0.75f, 1.0f};
  m.Lanes = builder.AddMaterial("Lanes", std::move(laneSpec));
  MaterialSpec metalSpec;
  metalSpec.Picture = MetalPicture();
  m.Metal = builder.AddMaterial("Metal", std::move(metalSpec));
  MaterialSpec windowSpec;
  windowSpec.Picture = WindowPicture(221u, Rgba{1.0f, 0.8f, 0.45f, 1});
  m.Windows = builder.AddMaterial("Windows", std::move(windowSpec));
  MaterialSpec neonSpec;
  neonSpec.SelfIllumination = 1.0f;
  neonSpec.Picture = WindowPicture(222u, Rgba{0.4f, 0.9f, 1.0f, 1});
  m.NeonWindows = builder.AddMaterial("NeonWindows", std::move(neonSpec));
  MaterialSpec beaconSpec;
  beaconSpec.Ambient = {0.6f, 0.1f, 0.1f};
  beaconSpec.Diffuse = {1.0f, 0.15f, 0.1f};
  m.Beacon = builder.AddMaterial("Beacon", std::move(beaconSpec));
  MaterialSpec glassSpec;
  glassSpec.Ambient = {0.2f, 0.4f, 0.5f};
  glassSpec.Diffuse = {0.5f, 0.85f, 1.0f};
  glassSpec.Opacity = 0.35f;
  m.Glass = builder.AddMaterial("Glass", std::move(glassSpec));
  MaterialSpec crystalSpec;
  crystalSpec.SelfIllumination = 1.0f;
  crystalSpec.Diffuse = {0.7f, 1.0f, 0.9f};
  m.Crystal = builder.AddMaterial("Crystal", std::move(crystalSpec));
  return m;
}

// The ground: lanes of light over the dark, a grid with a brighter avenue every
// fourth line. Only the lanes are drawn, which keeps the fill small: the ground
// would otherwise cover half of nearly every picture.
GeometryBuilder LaneGrid() {
  GeometryBuilder lanes;
  constexpr int LaneCount = 12;
  constexpr float LanePitch = 320.0f, LaneReach = LaneCount * LanePitch;
  for (int i = -LaneCount; i <= LaneCount; ++i) {
    const float at = i * LanePitch, half = (i % 4 == 0) ? 9.0f : 4.0f;
    const Vec3 up{0, 0, 1};
    lanes.Quad({at - half, LaneReach, 0}, {at + half, LaneReach, 0}, {at + half, -LaneReach, 0}, {at - half, -LaneReach, 0}, up);
    lanes.Quad({-LaneReach, at + half, 0}, {LaneReach, at + half, 0}, {LaneReach, at - half, 0}, {-LaneReach, at - half, 0}, up);
  }
  return lanes;
}

// The spire, its three turning rings and the glowing orb on top.
void AddSpire(SceneBuilder& builder, int metalMaterial, int32_t endFrame) {
  GeometryBuilder spire = CylinderShape(70.0f, 0.0f, 1600.0f, 20, false, 3.0f);
  spire.Append(ConeShape(70.0f, 1600.0f, 4.0f, 1900.0f, 20), Matrix4());
  builder.AddMesh("Spire", spire.Finish(true), metalMaterial);
  const float ringRadii[3] = {260.0f, 340.0f, 420.0f}, ringHeights[3] = {700.0f, 1000.0f, 1300.0f};
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "SpireRing%02d", i + 1);
    const Mesh& ring = builder.AddMesh(name, TorusShape(ringRadii[i], 10.0f + 3.0f * i, 48, 8).Finish(true), metalMaterial);
    const float speed = (i % 2 == 0 ? 1.0f : -1.0f) * (0.00009f + 0.00003f * i);
    SampleMesh(
        builder, ring, SpreadTicks(0, endFrame, 220),
        [=](int32_t t) {
          return Translation({0, 0, ringHeights[i]}) * RotationZ(speed * t) * RotationX(0.35f + 0.25f * i) *
                 RotationZ(-speed * 2.0f * t);
        },
        [](int32_t) { return 1.0f; });
  }
  MaterialSpec topSpec;
  topSpec.SelfIllumination = 1.0f;
  topSpec.Diffuse = {1.0f, 0.95f, 0.85f};
  const int topMaterial = builder.AddMaterial("TopOrb", std::move(topSpec));
  builder.Place(builder.AddMesh("TopOrb", SphereShape(45.0f, 12, 6).Finish(false), topMaterial), Translation({0, 0, 1950}));
  MaterialSpec topGlowSpec;
  topGlowSpec.Picture = GlowPicture(64, Rgba{1.0f, 0.9f, 0.7f, 0.8f}, 1.8f);
  builder.AddBillboard("TopGlow", 380.0f, 380.0f, builder.AddMaterial("TopGlow", std::move(topGlowSpec)), {0, 0, 1950});
}

// ---- camera shots: one deliberate shot each over the ticks its rows play ----------

// A camera at `eye` looking at `target`.
CameraPose Aim(Vec3 eye, Vec3 target, float fov, float roll = 0.0f) {
  CameraPose p;
  p.Eye = eye;
  p.Target = target;
  p.Fov = fov;
  p.Roll = roll;
  return p;
}

// The point `radius` from `centre` at `angle` around the vertical, `height` above it.
Vec3 Around(Vec3 centre, float radius, float angle, float height) {
  return centre + Vec3{radius * std::cos(angle), radius * std::sin(angle), height};
}

// One camera's shot: its pose at s in [0, 1] through its span, which is at `tick`.
struct Shot {
  const char* Name;
  int Keys;
  CameraPose (*Pose)(float s, float tick);
};

const Shot Shots[] = {
    // Opening: a high crane down towards the spire.
    {"Camera06", 12, [](float s, float) {
       const float e = SmoothStep(s);
       return Aim(Lerp(Vec3{-3600, -4300, 2700}, Vec3{-2500, -3100, 900}, e), Lerp(Vec3{0, 0, 500}, Vec3{0, 0, 900}, e), 50);
     }},
    // A slow orbit of the spire at mid height.
    {"Camera01", 16, [](float s, float) {
       return Aim(Around(Origin, 1300, Lerp(-2.2f, -1.2f, s), Lerp(500, 700, s)), {0, 0, 900}, 48);
     }},
    // Down the street between the towers.
    {"Camera07", 12, [](float s, float) {
       return Aim(Lerp(Vec3{-2700, -450, 70}, Vec3{-1100, -300, 130}, s), Lerp(Vec3{0, -250, 320}, Vec3{900, -100, 520}, s), 55);
     }},
    // Up the spire from its foot.
    {"Camera08", 16, [](float s, float) {
       return Aim(Around(Origin, 330, Lerp(-1.9f, -1.0f, s), 40), {0, 0, 1500}, 60);
     }},
    // Following the first orb.
    {"Camera17", 40, [](float, float t) {
       const Vec3 orb = OrbPosition(0, t), behind = OrbPosition(0, t - 3000.0f);
       return Aim(behind + Vec3{0, 0, 160} + Normalized(behind - orb) * 250.0f, orb, 55);
     }},
    // Around the glass dome and its crystal.
    {"Camera18", 16, [](float s, float) {
       return Aim(Around(DomeCentre, Lerp(850, 650, s), Lerp(-2.4f, -1.6f, s), Lerp(180, 360, s)), DomeCentre + Vec3{0, 0, 160}, 50);
     }},
    // Riding along the monorail.
    {"Camera19", 30, [](float, float t) {
       const float a = t * 0.00011f - 0.3f;
       return Aim(Around(Origin, RailRadius, a, RailHeight + 130.0f),
                  Around(Origin, RailRadius - 300.0f, a + 0.45f, RailHeight + 60.0f), 55);
     }},
    // Above the rings, looking down on their turning.
    {"Camera20", 16, [](float s, float) {
       return Aim(Around(Origin, 900, Lerp(-1.8f, -0.6f, s), 2350), {0, 0, 1000}, 50);
     }},
    // Over the rooftops past the beacons.
    {"Camera15", 12, [](float s, float) {
       return Aim(Lerp(Vec3{-1900, 1500, 750}, Vec3{-200, 2300, 820}, s), Lerp(Vec3{-900, 1100, 450}, Vec3{600, 1600, 450}, s), 52);
     }},
    // A long lateral track along the skyline.
    {"Camera11", 20, [](float s, float) {
       return Aim(Lerp(Vec3{-3000, -3400, 420}, Vec3{3000, -3300, 520}, s), Lerp(Vec3{-1400, 0, 500}, Vec3{1400, 0, 620}, s), 45);
     }},
    // The whole city from afar, wheeling.
    {"Camera14", 24, [](float s, float) {
       return Aim(Around(Origin, 4300, Lerp(-0.6f, 0.9f, s), 1500), {0, 0, 400}, 45);
     }},
    // A crane that spirals up the spire to the top orb.
    {"Camera12", 30, [](float s, float) {
       const float h = Lerp(120.0f, 2150.0f, SmoothStep(s));
       return Aim(Around(Origin, 650, Lerp(0.2f, 2.7f, s), h), {0, 0, std::min(1950.0f, h + 250.0f)}, 50);
     }},
    // Low at the dome with the towers behind.
    {"Camera04", 12, [](float s, float) {
       return Aim(DomeCentre + Lerp(Vec3{-900, -950, 35}, Vec3{-450, -1050, 90}, s), DomeCentre + Vec3{0, 0, 260}, 55);
     }},
    // A fast flyover.
    {"Camera16", 12, [](float s, float) {
       const Vec3 eye = Lerp(Vec3{-3000, 2600, 1250}, Vec3{2600, -2400, 700}, s);
       return Aim(eye, eye + Vec3{1200, -1100, -700}, 60);
     }},
    // Following the third orb.
    {"Camera10", 60, [](float, float t) {
       const Vec3 orb = OrbPosition(2, t), ahead = OrbPosition(2, t + 2500.0f);
       return Aim(orb + Normalized(orb - ahead) * 320.0f + Vec3{0, 0, 120}, orb, 55);
     }},
    // Close to the turning rings.
    {"Camera09", 30, [](float s, float) {
       return Aim(Around(Origin, 820, Lerp(0.0f, 1.7f, s), 1050), {0, 0, 1000}, 48);
     }},
    // From the top orb back out to the whole city.
    {"Camera21", 16, [](float s, float) {
       const float e = SmoothStep(s);
       return Aim(Lerp(Vec3{220, -420, 2050}, Vec3{2600, -4100, 2300}, e), Lerp(Vec3{0, 0, 1900}, Vec3{0, 0, 600}, e), 50);
     }},
    // A hard cut to the rings close up, then drifting down.
    {"Camera13", 16, [](float s, float) {
       return Aim(Lerp(Vec3{420, -560, 1180}, Vec3{-330, -620, 880}, s), Lerp(Vec3{0, 0, 1100}, Vec3{0, 0, 820}, s), 42);
     }},
    // Slowly round the dome to its far side.
    {"Camera22", 24, [](float s, float) {
       return Aim(Around(DomeCentre, 1250, Lerp(2.2f, 0.6f, s), Lerp(300, 520, s)), DomeCentre + Vec3{0, 0, 160}, 50);
     }},
    // A spiralling descent into the centre.
    {"Camera23", 30, [](float s, float) {
       const float e = SmoothStep(s);
       return Aim(Around(Origin, Lerp(3100, 1400, e), Lerp(0.5f, 3.0f, s), Lerp(2500, 320, e)), {0, 0, Lerp(300.0f, 800.0f, e)}, 50);
     }},
    // Pushing in between the towers towards the spire.
    {"Camera26", 12, [](float s, float) {
       return Aim(Lerp(Vec3{3700, 2300, 520}, Vec3{1400, 800, 430}, SmoothStep(s)), {0, 0, 750}, 50);
     }},
    // The closing cuts: a fast orbit of the spire ...
    {"Camera24", 60, [](float s, float) {
       return Aim(Around(Origin, 1050, Lerp(-1.0f, 5.6f, s), 420 + 200 * std::sin(s * 7.0f)), {0, 0, 850}, 52);
     }},
    // ... against a wide counter-orbit with a rocking horizon.
    {"Camera25", 60, [](float s, float) {
       return Aim(Around(Origin, 1900, Lerp(4.0f, -1.5f, s), Lerp(950, 320, s)), {0, 0, 650}, 50, 0.12f * std::sin(s * 11.0f));
     }},
};

// Where the cameras' eyes pass, sampled finely over each shot's span.
std::vector<Vec3> ShotEyes(const std::map<std::string, TickSpan>& spans) {
  std::vector<Vec3> eyes;
  for (const Shot& shot : Shots) {
    const TickSpan span = spans.at(shot.Name);
    for (int i = 0; i <= 200; ++i) {
      const float s = i / 200.0f;
      eyes.push_back(shot.Pose(s, span.First + s * static_cast<float>(span.Last - span.First)).Eye);
    }
  }
  return eyes;
}

// Towers of three sizes, merged into one mesh per material: each mesh costs a
// draw call in every pass, and the towers never move. No tower stands where
// one of `eyes` passes below its roof.
void AddTowers(SceneBuilder& builder, const CityMaterials& materials, Random& random, const std::vector<Vec3>& eyes,
               int32_t endFrame) {
  const std::vector<int32_t> everyBeat = [&] {
    std::vector<int32_t> ticks;
    for (int32_t t = 0; t <= endFrame; t += BeatTicks / 4) ticks.push_back(t);
    return ticks;
  }();
  const Vec3 towerSizes[3] = {{140, 140, 600}, {120, 120, 950}, {200, 200, 380}};
  GeometryBuilder windowTowers, neonTowers;
  const Mesh& beaconSource = builder.AddMesh("Beacon01", BoxShape({30, 30, 30}).Finish(false), materials.Beacon);
  int towerCount = 0, beaconCount = 0;
  for (int attempt = 0; attempt < 400 && towerCount < 44; ++attempt) {
    const float a = random.Range(0, 2 * Pi), r = random.Range(550.0f, 3300.0f);
    const Vec3 base{r * std::cos(a), r * std::sin(a), 0};
    const float railGap = std::fabs(r - RailRadius);
    if (railGap < 220.0f || Length(base - DomeCentre) < 650.0f) continue;
    const int kind = random.Below(3);
    // Keep clear of every camera that passes below the roof.
    const float clearance = Length({towerSizes[kind].x, towerSizes[kind].y, 0}) * 0.5f + 180.0f;
    bool inTheWay = false;
    for (const Vec3& eye : eyes)
      inTheWay = inTheWay || (eye.z < towerSizes[kind].z + 150.0f && Length(Vec3{eye.x - base.x, eye.y - base.y, 0}) < clearance);
    if (inTheWay) continue;
    GeometryBuilder& towers = random.Below(4) == 0 ? neonTowers : windowTowers;
    const float height = towerSizes[kind].z;
    towers.Append(BoxShape(towerSizes[kind]), Translation(base + Vec3{0, 0, height * 0.5f}) * RotationZ(random.Range(0, Pi)));
    ++towerCount;
    // Every fourth tower carries a beacon that blinks on the beat.
    if (towerCount % 4 == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "Beacon%02d", beaconCount + 1);
      const Mesh& beacon = beaconCount == 0 ? beaconSource : builder.AddInstance(name, beaconSource, materials.Beacon);
      const int offset = beaconCount % 4;
      MeshTrack& track = builder.AnimateMesh(beacon);
      Key(track.Transforms, 0, Translation(base + Vec3{0, 0, height + 15.0f}));
      for (size_t k = 0; k < everyBeat.size(); ++k)
        Key(track.Visibility, everyBeat[k], (k % 4 == static_cast<size_t>(offset)) ? 1.0f : 0.12f);
      ++beaconCount;
    }
  }
  builder.AddMesh("Towers", windowTowers.Finish(true), materials.Windows);
  builder.AddMesh("NeonTowers", neonTowers.Finish(true), materials.NeonWindows);
}

// The glass dome and the crystal turning inside it.
void AddDome(SceneBuilder& builder, const CityMaterials& materials, int32_t endFrame) {
  GeometryBuilder dome;
  dome.Surface(28, 8, 1.0f, 1.0f, [](float s, float t, Vec3& p, Vec3& n) {
    const float phi = s * 2.0f * Pi, theta = t * Pi * 0.5f;
    n = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    p = n * 380.0f;
  });
  builder.Place(builder.AddMesh("GlassDome", dome.Finish(false), materials.Glass, false), Translation(DomeCentre));
  const Mesh& crystal = builder.AddMesh("Crystal", IcosahedronShape(110.0f).Finish(false), materials.Crystal);
  SampleMesh(
      builder, crystal, SpreadTicks(0, endFrame, 160),
      [](int32_t t) {
        return Translation(DomeCentre + Vec3{0, 0, 170.0f + 30.0f * std::sin(t * 0.0003f)}) * RotationZ(t * 0.0003f) *
               RotationX(0.4f);
      },
      [](int32_t) { return 1.0f; });
}

// The monorail: a ring on twelve pylons (one mesh) and a train of three cars.
void AddMonorail(SceneBuilder& builder, const CityMaterials& materials, int32_t endFrame) {
  GeometryBuilder rail;
  rail.Append(TorusShape(RailRadius, 16.0f, 96, 6), Translation({0, 0, RailHeight}));
  for (int i = 0; i < 12; ++i) {
    const float a = i * 2.0f * Pi / 12.0f;
    rail.Append(CylinderShape(18.0f, 0.0f, RailHeight, 10, false), Translation({RailRadius * std::cos(a), RailRadius * std::sin(a), 0}));
  }
  builder.AddMesh("Rail", rail.Finish(true), materials.Metal);
  const Mesh& firstCar = builder.AddMesh("Car01", BoxShape({170, 50, 44}).Finish(true), materials.NeonWindows);
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Car%02d", i + 1);
    const Mesh& car = i == 0 ? firstCar : builder.AddInstance(name, firstCar, materials.NeonWindows);
    SampleMesh(
        builder, car, SpreadTicks(0, endFrame, 90),
        [=](int32_t t) {
          const float a = t * 0.00011f - i * 0.085f;
          return Translation({RailRadius * std::cos(a), RailRadius * std::sin(a), RailHeight + 45.0f}) * RotationZ(a + Pi * 0.5f);
        },
        [](int32_t) { return 1.0f; });
  }
}

// Six orbs, each with its light and its glow, in three colours.
void AddOrbs(SceneBuilder& builder, int32_t endFrame) {
  MaterialSpec orbGlowSpecs[3];
  int orbGlowMaterials[3], orbMaterials[3];
  for (int c = 0; c < 3; ++c) {
    const Vec3 colour = OrbColours[c];
    orbGlowSpecs[c].Picture = GlowPicture(64, Rgba{colour.x, colour.y, colour.z, 0.9f}, 1.6f);
    char name[32];
    std::snprintf(name, sizeof name, "OrbGlow%02d", c + 1);
    orbGlowMaterials[c] = builder.AddMaterial(name, std::move(orbGlowSpecs[c]));
    MaterialSpec orbSpec;
    orbSpec.SelfIllumination = 1.0f;
    orbSpec.Diffuse = colour * 0.5f + Vec3{0.5f, 0.5f, 0.5f};
    std::snprintf(name, sizeof name, "Orb%02d", c + 1);
    orbMaterials[c] = builder.AddMaterial(name, std::move(orbSpec));
  }
  const std::vector<int32_t> orbTicks = SpreadTicks(0, endFrame, 200);
  const Mesh* firstOrb = nullptr;
  for (int i = 0; i < OrbCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Orb%02d", i + 1);
    const Mesh& orb = firstOrb ? builder.AddInstance(name, *firstOrb, orbMaterials[i % 3])
                               : builder.AddMesh(name, SphereShape(32.0f, 12, 6).Finish(false), orbMaterials[i % 3]);
    if (!firstOrb) firstOrb = &orb;
    SampleMesh(builder, orb, orbTicks, [=](int32_t t) { return Translation(OrbPosition(i, static_cast<float>(t))); },
               [](int32_t) { return 1.0f; });
    std::snprintf(name, sizeof name, "OrbGlow%02d", i + 1);
    Billboard& glow = builder.AddBillboard(name, 170.0f, 170.0f, orbGlowMaterials[i % 3], OrbPosition(i, 0));
    SecondPointTrack& glowPath = builder.AnimateSecondPoint(glow);
    std::snprintf(name, sizeof name, "OrbLight%02d", i + 1);
    Omnilight& light = builder.AddLight(name, OrbColours[i % 3]);
    PositionTrack& lightPath = builder.AnimatePosition(light);
    for (int32_t t : orbTicks) {
      Key(glowPath.Points, t, OrbPosition(i, static_cast<float>(t)));
      Key(lightPath.Positions, t, OrbPosition(i, static_cast<float>(t)));
    }
    // The light breathes with the bar: brightest on its first beat.
    SecondPointTrack& colourTrack = builder.AnimateSecondPoint(light);
    for (int32_t t = 0; t <= endFrame; t += BeatTicks * 2) {
      Key(colourTrack.Points, t, OrbColours[i % 3]);
      Key(colourTrack.Points, std::min(endFrame, t + BeatTicks * 2 - 1), OrbColours[i % 3] * 0.65f);
    }
  }
}

// Fireflies drifting around the plaza.
void AddFireflies(SceneBuilder& builder, Random& random, int32_t endFrame) {
  MaterialSpec moteSpec;
  moteSpec.Picture = GlowPicture(32, Rgba{0.8f, 1.0f, 0.7f, 1.0f}, 2.0f);
  const int moteMaterial = builder.AddMaterial("Mote", std::move(moteSpec));
  for (int i = 0; i < 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Mote%02d", i + 1);
    const Vec3 home{random.Range(-2500, 2500), random.Range(-2500, 2500), random.Range(60, 700)};
    Billboard& mote = builder.AddBillboard(name, 22.0f, 22.0f, moteMaterial, home);
    SecondPointTrack& path = builder.AnimateSecondPoint(mote);
    const float phase = random.Range(0, 2 * Pi), radius = random.Range(50, 200);
    for (int32_t t : SpreadTicks(0, endFrame, 24)) {
      const float a = phase + t * 0.00015f;
      Key(path.Points, t, home + Vec3{radius * std::cos(a), radius * std::sin(a * 0.7f), 60.0f * std::sin(a * 1.9f)});
    }
  }
}

// The cameras, made from the shots.
void AddCameras(SceneBuilder& builder, const std::map<std::string, TickSpan>& spans) {
  for (const Shot& shot : Shots) {
    const TickSpan span = spans.at(shot.Name);
    const auto pose = shot.Pose;
    CameraPath(builder, builder.AddCamera(shot.Name), span.First, span.Last, shot.Keys, [=](float s) {
      return pose(s, span.First + s * static_cast<float>(span.Last - span.First));
    });
  }
}

}  // namespace

std::unique_ptr<Scene> MakeMainScene(std::string&) {
  SceneBuilder builder({0.02f, 0.03f, 0.07f}, {0.12f, 0.12f, 0.16f});
  const auto spans = CameraSpans("MAINSCENE");
  const int32_t endFrame = LastTick("MAINSCENE") + ContentTicksPerFrame;
  builder.SetEndFrame(endFrame);
  Random random(301);  // the towers' places, then the fireflies'

  const CityMaterials materials = AddCityMaterials(builder);
  AddSpire(builder, materials.Metal, endFrame);
  // The shots are planned before the towers go up, so that no tower stands
  // where a camera flies.
  AddTowers(builder, materials, random, ShotEyes(spans), endFrame);
  AddDome(builder, materials, endFrame);
  AddMonorail(builder, materials, endFrame);
  AddOrbs(builder, endFrame);
  AddFireflies(builder, random, endFrame);
  // The ground goes last among the meshes: drawn after everything that stands
  // on it, most of its hidden pixels fail the depth test before they are shaded.
  builder.AddMesh("Lanes", LaneGrid().Finish(false), materials.Lanes);
  AddCameras(builder, spans);
  return builder.Finish();
}
