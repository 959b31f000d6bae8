// bench-render: the time of one renderer pass over a generated scene of about
// 200,000 triangles, 100 billboards and 6 lights into a 1024 x 512 render
// target, beside the time of an empty pass (clear and copy only) on the same
// target, which is the floor no renderer can go under. Runs headless
// (SDL_VIDEODRIVER=offscreen unless set otherwise).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "platform/SdlPlatform.h"
#include "render/Textures.h"
#include "render/SceneRenderer.h"
#include "scene/Scene.h"

namespace {

constexpr int TargetWidth = 1024;
constexpr int TargetHeight = 512;
constexpr int MeshColumns = 10;
constexpr int MeshRows = 5;           // 50 meshes
constexpr int SphereRings = 40;
constexpr int SphereSegments = 50;    // 2 x 40 x 50 = 4,000 triangles per mesh
constexpr int BillboardCount = 100;
constexpr int LightCount = 6;
constexpr int WarmUpPasses = 3;
constexpr double Pi = 3.14159265358979323846;

// A sphere of radius `radius` around the origin, with per-corner normals and
// texture coordinates.
std::unique_ptr<MeshGeometry> MakeSphere(float radius) {
  auto geometry = std::make_unique<MeshGeometry>();
  for (int ring = 0; ring <= SphereRings; ++ring) {
    const double theta = Pi * ring / SphereRings;
    for (int segment = 0; segment <= SphereSegments; ++segment) {
      const double phi = 2.0 * Pi * segment / SphereSegments;
      const float x = static_cast<float>(std::sin(theta) * std::cos(phi));
      const float y = static_cast<float>(std::sin(theta) * std::sin(phi));
      const float z = static_cast<float>(std::cos(theta));
      geometry->Vertices.emplace_back(x * radius, y * radius, z * radius);
      geometry->TexCoords.push_back({static_cast<float>(segment) / SphereSegments,
                                     static_cast<float>(ring) / SphereRings});
    }
  }
  const int stride = SphereSegments + 1;
  auto addFace = [&](int a, int b, int c) {
    Face face;
    TextureFace textureFace;
    const int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
      face.VertexIndex[k] = corners[k];
      Vector4 normal = geometry->Vertices[corners[k]];
      normal.Normalize();
      face.Normal[k] = normal;
      textureFace.TexCoordIndex[k] = corners[k];
    }
    geometry->Faces.push_back(face);
    geometry->TextureFaces.push_back(textureFace);
  };
  for (int ring = 0; ring < SphereRings; ++ring) {
    for (int segment = 0; segment < SphereSegments; ++segment) {
      const int a = ring * stride + segment;
      addFace(a, a + stride, a + stride + 1);
      addFace(a, a + stride + 1, a + 1);
    }
  }
  for (Face& face : geometry->Faces) {
    for (int k = 0; k < 3; ++k) face.VertexRef[k] = &geometry->Vertices[face.VertexIndex[k]];
  }
  for (TextureFace& face : geometry->TextureFaces) {
    for (int k = 0; k < 3; ++k) face.TexCoordRef[k] = &geometry->TexCoords[face.TexCoordIndex[k]];
  }
  geometry->VertexCount = static_cast<int32_t>(geometry->Vertices.size());
  geometry->TexCoordCount = static_cast<int32_t>(geometry->TexCoords.size());
  geometry->FaceCount = static_cast<int32_t>(geometry->Faces.size());
  return geometry;
}

// A checker picture; with `alpha`, a round spot that fades out to the edge.
std::unique_ptr<TextureImage> MakePicture(int size, bool alpha) {
  auto image = std::make_unique<TextureImage>();
  image->SetSize(size, size, alpha);
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      uint8_t* pixel = &image->Pixels[(static_cast<size_t>(row) * size + column) * 4];
      const bool dark = ((row / 16) + (column / 16)) % 2 == 0;
      pixel[0] = dark ? 60 : 230;
      pixel[1] = dark ? 90 : 200;
      pixel[2] = dark ? 160 : 120;
      const double dx = (column + 0.5) / size - 0.5;
      const double dy = (row + 0.5) / size - 0.5;
      const double fade = std::fmax(0.0, 1.0 - 2.0 * std::sqrt(dx * dx + dy * dy));
      pixel[3] = alpha ? static_cast<uint8_t>(255.0 * fade) : 255;
    }
  }
  return image;
}

Material* AddMaterial(Scene& scene, const Vector4& diffuse, float opacity, std::unique_ptr<TextureImage> image) {
  auto material = std::make_unique<Material>();
  material->Diffuse = diffuse;
  material->Ambient = diffuse.Scale(0.3f);
  material->Opacity = opacity;
  if (image) {
    material->TextureSlot = std::make_unique<TextureSlot>();
    material->TextureSlot->Image = std::move(image);
  }
  Material* result = material.get();
  scene.AddMaterial(std::move(material));
  return result;
}

