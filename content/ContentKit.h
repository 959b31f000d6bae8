// The scene generator's toolkit: a seeded random source, tileable noise and
// procedural pictures, triangle geometry builders, transform helpers, a
// SceneBuilder that hands out object ids, and the camera spans the timeline
// plays. Owns nothing beyond the objects it builds. Used by the Scene*.cpp files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/Scene.h"

// ---- small value math ------------------------------------------------------

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  Vec3() = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalized(Vec3 a);  // a zero vector stays zero
Vec3 Lerp(Vec3 a, Vec3 b, float s);
float Lerp(float a, float b, float s);
float Clamp01(float v);
float SmoothStep(float s);  // 3s^2 - 2s^3 on [0, 1], clamped
constexpr float Pi = 3.14159265358979f;
Vector4 ToVector4(Vec3 v);

// Row-major transforms in the scene files' convention (translation in m[3], m[7], m[11]).
Matrix4 Translation(Vec3 t);
Matrix4 RotationX(float radians);
Matrix4 RotationY(float radians);
Matrix4 RotationZ(float radians);
Matrix4 Scaling(float s);
Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Vec3 TransformPoint(const Matrix4& m, Vec3 p);

// ---- deterministic randomness and noise ---------------------------------------

// splitmix64: the same seed gives the same sequence on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : State(seed) {}
  uint32_t Next();
  float Uniform();                     // [0, 1)
  float Range(float low, float high);  // [low, high)
  int Below(int count);                // [0, count)
 private:
  uint64_t State;
};

uint32_t Hash32(uint32_t x);
// Value noise in [0, 1] that repeats every `period` units in x and y.
float TileNoise(float x, float y, int period, uint32_t seed);
// Sum of `octaves` TileNoise layers, each twice as fine and half as strong; in [0, 1].
float TileFbm(float x, float y, int octaves, int period, uint32_t seed);

// ---- pictures ------------------------------------------------------------------

struct Rgba {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};
Rgba Mix(Rgba a, Rgba b, float s);

// A picture of width x height texels whose texel (column x, row y) is shade(u, v) at
// the texel centre, u = (x + 0.5) / width, v = (y + 0.5) / height; row 0 is the
// texture's top edge on billboards and on the quads made here.
std::unique_ptr<TextureImage> MakePicture(int width, int height, bool alpha,
                                          const std::function<Rgba(float u, float v)>& shade);
// A round soft glow: colour everywhere, alpha falling from the centre to 0 at the rim.
std::unique_ptr<TextureImage> GlowPicture(int size, Rgba color, float falloff);

// ---- geometry --------------------------------------------------------------------

// Collects textured triangles with per-corner normals. Each corner is stored once
// (no sharing), which keeps the builders simple; triangle counts stay small anyway.
class GeometryBuilder {
 public:
  // Adds a triangle; the corners are reordered if needed so that the front face
  // (counter-clockwise) faces the side the normals point to.
  void Triangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 n0, Vec3 n1, Vec3 n2, TexCoord t0 = {},
                TexCoord t1 = {}, TexCoord t2 = {});
  // A flat quad p0 p1 p2 p3 (in order around it) with one normal and texture
  // coordinates (0,0) at p0, (1,0) at p1, (1,1) at p2, (0,1) at p3, scaled by repeat.
  void Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, float repeatU = 1.0f,
            float repeatV = 1.0f);
  // A grid surface of nu x nv cells: at (s, t) in [0, 1]^2 the point and its normal.
  void Surface(int nu, int nv, float repeatU, float repeatV,
               const std::function<void(float s, float t, Vec3& point, Vec3& normal)>& at);
  // Appends a copy of `other` moved by `transform` (normals turned with it).
  void Append(const GeometryBuilder& other, const Matrix4& transform);
  int TriangleCount() const { return static_cast<int>(Faces.size()); }
  // The finished geometry; without texture coordinates when `textured` is false.
  std::unique_ptr<MeshGeometry> Finish(bool textured) const;

 private:
  struct Corner {
    Vec3 Point, Normal;
    TexCoord Uv;
  };
  struct Tri {
    Corner C[3];
  };
  std::vector<Tri> Faces;
};

GeometryBuilder BoxShape(Vec3 size, float repeat = 1.0f);  // centred on the origin
GeometryBuilder SphereShape(float radius, int slices, int stacks, float repeatU = 1.0f,
                            float repeatV = 1.0f);
GeometryBuilder TorusShape(float radius, float tube, int segments, int sides);
// Side of a cylinder along z from z0 to z1, optionally with caps.
GeometryBuilder CylinderShape(float radius, float z0, float z1, int segments, bool caps,
                              float repeatU = 1.0f);
