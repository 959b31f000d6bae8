// EXPLOSION: the finale. A cracked core glows, then bursts: a flash light
// flares and cools, a fireball swells and fades, two shock rings spread and
// thin out, stone shards tumble away, fire and embers fly outward and smoke
// rises, all inside a faint nebula dome. Camera01 circles and pulls back.
#include <cmath>
#include <cstdio>

#include "content/ContentKit.h"
#include "content/Scenes.h"

namespace {

// Every event of the finale is timed from this tick: the core's collapse, the fireball, both shock
// rings, shards, particles and the flash colour.
constexpr int32_t BurstTick = 10000;  // the core bursts 1.875 s into the finale

// The fraction of `length` ticks gone since `from`, clamped to [0, 1]: Since(11500, 10000, 3000)
// is 0.5, anything before `from` is 0 and anything past from+length is 1.
float Since(int32_t t, int32_t from, int32_t length) { return Clamp01(static_cast<float>(t - from) / length); }

std::unique_ptr<TextureImage> NebulaPicture() {
  return MakePicture(256, 128, false, [](float u, float v) {
    const float cloud = TileFbm(u * 6.0f, v * 3.0f, 5, 6, 71u);
    const float wisps = TileFbm(u * 12.0f + 3.0f, v * 6.0f, 4, 12, 72u);
    // Raising the cloud to 2.2 keeps thin cloud near black, so only dense patches glow; the wisps'
    // red scales with that glow.
    const float glow = std::pow(cloud, 2.2f);
    Rgba c{0.16f * glow + 0.3f * wisps * glow, 0.05f * glow + 0.03f * wisps, 0.26f * glow + 0.14f * wisps, 1};
    return c;
  });
}

std::unique_ptr<TextureImage> LavaPicture() {
  return MakePicture(128, 64, false, [](float u, float v) {
    const float cell = TileFbm(u * 8.0f, v * 4.0f, 4, 8, 81u);
    // Bright only where the noise is within 1/18 of 0.5: cell 0.5 gives 1, cell 0.53 gives about
    // 0.46, and from 0.556 on it is 0, so the orange shows as thin cracks.
    const float crack = Clamp01(1.0f - std::fabs(cell - 0.5f) * 18.0f);
    return Mix(Rgba{0.12f, 0.07f, 0.06f, 1}, Rgba{1.0f, 0.6f, 0.15f, 1}, crack);
  });
}

std::unique_ptr<TextureImage> FirePicture() {
  return MakePicture(128, 64, false, [](float u, float v) {
    const float heat = TileFbm(u * 6.0f, v * 3.0f, 5, 6, 91u);
    // The power of 1.5 lowers middle heat values, keeping most of the fire red and saving yellow
    // for the hottest spots.
    return Mix(Rgba{0.9f, 0.25f, 0.05f, 1}, Rgba{1.0f, 0.9f, 0.5f, 1}, std::pow(heat, 1.5f));
  });
}

}  // namespace

