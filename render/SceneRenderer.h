// The scene renderer: draws one posed scene through its active camera into a
// render target with fixed-function OpenGL (camera, lights, meshes from display
// lists, back-to-front billboards). Owned by the Script; Prepare runs once per
// scene at start-up, RenderScene once per visible layer and frame.
#pragma once

#include <vector>

#include "render/Billboards.h"
#include "scene/MathTypes.h"
#include "scene/Scene.h"

class GLWindow;      // platform/GLWindow.h
class RenderTarget;  // platform/RenderTarget.h
class TextureList;   // render/Textures.h

// The orthonormal frame of a camera, in world coordinates. The camera looks
// along -Forward; Right and Up span the picture. TiltedUp is the world z axis
// turned about the world y axis by the roll: billboards stand along it.
struct CameraBasis {
  Vector4 Right;     // S
  Vector4 Up;        // U
  Vector4 Forward;   // F, from the target towards the eye
  Vector4 TiltedUp;  // U0
};

// Builds the camera frame. A degenerate camera gets a fixed, sane frame instead
// of a zero axis: an eye on its target looks along world +y, and a view along
// the tilted up direction takes the tilted world x axis as its right-hand side
// (a top-down view then has world x right and world y up in the picture).
CameraBasis MakeCameraBasis(const Camera& camera);

// The row-major world-to-eye matrix of a camera frame and eye position: rows
// (S, -S.e), (U, -U.e), (F, -F.e), (0, 0, 0, 1).
Matrix4 MakeViewMatrix(const CameraBasis& basis, const Vector4& eye);

class SceneRenderer {
 public:
  // Which of the two mesh walks of a pass is running.
  enum class MeshPass { Opaque, Blended };

  // The renderer switches on at most this many lights (GL_LIGHT0 to GL_LIGHT5);
  // omnilights after the sixth are ignored.
  static constexpr int MaxLights = 6;

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // The list that receives the textures Prepare makes (not owned).
  void SetTextureList(TextureList* textures);
  // The scene that Prepare and RenderScene work on (not owned); may be null.
  void SetScene(::Scene* scene);
  // Makes the scene's textures and one display list per owned geometry. Runs
  // with the window's context current; a second call for the same scene makes
  // nothing twice. Without a texture list no textures are made.
  void Prepare();
  // Prepare in pieces, so that a scene can be made ready across several frames
  // while another is shown: step i (0 <= i < PrepareSteps()) makes one
  // material's texture or one mesh's display list (textures first). The steps
  // in order do what Prepare does.
  size_t PrepareSteps() const;
  void PrepareStep(size_t step);
  // One off-screen pass of the scene into the target, ending with the picture
  // in the target's texture. Its alpha is 1 everywhere with an opaque
  // background and the coverage of what was drawn with a transparent one
  // (Coverage.h). Without a scene or an active camera
  // nothing happens and the texture keeps its old picture. The target's
  // context is left current.
  void RenderScene(RenderTarget& target, bool transparentBackground);

  // Steps of Prepare and RenderScene, public so that tools and tests can run
  // one step on its own: each needs a current GL context, and all but
  // CreateMaterialTexture and CompileMesh a scene set.
  void SetupCamera(const Camera& camera, const RenderTarget& target);
  void DisableLights();
  void SetupLights(const Camera& camera);
  void CreateMaterialTexture(TextureSlot& slot);
  // Emits the mesh's triangles; call between glNewList and glEndList.
  void CompileMesh(const Mesh& mesh);
  void DrawMeshes(MeshPass pass);
  void ApplyMaterial(const Mesh& mesh);
  void DrawMesh(const Mesh& mesh);

  ::Scene* CurrentScene() const { return Scene; }
  const Matrix4& View() const { return ViewMatrix; }
  // The billboards of the last pass, farthest first.
  const std::vector<BillboardDepth>& BillboardsBackToFront() const { return BillboardOrder; }

 private:
  ::Scene* Scene = nullptr;
  TextureList* Textures = nullptr;
  Matrix4 ViewMatrix;  // identity until the first SetupCamera
  // Rebuilt every pass; keeps its storage so a pass allocates only when a
  // scene has more billboards than any drawn before.
  std::vector<BillboardDepth> BillboardOrder;
};