// A rectangle of width w (x) and height h (z) centred on the origin in the xz plane,
// facing -y; texture row 0 on its top edge.
GeometryBuilder PanelShape(float w, float h);
// A height field over x, z in [-size/2, size/2] on the xy plane (z up).
GeometryBuilder TerrainShape(float size, int cells, float repeat,
                             const std::function<float(float x, float y)>& height);
// A square beam of the given width from a to b.
GeometryBuilder BeamShape(Vec3 a, Vec3 b, float width);
// A cone along z from radius r0 at z0 to radius r1 at z1, open at both ends.
GeometryBuilder ConeShape(float r0, float z0, float r1, float z1, int segments);
// An icosahedron (flat faces), radius r.
GeometryBuilder IcosahedronShape(float r);

// ---- scenes -------------------------------------------------------------------------

struct MaterialSpec {
  Vec3 Ambient{0.2f, 0.2f, 0.2f};
  Vec3 Diffuse{0.8f, 0.8f, 0.8f};
  float Opacity = 1.0f;
  float SelfIllumination = 0.0f;
  std::unique_ptr<TextureImage> Picture;  // null: no texture
};

// The animation axis every scene of the production uses: 30 frames a second of 160
// ticks each, so key times are ticks and EndFrame counts ticks too.
constexpr int32_t ContentFps = 30;
constexpr int32_t ContentTicksPerFrame = 160;
// Ticks per millisecond of timeline time at speed 1 (5.333...).
constexpr double TicksPerMillisecond = double(ContentTicksPerFrame) / ContentFps;

// Builds one scene: hands out object ids from 1 on, keeps geometry ownership right
// and writes the keyframer's timing.
class SceneBuilder {
 public:
  SceneBuilder(Vec3 clearColor, Vec3 ambientColor);

  int AddMaterial(const char* name, MaterialSpec spec);  // returns the material index
  Mesh& AddMesh(const char* name, std::unique_ptr<MeshGeometry> geometry, int material,
                bool culling = true, Vec3 color = {0.8f, 0.8f, 0.8f});
  // A mesh that draws `source`'s geometry with its own transform and material.
  Mesh& AddInstance(const char* name, const Mesh& source, int material, bool culling = true);
  Camera& AddCamera(const char* name);
  Omnilight& AddLight(const char* name, Vec3 color);
  Billboard& AddBillboard(const char* name, float width, float height, int material, Vec3 position);

  MeshTrack& AnimateMesh(const Mesh& mesh);
  CameraTrack& AnimateCamera(const Camera& camera);
  PositionTrack& AnimatePosition(const SceneObject& object);
  SecondPointTrack& AnimateSecondPoint(const SceneObject& object);
  // A mesh that stands still at `transform`, fully visible.
  void Place(const Mesh& mesh, const Matrix4& transform);

  // StartFrame 0, CurrentFrame 0, the content timing, and this EndFrame (in ticks).
  void SetEndFrame(int32_t endFrame);
  int32_t EndFrame() const { return Result->Keyframer.EndFrame; }
  std::unique_ptr<Scene> Finish();

 private:
  int32_t NextId = 1;
  std::unique_ptr<Scene> Result;
};

// Key helpers: append one key.
void Key(VectorKeyList& list, int32_t time, Vec3 value);
void Key(ScalarKeyList& list, int32_t time, float value);
void Key(MatrixKeyList& list, int32_t time, const Matrix4& value);
// `count` (>= 2) tick values spread evenly from first to last, both included.
std::vector<int32_t> SpreadTicks(int32_t first, int32_t last, int count);

// Samples `transform` and `visibility` at every tick of `ticks` into a mesh track.
void SampleMesh(SceneBuilder& builder, const Mesh& mesh, const std::vector<int32_t>& ticks,
                const std::function<Matrix4(int32_t tick)>& transform,
                const std::function<float(int32_t tick)>& visibility);

struct CameraPose {
  Vec3 Eye, Target;
  float Fov = 45.0f;  // vertical degrees
  float Roll = 0.0f;  // radians
};
// A camera track sampled over [first, last] with `keys` keys; `pose` gets s in [0, 1].
void CameraPath(SceneBuilder& builder, const Camera& camera, int32_t first, int32_t last, int keys,
                const std::function<CameraPose(float s)>& pose);

// ---- the timeline's demands on a scene ------------------------------------------

// The keyframer ticks a camera is seen at: from the first tick of its first row to
// the last tick of its last row (the union of all rows that name it).
struct TickSpan {
  int32_t First = 0;
  int32_t Last = 0;
};
// For each camera the timeline names in scene `alias`, its span, computed with the
// Layer arithmetic on a loop long enough never to wrap.
std::map<std::string, TickSpan> CameraSpans(const char* alias);
// The last tick any row of `alias` reaches.
int32_t LastTick(const char* alias);
// Ticks of one 7500 ms pattern and of one beat (a sixteenth of it) at speed 1.
constexpr int32_t PatternTicks = 40000;
constexpr int32_t BeatTicks = 2500;
