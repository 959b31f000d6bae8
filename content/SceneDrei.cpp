// INTROSCENE2: "drei", three bodies (a crystal, a ring, a cube) turning
// about each other under two lights. The scene registry loads it although no
// timeline row shows it; it stays small so it costs little at start-up.
// Camera01 circles the three over one 7500 ms pattern.
#include <cmath>

#include "content/ContentKit.h"
#include "content/Scenes.h"

std::unique_ptr<Scene> MakeDreiScene(std::string&) {
  SceneBuilder builder({0.04f, 0.03f, 0.05f}, {0.15f, 0.15f, 0.18f});
  const int32_t endFrame = PatternTicks - 1;
  builder.SetEndFrame(endFrame);

  MaterialSpec crystalSpec;
  crystalSpec.Ambient = {0.2f, 0.25f, 0.3f};
  crystalSpec.Diffuse = {0.55f, 0.8f, 1.0f};
  const int crystalMaterial = builder.AddMaterial("Crystal", std::move(crystalSpec));
  MaterialSpec ringSpec;
  ringSpec.Ambient = {0.3f, 0.2f, 0.1f};
  ringSpec.Diffuse = {1.0f, 0.7f, 0.3f};
  const int ringMaterial = builder.AddMaterial("Ring", std::move(ringSpec));

  const Mesh& crystal = builder.AddMesh("Crystal", IcosahedronShape(60.0f).Finish(false), crystalMaterial);
  const Mesh& ring = builder.AddMesh("Ring", TorusShape(70.0f, 14.0f, 32, 8).Finish(false), ringMaterial);
  // The cube has no material: it is drawn in its own colour.
  const Mesh& cube = builder.AddMesh("Cube", BoxShape({80, 80, 80}).Finish(false), -1, true, {0.8f, 0.3f, 0.35f});
  const Mesh* bodies[3] = {&crystal, &ring, &cube};
  for (int i = 0; i < 3; ++i) {
    SampleMesh(
        builder, *bodies[i], SpreadTicks(0, endFrame, 49),
        [=](int32_t t) {
          const float a = 2.0f * Pi * (static_cast<float>(t) / (endFrame + 1) + i / 3.0f);
          return Translation({160.0f * std::cos(a), 160.0f * std::sin(a), 0}) * RotationZ(2.0f * a) * RotationX(a + i);
        },
        [](int32_t) { return 1.0f; });
  }

  Omnilight& key = builder.AddLight("Key", {0.9f, 0.85f, 0.8f});
  Key(builder.AnimatePosition(key).Positions, 0, {-600.0f, -800.0f, 700.0f});
  Omnilight& back = builder.AddLight("Back", {0.3f, 0.3f, 0.6f});
  Key(builder.AnimatePosition(back).Positions, 0, {500.0f, 700.0f, -200.0f});

  CameraPath(builder, builder.AddCamera("Camera01"), 0, endFrame, 25, [](float s) {
    CameraPose p;
    const float a = -Pi * 0.5f + 2.0f * Pi * s;
    p.Eye = {650.0f * std::cos(a), 650.0f * std::sin(a), 260.0f};
    p.Target = {0, 0, 0};
    p.Fov = 45.0f;
    return p;
  });
  return builder.Finish();
}
