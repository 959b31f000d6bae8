// SceneRenderer: scene preparation, the order of one off-screen pass, the
// camera and the lights. Mesh drawing lives in MeshDrawing.cpp, billboards in
// Billboards.cpp. Called by the Script (Prepare) and the compositor (RenderScene).
#include "render/SceneRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "platform/Extensions.h"
#include "platform/RenderTarget.h"
#include "render/Textures.h"

namespace {

// The six light names the renderer uses, in the order omnilights take them.
constexpr GLenum LightTable[SceneRenderer::MaxLights] = {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2,
                                                         GL_LIGHT3, GL_LIGHT4, GL_LIGHT5};

// A direction shorter than this has no usable direction left: normalising it
// would divide by (almost) zero.
constexpr float MinDirectionLength = 1e-6f;

// Normalises v, or replaces it by `fallback` (already unit length) when v is
// too short or not a number.
void NormalizeOr(Vector4& v, const Vector4& fallback) {
  if (!(v.Length() > MinDirectionLength)) {
    v = fallback;
    return;
  }
  v.Normalize();
}

float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

CameraBasis MakeCameraBasis(const Camera& camera) {
  CameraBasis basis;
  const Vector4 eye(camera.Position.x, camera.Position.y, camera.Position.z);
  const Vector4 target(camera.Target.x, camera.Target.y, camera.Target.z);

  // An eye on its target looks along world +y, the forward axis of the scenes.
  basis.Forward = eye.Subtract(target);
  NormalizeOr(basis.Forward, Vector4(0.0f, -1.0f, 0.0f));

  const double angle = -camera.Roll;
  basis.TiltedUp = Vector4(static_cast<float>(std::sin(angle)), 0.0f,
                           static_cast<float>(std::cos(angle)));

  basis.Right = basis.TiltedUp.Cross(basis.Forward);
  if (!(basis.Right.Length() > MinDirectionLength)) {
    // Looking along the tilted up direction: take the world x axis turned by
    // the same roll, made perpendicular to the view direction.
    Vector4 tiltedX(static_cast<float>(std::cos(angle)), 0.0f, static_cast<float>(-std::sin(angle)));
    basis.Right = tiltedX.Subtract(basis.Forward.Scale(Dot(tiltedX, basis.Forward)));
    NormalizeOr(basis.Right, tiltedX);
  } else {
    basis.Right.Normalize();
  }

  basis.Up = basis.Forward.Cross(basis.Right);
  basis.Up.Normalize();
  return basis;
}

Matrix4 MakeViewMatrix(const CameraBasis& basis, const Vector4& eye) {
  Matrix4 rotation;
  rotation.SetRow(0, basis.Right.x, basis.Right.y, basis.Right.z, 0.0f);
  rotation.SetRow(1, basis.Up.x, basis.Up.y, basis.Up.z, 0.0f);
  rotation.SetRow(2, basis.Forward.x, basis.Forward.y, basis.Forward.z, 0.0f);
  Matrix4 translation;
  translation.SetColumn(3, -eye.x, -eye.y, -eye.z, 1.0f);
  Matrix4 view;
  rotation.Multiply(translation, view);
  return view;
}

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::SetTextureList(TextureList* textures) { Textures = textures; }

void SceneRenderer::SetScene(::Scene* scene) { Scene = scene; }

void SceneRenderer::Prepare() {
  const size_t steps = PrepareSteps();
  for (size_t step = 0; step < steps; ++step) PrepareStep(step);
}

size_t SceneRenderer::PrepareSteps() const {
  return Scene == nullptr ? 0 : Scene->Materials.size() + Scene->Meshes.size();
}

void SceneRenderer::PrepareStep(size_t step) {
  if (Scene == nullptr || step >= PrepareSteps()) return;
  if (step < Scene->Materials.size()) {
    const auto& material = Scene->Materials[step];
    if (material->TextureSlot) CreateMaterialTexture(*material->TextureSlot);
    return;
  }
  const auto& mesh = Scene->Meshes[step - Scene->Materials.size()];
  // Instances call the list of the geometry they share; a mesh without
  // geometry has nothing to compile; a compiled geometry keeps its list.
  if (mesh->InstanceOf != -1 || mesh->Geometry == nullptr || mesh->Geometry->DisplayList != 0) return;
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  CompileMesh(*mesh);
  glEndList();
  mesh->Geometry->DisplayList = list;
}

void SceneRenderer::CreateMaterialTexture(TextureSlot& slot) {
  if (slot.Image == nullptr || slot.Texture != nullptr || Textures == nullptr) return;
  slot.Texture = Textures->Add(*slot.Image);
}

void SceneRenderer::RenderScene(RenderTarget& target,
                                bool transparentBackground) {
  if (Scene == nullptr || Scene->ActiveCamera == nullptr) return;
  const Camera& camera = *Scene->ActiveCamera;

  target.Activate();
  glViewport(0, 0, target.Width(), target.Height());
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDisable(GL_NORMALIZE);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  const Vector4& clear = Scene->ClearColor;
  glClearColor(clear.x, clear.y, clear.z, transparentBackground ? 0.0f : 1.0f);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // An opaque background keeps the alpha of 1 it was cleared to: the compositor blends
  // by it, and translucent surfaces must not let lower layers through (Coverage.h).
  if (!transparentBackground) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

  SetupCamera(camera, target);
  DisableLights();
  SetupLights(camera);

  glEnable(GL_LIGHTING);
  glCullFace(GL_BACK);
  glShadeModel(GL_SMOOTH);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  DrawMeshes(MeshPass::Opaque);
  // Transparent surfaces are tested against the opaque ones but hide nothing.
  glDepthMask(GL_FALSE);
  DrawMeshes(MeshPass::Blended);

  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  BillboardOrder.clear();
  if (Scene != nullptr) SortBillboards(*Scene, ViewMatrix, BillboardOrder);
  glDisable(GL_CULL_FACE);
  if (Scene != nullptr && Scene->ActiveCamera != nullptr) {
    // Billboards stand along the tilted up direction and face the camera sideways:
    // right = view direction x up, the camera's right-hand side. The basis keeps both sane
    // for a degenerate camera.
    const CameraBasis basis = MakeCameraBasis(*Scene->ActiveCamera);
    DrawBillboards(BillboardOrder, basis.TiltedUp, basis.Right);
  }

  target.CopyToTexture();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void SceneRenderer::SetupCamera(const Camera& camera, const RenderTarget& target) {
  constexpr double NearPlane = 1.0;
  constexpr double FarPlane = 15000.0;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(camera.Fov, target.Aspect(), NearPlane, FarPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  const CameraBasis basis = MakeCameraBasis(camera);
  ViewMatrix = MakeViewMatrix(basis, camera.Position);
  ext::glLoadTransposeMatrixfARB(ViewMatrix.m);
}

void SceneRenderer::DisableLights() {
  // A target may have shown a scene with more lights in an earlier pass.
  for (GLenum light : LightTable) glDisable(light);
}

void SceneRenderer::SetupLights(const Camera& camera) {
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  glDisable(GL_COLOR_MATERIAL);

  const Vector4& sceneAmbient = Scene->AmbientColor;
  const GLfloat ambient[4] = {sceneAmbient.x, sceneAmbient.y, sceneAmbient.z, 1.0f};
  const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};

  // Positions are given under the view matrix, so they are world positions;
  // w = 1 makes every light a point light.
  auto setLight = [&](GLenum light, const GLfloat diffuse[4], const Vector4& position) {
    const GLfloat place[4] = {position.x, position.y, position.z, 1.0f};
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    glLightfv(light, GL_POSITION, place);
    glEnable(light);
  };

  if (Scene->Omnilights.empty()) {
    // A scene without lights is lit by a grey head light at the camera.
    const GLfloat headLightDiffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    setLight(GL_LIGHT0, headLightDiffuse, camera.Position);
    return;
  }
  const size_t lightCount = std::min(Scene->Omnilights.size(), static_cast<size_t>(MaxLights));
  for (size_t i = 0; i < lightCount; ++i) {
    const Omnilight& omnilight = *Scene->Omnilights[i];
    const GLfloat diffuse[4] = {omnilight.Color.x, omnilight.Color.y, omnilight.Color.z, 1.0f};
    setLight(LightTable[i], diffuse, omnilight.Position);
  }
}