std::unique_ptr<Scene> MakeExplosionScene(std::string&) {
  SceneBuilder builder({0.0f, 0.0f, 0.02f}, {0.06f, 0.05f, 0.05f});
  const auto spans = CameraSpans("EXPLOSION");
  const int32_t endFrame = LastTick("EXPLOSION") + ContentTicksPerFrame;
  builder.SetEndFrame(endFrame);
  // One generator feeds the shards and then the particles in a fixed order, so adding or moving a
  // draw changes every later shard and particle.
  Random random(701);

  // ---- the core: glows, shakes, then collapses to nothing at the burst --------------
  MaterialSpec coreSpec;
  coreSpec.SelfIllumination = 1.0f;
  coreSpec.Picture = LavaPicture();
  const int coreMaterial = builder.AddMaterial("Core", std::move(coreSpec));
  const Mesh& core = builder.AddMesh("Core", SphereShape(90.0f, 20, 10).Finish(true), coreMaterial);
  // Sampled only up to 400 ticks past the burst; the last sample already has the core collapsed.
  SampleMesh(
      builder, core, SpreadTicks(0, BurstTick + 400, 41),
      [](int32_t t) {
        // The shake grows linearly from nothing at tick 0 to 4 units at the burst.
        const float shake = 4.0f * Since(t, 0, BurstTick) * std::sin(t * 0.05f);
        // It swells from 1 to 1.15 over the last 3000 ticks (t = 8500 gives 1.075), then drops to
        // 0.001 at the burst.
        const float scale = t < BurstTick ? 1.0f + 0.15f * Since(t, BurstTick - 3000, 3000) : 0.001f;
        return Translation({shake, 0.0f, 0.0f}) * RotationZ(t * 0.0002f) * Scaling(scale);
      },
      [](int32_t) { return 1.0f; });

  // The core's heat haze: a glow that swells towards the burst and then is gone.
  MaterialSpec hazeSpec;
  hazeSpec.Picture = GlowPicture(64, Rgba{1.0f, 0.45f, 0.12f, 0.9f}, 1.5f);
  Billboard& haze = builder.AddBillboard("CoreHaze", 520.0f, 520.0f, builder.AddMaterial("CoreHaze", std::move(hazeSpec)), {0, 0, 0});
  SecondPointTrack& hazePath = builder.AnimateSecondPoint(haze);
  Key(hazePath.Points, 0, {0, 0, 0});
  // Holding the haze at the origin up to the burst and moving it one tick later makes it vanish at
  // once instead of sliding down over time.
  Key(hazePath.Points, BurstTick, {0, 0, 0});
  Key(hazePath.Points, BurstTick + 1, {0, 0, -6000});  // gone with the burst, far below every view

  // ---- the fireball: swells from the burst, fades as it cools ------------------------
  MaterialSpec fireSpec;
  fireSpec.Picture = FirePicture();
  const int fireMaterial = builder.AddMaterial("Fireball", std::move(fireSpec));
  const Mesh& fireball = builder.AddMesh("Fireball", SphereShape(420.0f, 24, 12, 3.0f, 2.0f).Finish(true), fireMaterial);
  // The key at BurstTick - 1 holds the fireball at scale 0.001 until the burst, so it does not
  // start growing early.
  std::vector<int32_t> fireTicks = {0, BurstTick - 1};
  for (int32_t t : SpreadTicks(BurstTick, BurstTick + 30000, 24)) fireTicks.push_back(t);
  fireTicks.push_back(endFrame);
  SampleMesh(
      builder, fireball, fireTicks,
      [](int32_t t) {
        const float s = Since(t, BurstTick, 26000);
        // The square root makes it swell fast and then slow down: at t = 16500, s is 0.25 and the
        // scale is 0.08 + 0.92 * 0.5 = 0.54.
        const float scale = t < BurstTick ? 0.001f : 0.08f + 0.92f * std::sqrt(s);
        return RotationZ(t * 0.0001f) * Scaling(scale);
      },
      [](int32_t t) { return t < BurstTick ? 0.0f : 1.0f - Since(t, BurstTick + 3000, 24000); });

  // ---- two shock rings, spreading and thinning ----------------------------------------
  MaterialSpec shockSpec;
  shockSpec.Ambient = {0.4f, 0.5f, 0.7f};
  shockSpec.Diffuse = {0.7f, 0.85f, 1.0f};
  shockSpec.Opacity = 0.7f;
  const int shockMaterial = builder.AddMaterial("Shock", std::move(shockSpec));
  const Mesh& shockA = builder.AddMesh("Shock01", TorusShape(300.0f, 14.0f, 64, 8).Finish(false), shockMaterial, false);
  const Mesh& shockB = builder.AddInstance("Shock02", shockA, shockMaterial, false);
  const Mesh* shocks[2] = {&shockA, &shockB};
  for (int i = 0; i < 2; ++i) {
    // The second ring follows 1500 ticks after the first.
    const int32_t start = BurstTick + i * 1500;
    std::vector<int32_t> ticks = {0, start - 1};
    for (int32_t t : SpreadTicks(start, start + 24000, 16)) ticks.push_back(t);
    SampleMesh(
        builder, *shocks[i], ticks,
        [=](int32_t t) {
          const float s = Since(t, start, 24000);
          // The scale grows from 0.1 to 4.6 over 24000 ticks, while the opacity below fades over
          // the same ticks; the two rings lie at different tilts about x.
          const float scale = t < start ? 0.001f : 0.1f + 4.5f * std::sqrt(s);
          return RotationX(i == 0 ? 0.15f : 1.2f) * Scaling(scale);
        },
        [=](int32_t t) { return t < start ? 0.0f : 1.0f - Since(t, start, 24000); });
  }

  // ---- shards: one geometry, thirty tumbling instances --------------------------------
  MaterialSpec shardSpec;
  shardSpec.Picture = LavaPicture();
  const int shardMaterial = builder.AddMaterial("Shard", std::move(shardSpec));
  const Mesh& firstShard = builder.AddMesh("Shard01", IcosahedronShape(22.0f).Finish(true), shardMaterial);
  for (int i = 0; i < 30; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Shard%02d", i + 1);
    // Shard01 is the mesh itself; Shard02 to Shard30 reuse its geometry.
    const Mesh& shard = i == 0 ? firstShard : builder.AddInstance(name, firstShard, shardMaterial);
    // The vertical part is drawn from [-0.6, 1], so more shards fly up than down.
    const Vec3 direction = Normalized({random.Range(-1, 1), random.Range(-1, 1), random.Range(-0.6f, 1.0f)});
    const float reach = random.Range(500.0f, 1400.0f), spin = random.Range(0.0003f, 0.0009f);
    const Vec3 axisTilt{random.Range(0, Pi), random.Range(0, Pi), 0};
    // Keys at 0 and BurstTick hold each shard 40 units out inside the core until the burst.
    std::vector<int32_t> ticks = {0, BurstTick};
    for (int32_t t : SpreadTicks(BurstTick + 400, endFrame, 30)) ticks.push_back(t);
    SampleMesh(
        builder, shard, ticks,
        [=](int32_t t) {
          const float s = Since(t, BurstTick, endFrame - BurstTick);
          // Ease-out cubic: at s = 0.5 a shard has covered 1 - 0.125 = 0.875 of its reach.
          const float travel = reach * (1.0f - std::pow(1.0f - s, 3.0f));
          const Vec3 at = direction * (t < BurstTick ? 40.0f : 40.0f + travel);
          // The spin uses the absolute tick, so shards already turn inside the core before it
          // bursts.
          return Translation(at) * RotationX(axisTilt.x + spin * t) * RotationZ(axisTilt.y + spin * 0.7f * t);
        },
        [](int32_t) { return 1.0f; });
  }

  // ---- the nebula dome, seen from inside; the last mesh, so the
  // objects in front of it hide its texels before they are shaded ---------------
  MaterialSpec nebulaSpec;
  nebulaSpec.SelfIllumination = 1.0f;
  nebulaSpec.Picture = NebulaPicture();
  const int nebulaMaterial = builder.AddMaterial("Nebula", std::move(nebulaSpec));
  // The largest mesh of the scene, far outside the shards' and particles' reach.
  builder.AddMesh("NebulaDome", SphereShape(9000.0f, 24, 12, 2.0f, 1.0f).Finish(true), nebulaMaterial, false);

  // ---- fire, embers and smoke as billboards ---------------------------------------------
  MaterialSpec flameSpec;
  flameSpec.Picture = GlowPicture(64, Rgba{1.0f, 0.5f, 0.12f, 0.85f}, 1.4f);
  const int flameMaterial = builder.AddMaterial("Flame", std::move(flameSpec));
  MaterialSpec emberSpec;
  emberSpec.Picture = GlowPicture(32, Rgba{1.0f, 0.8f, 0.3f, 1.0f}, 2.0f);
  const int emberMaterial = builder.AddMaterial("Ember", std::move(emberSpec));
  MaterialSpec smokeSpec;
  smokeSpec.Picture = MakePicture(64, 64, true, [](float u, float v) {
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float edge = Clamp01(1.0f - 2.0f * std::sqrt(dx * dx + dy * dy));
    const float puff = TileFbm(u * 4.0f, v * 4.0f, 4, 4, 95u);
    // The alpha falls to 0 at half a picture's width from the centre, so each puff has a round
    // soft edge.
    return Rgba{0.25f + 0.2f * puff, 0.18f + 0.15f * puff, 0.2f + 0.15f * puff, 0.55f * edge * (0.5f + puff)};
  });
  const int smokeMaterial = builder.AddMaterial("Smoke", std::move(smokeSpec));
  struct Particle {
    const char* Prefix;
    int Count, Material;
    float SizeLow, SizeHigh, ReachLow, ReachHigh, Rise;
  };
  // Rise is added per tick since the burst; the embers' negative value makes them sink.
  const Particle kinds[] = {
      {"Smoke", 9, smokeMaterial, 220, 340, 150, 450, 0.010f},
      {"Flame", 20, flameMaterial, 120, 260, 120, 560, 0.004f},
      {"Ember", 24, emberMaterial, 12, 26, 500, 1500, -0.002f},
  };
  for (const Particle& kind : kinds) {
    for (int i = 0; i < kind.Count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%02d", kind.Prefix, i + 1);
      const float size = random.Range(kind.SizeLow, kind.SizeHigh);
      Billboard& particle = builder.AddBillboard(name, size, size, kind.Material, {0, 0, -6000});
      const Vec3 direction = Normalized({random.Range(-1, 1), random.Range(-1, 1), random.Range(-0.5f, 1.0f)});
      const float reach = random.Range(kind.ReachLow, kind.ReachHigh);
      // Each particle starts up to 1199 ticks after the burst, so they do not all leave together.
      const int32_t delay = random.Below(1200);
      SecondPointTrack& track = builder.AnimateSecondPoint(particle);
      // Before its start the particle waits far below, out of every view.
      const Vec3 waiting{0.0f, 0.0f, -6000.0f};
      Key(track.Points, 0, waiting);
      // The key one tick before its start keeps it waiting until then, so it appears at the centre
      // instead of gliding up from below.
      Key(track.Points, BurstTick + delay - 1, waiting);
      for (int32_t t : SpreadTicks(BurstTick + delay, endFrame, 14)) {
        // Each particle's travel runs from its own start to endFrame.
        const float s = Since(t, BurstTick + delay, endFrame - BurstTick - delay);
        const float travel = reach * (1.0f - std::pow(1.0f - s, 2.5f));
        // The rise counts from the burst, not from the particle's start: 10000 ticks after the
        // burst a smoke puff has risen 100 units and an ember has sunk 20.
        Key(track.Points, t, direction * travel + Vec3{0, 0, kind.Rise * (t - BurstTick)});
      }
    }
  }

  // ---- lights ---------------------------------------------------------------------------------
  // The flash: its colour flares at the burst and cools to a dull red.
  Omnilight& flash = builder.AddLight("Flash", {0.3f, 0.1f, 0.05f});
  Key(builder.AnimatePosition(flash).Positions, 0, {-300.0f, -900.0f, 500.0f});
  // The flash's second track carries its colour, not a position.
  SecondPointTrack& flashColour = builder.AnimateSecondPoint(flash);
  Key(flashColour.Points, 0, {0.3f, 0.12f, 0.05f});
  Key(flashColour.Points, BurstTick - 1, {0.5f, 0.2f, 0.08f});
  // Dim and slowly rising before the burst, white 300 ticks after it, orange at 6000, dull red at
  // the end.
  Key(flashColour.Points, BurstTick + 300, {1.0f, 1.0f, 0.95f});
  Key(flashColour.Points, BurstTick + 6000, {1.0f, 0.6f, 0.25f});
  Key(flashColour.Points, endFrame, {0.5f, 0.15f, 0.08f});
  // Two orange lights circling, and a cold rim from behind.
  for (int i = 0; i < 2; ++i) {
    Omnilight& fire = builder.AddLight(i == 0 ? "FireA" : "FireB", {0.8f, 0.35f, 0.1f});
    PositionTrack& path = builder.AnimatePosition(fire);
    for (int32_t t : SpreadTicks(0, endFrame, 40)) {
      // The two lights keep half a turn apart on a circle of 900, turning 0.00012 rad per tick.
      const float a = i * Pi + t * 0.00012f;
      Key(path.Positions, t, {900.0f * std::cos(a), 900.0f * std::sin(a), 300.0f});
    }
  }
  Omnilight& rim = builder.AddLight("Rim", {0.2f, 0.3f, 0.6f});
  Key(builder.AnimatePosition(rim).Positions, 0, {200.0f, 2000.0f, 800.0f});

  // ---- the camera circles the burst and pulls back as it grows ------------------------------
  const TickSpan shot = spans.at("Camera01");
  CameraPath(builder, builder.AddCamera("Camera01"), shot.First, shot.Last, 40, [](float s) {
    CameraPose p;
    // The camera sweeps from 0.5 rad before to 0.6 rad past the -y axis over the shot.
    const float a = -Pi * 0.5f + Lerp(-0.5f, 0.6f, s);
    // The pull-back's argument is 0 at s of about 0.071 and 1 at about 0.786, so the camera draws
    // back during the middle of the shot.
    const float distance = Lerp(650.0f, 1500.0f, SmoothStep(s * 1.4f - 0.1f));
    p.Eye = {distance * std::cos(a), distance * std::sin(a), Lerp(80.0f, 260.0f, s)};
    p.Target = {0.0f, 0.0f, Lerp(0.0f, 120.0f, s)};
    p.Fov = Lerp(52.0f, 58.0f, s);
    return p;
  });
  return builder.Finish();
}