// Fifty spheres on a 10 x 5 grid (half of them instances of the others) in
// front of the camera: opaque, textured, half-transparent and alpha-textured
// materials; 100 alpha-textured billboards among them; six coloured lights.
std::unique_ptr<Scene> MakeScene() {
  auto scene = std::make_unique<Scene>();
  scene->ClearColor = Vector4(0.05f, 0.05f, 0.1f);
  scene->AmbientColor = Vector4(0.1f, 0.1f, 0.1f);

  auto camera = std::make_unique<Camera>();
  CopyName(camera->Name, "Camera01");
  camera->Position = Vector4(0, -260, 90);
  camera->Target = Vector4(0, 0, 0);
  scene->ActiveCamera = camera.get();
  scene->AddCamera(std::move(camera));

  Material* plain = AddMaterial(*scene, Vector4(0.8f, 0.3f, 0.2f), 1.0f, nullptr);
  Material* textured = AddMaterial(*scene, Vector4(1, 1, 1), 1.0f, MakePicture(256, false));
  Material* glass = AddMaterial(*scene, Vector4(0.3f, 0.6f, 0.9f), 0.5f, nullptr);
  Material* sprite = AddMaterial(*scene, Vector4(1, 1, 1), 1.0f, MakePicture(64, true));
  Material* const materials[4] = {plain, textured, glass, sprite};

  std::vector<Mesh*> owners;
  for (int row = 0; row < MeshRows; ++row) {
    for (int column = 0; column < MeshColumns; ++column) {
      const int index = row * MeshColumns + column;
      auto mesh = std::make_unique<Mesh>();
      mesh->Id = 100 + index;
      if (index % 2 == 0) {
        mesh->OwnedGeometry = MakeSphere(14.0f);
        mesh->Geometry = mesh->OwnedGeometry.get();
        owners.push_back(mesh.get());
      } else {
        mesh->InstanceOf = owners.back()->Id;
        mesh->Geometry = owners.back()->Geometry;
      }
      // Mostly opaque, as the production's scenes are.
      mesh->Material = materials[index % 10 < 6 ? index % 2 : 2 + index % 2];
      mesh->Transform.m[3] = (column - (MeshColumns - 1) / 2.0f) * 34.0f;
      mesh->Transform.m[7] = (row - (MeshRows - 1) / 2.0f) * 40.0f;
      mesh->Transform.m[11] = 0.0f;
      scene->AddMesh(std::move(mesh));
    }
  }

  for (int i = 0; i < BillboardCount; ++i) {
    auto billboard = std::make_unique<Billboard>();
    billboard->Id = 1000 + i;
    billboard->Position = Vector4((i % 20 - 9.5f) * 17.0f, (i / 20 - 2.0f) * 40.0f + 20.0f, 30.0f + (i % 3) * 8.0f);
    billboard->Width = 16.0;
    billboard->Height = 16.0;
    billboard->Material = sprite;
    scene->AddBillboard(std::move(billboard));
  }

  for (int i = 0; i < LightCount; ++i) {
    auto light = std::make_unique<Omnilight>();
    light->Id = 2000 + i;
    const double angle = 2.0 * Pi * i / LightCount;
    light->Position = Vector4(static_cast<float>(200.0 * std::cos(angle)), static_cast<float>(200.0 * std::sin(angle)), 120.0f);
    light->Color = Vector4(0.4f + 0.1f * (i % 3), 0.4f + 0.1f * ((i + 1) % 3), 0.4f + 0.1f * ((i + 2) % 3));
    scene->AddOmnilight(std::move(light));
  }
  return scene;
}

// The window, the target and the prepared scene, made once for all benchmarks.
struct Stage {
  SdlPlatform Platform;
  std::unique_ptr<GLWindow> Window;
  std::unique_ptr<RenderTarget> Target;
  TextureList Textures;
  SceneRenderer Renderer;
  std::unique_ptr<::Scene> Scene;

  bool Open() {
    Window = std::make_unique<GLWindow>(Platform);
    if (!Window->Create("bench-render", 320, 240, 0, false) || !Window->MakeCurrent()) {
      std::fprintf(stderr, "bench-render: cannot open the GL window\n");
      return false;
    }
    Target = std::make_unique<RenderTarget>();
    Target->SetWidth(TargetWidth);
    Target->SetHeight(TargetHeight);
    if (!Target->Create(*Window, static_cast<float>(GL_NEAREST))) {
      std::fprintf(stderr, "bench-render: cannot create the render target\n");
      return false;
    }
    Scene = MakeScene();
    Renderer.SetTextureList(&Textures);
    Renderer.SetScene(Scene.get());
    Renderer.Prepare();
    // The first passes make the driver compile its programs for every state
    // combination; measure the steady state that the production runs in.
    for (int i = 0; i < WarmUpPasses; ++i) Renderer.RenderScene(*Target, false);
    glFinish();
    return true;
  }

  void Close() {
    if (Window) Window->MakeCurrent();
    Target.reset();
    if (Window) Window->Close();
    Window.reset();
  }
};

Stage* TheStage = nullptr;

// Clear and copy only: what every pass costs before it draws anything.
void EmptyPass(benchmark::State& state) {
  RenderTarget& target = *TheStage->Target;
  for (auto _ : state) {
    target.Activate();
    glViewport(0, 0, target.Width(), target.Height());
    glDepthMask(GL_TRUE);
    glClearColor(0.05f, 0.05f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    target.CopyToTexture();
    glFinish();  // GL works asynchronously; wait until the copy is done
  }
}

void ScenePass(benchmark::State& state) {
  Stage& stage = *TheStage;
  for (auto _ : state) {
    stage.Renderer.RenderScene(*stage.Target, false);
    glFinish();
  }
  state.counters["triangles"] = stage.Scene->PolyCount();
  state.counters["billboards"] = static_cast<double>(stage.Scene->Billboards.size());
  state.counters["lights"] = static_cast<double>(stage.Scene->Omnilights.size());
}

BENCHMARK(EmptyPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScenePass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // headless unless asked otherwise
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Stage stage;
  if (!stage.Open()) {
    stage.Close();
    return 1;
  }
  TheStage = &stage;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TheStage = nullptr;
  stage.Close();
  return 0;
}
