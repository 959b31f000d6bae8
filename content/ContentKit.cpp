// The scene generator's toolkit: math, noise, pictures, geometry, the scene
// builder and the timeline spans. Everything here is deterministic: no clock,
// no global random state, so the same build always writes the same bytes.
#include "content/ContentKit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "timeline/Layer.h"
#include "timeline/ProductionTable.h"

// ---- small value math ------------------------------------------------------

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: Cross({1,0,0}, {0,1,0}) gives {0,0,1}, and the geometry code compares this winding
// against normals.
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back unchanged instead of being divided by zero, so callers get {0,0,0}
// rather than NaNs.
Vec3 Normalized(Vec3 a) {
  float length = Length(a);
  return length > 0.0f ? a * (1.0f / length) : a;
}
Vec3 Lerp(Vec3 a, Vec3 b, float s) { return a + (b - a) * s; }
float Lerp(float a, float b, float s) { return a + (b - a) * s; }
// A NaN fails both comparisons and passes through unchanged.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Clamps first, then applies 3s² − 2s³, which is 0 at 0, 1 at 1 and flat at both ends; for
// example, 0.25 gives 0.15625.
float SmoothStep(float s) {
  s = Clamp01(s);
  return s * s * (3.0f - 2.0f * s);
}
// w is 1 for every conversion, whether the value is a point, a normal or a colour.
Vector4 ToVector4(Vec3 v) { return Vector4(v.x, v.y, v.z, 1.0f); }

// Writes only the translation entries of a default-constructed matrix: the last column of the
// first three rows, which is where TransformPoint reads its offset.
Matrix4 Translation(Vec3 t) {
  Matrix4 m;
  m.m[3] = t.x;
  m.m[7] = t.y;
  m.m[11] = t.z;
  return m;
}

// Positive angles turn +y towards +z: (0,1,0) maps to (0, cos a, sin a).
Matrix4 RotationX(float a) {
  Matrix4 m;
  m.SetRow(1, 0, std::cos(a), -std::sin(a), 0);
  m.SetRow(2, 0, std::sin(a), std::cos(a), 0);
  return m;
}

Matrix4 RotationY(float a) {
  Matrix4 m;
  m.SetRow(0, std::cos(a), 0, std::sin(a), 0);
  m.SetRow(2, -std::sin(a), 0, std::cos(a), 0);
  return m;
}

Matrix4 RotationZ(float a) {
  Matrix4 m;
  m.SetRow(0, std::cos(a), -std::sin(a), 0, 0);
  m.SetRow(1, std::sin(a), std::cos(a), 0, 0);
  return m;
}

Matrix4 Scaling(float s) {
  Matrix4 m;
  m.m[0] = m.m[5] = m.m[10] = s;
  return m;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 result = a;
  result.Multiply(b, result);
  return result;
}

// Treats m as a row-major 3 x 4 affine matrix and ignores the bottom row, so there is no
// projective divide; Translation({1,2,3}) maps the origin to {1,2,3}.
Vec3 TransformPoint(const Matrix4& m, Vec3 p) {
  return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
          m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
          m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
}

namespace {
// Same as TransformPoint without the translation column; Append renormalizes the result because
// scaling changes the length.
Vec3 TransformDirection(const Matrix4& m, Vec3 d) {
  return {m.m[0] * d.x + m.m[1] * d.y + m.m[2] * d.z, m.m[4] * d.x + m.m[5] * d.y + m.m[6] * d.z,
          m.m[8] * d.x + m.m[9] * d.y + m.m[10] * d.z};
}
}  // namespace

// ---- deterministic randomness and noise ---------------------------------------

uint32_t Random::Next() {
  // Each call advances the 64-bit State by a fixed step and mixes a copy with xor-shifts and
  // multiplies. The sequence depends only on State, so two generators that start from equal State
  // give equal numbers.
  State += 0x9E3779B97F4A7C15ull;
  uint64_t z = State;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24, so the result lies
// in [0, 1) and never reaches 1.
float Random::Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
// Half-open like Uniform: low is reachable and high is not.
float Random::Range(float low, float high) { return low + (high - low) * Uniform(); }
// count of zero or less yields 0 instead of a modulo by zero.
int Random::Below(int count) { return count > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(count)) : 0; }

// Stateless integer mix: equal inputs always give equal outputs, which lets Lattice look up a
// value from coordinates alone.
uint32_t Hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

namespace {
// Wraps coordinates into [0, period) with a double modulo so negatives wrap as well (x = −1 with
// period 4 gives 3), which makes the noise tile; period must be positive. Dividing by 2^24 − 1
// puts the result in [0, 1] inclusive.
float Lattice(int x, int y, int period, uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h = Hash32(static_cast<uint32_t>(x) * 73856093u ^ Hash32(static_cast<uint32_t>(y) * 19349663u ^ seed));
  return static_cast<float>(h >> 8) * (1.0f / 16777215.0f);
}
}  // namespace

// Value noise: the four surrounding lattice values are blended bilinearly with smoothstepped
// weights. At x = 2.5 this gives ix = 2 and sx = 0.5. Because Lattice wraps, the result repeats
// every `period` units on both axes.
float TileNoise(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float sx = SmoothStep(x - fx), sy = SmoothStep(y - fy);
  const float a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
  const float c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
  return Lerp(Lerp(a, b, sx), Lerp(c, d, sx), sy);
}

// Each octave doubles both the coordinates and the period, so the tiling holds. It also halves the
// weight and shifts the seed. Dividing by the summed weights (0.875 for three octaves) keeps the
// result in [0, 1]; octaves must be at least 1, or this becomes 0/0.
float TileFbm(float x, float y, int octaves, int period, uint32_t seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * TileNoise(x, y, period, seed + 1013u * static_cast<uint32_t>(o));
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
    weight *= 0.5f;
  }
  return sum / total;
}

// ---- pictures ------------------------------------------------------------------

Rgba Mix(Rgba a, Rgba b, float s) {
  // Alpha is blended like the colour channels.
  return {Lerp(a.r, b.r, s), Lerp(a.g, b.g, s), Lerp(a.b, b.b, s), Lerp(a.a, b.a, s)};
}

// Samples shade at pixel centres, so a 4-wide picture sees u = 0.125, 0.375, 0.625 and 0.875.
// Pixels are indexed row by row at four bytes per texel whether or not alpha is kept; without
// alpha, the alpha byte is forced to 255.
std::unique_ptr<TextureImage> MakePicture(int width, int height, bool alpha,
                                          const std::function<Rgba(float u, float v)>& shade) {
  auto image = std::make_unique<TextureImage>();
  image->SetSize(width, height, alpha);
  // Clamps, then rounds half away from zero: 0.5 becomes lround(127.5) = 128.
  auto byteOf = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = shade((x + 0.5f) / width, (y + 0.5f) / height);
      uint8_t* texel = &image->Pixels[(static_cast<size_t>(y) * width + x) * 4];
      texel[0] = byteOf(c.r);
      texel[1] = byteOf(c.g);
      texel[2] = byteOf(c.b);
      texel[3] = alpha ? byteOf(c.a) : 255;
    }
  }
  return image;
}

// r is 0 at the centre and 1 at the inscribed circle. Corners beyond the rim get edge 0 and are
// fully transparent; larger falloff tightens the glow.
std::unique_ptr<TextureImage> GlowPicture(int size, Rgba color, float falloff) {
  return MakePicture(size, size, true, [=](float u, float v) {
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;  // 1 at the rim
    const float edge = Clamp01(1.0f - r);
    Rgba c = color;
    // With falloff 2 at r = 0.5, edge is 0.5, so alpha is a quarter of color.a while core is 0.5^6
    // ≈ 0.016, which barely whitens the colour.
    c.a = color.a * std::pow(edge, falloff);
    // A hot centre: towards white where the glow is strongest.
    const float core = std::pow(edge, falloff * 3.0f);
    c.r = Lerp(c.r, 1.0f, core);
    c.g = Lerp(c.g, 1.0f, core);
    c.b = Lerp(c.b, 1.0f, core);
    return c;
  });
}

// ---- geometry --------------------------------------------------------------------

void GeometryBuilder::Triangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 n0, Vec3 n1, Vec3 n2, TexCoord t0,
                               TexCoord t1, TexCoord t2) {
  // Callers may pass corners in either order. If the face's geometric normal points against the
  // sum of the corner normals, corners 1 and 2 swap so the winding agrees with the normals; a
  // zero-area face gives a dot of 0 and keeps its order.
  Tri tri{{{p0, n0, t0}, {p1, n1, t1}, {p2, n2, t2}}};
  const Vec3 facing = Cross(p1 - p0, p2 - p0);
  if (Dot(facing, n0 + n1 + n2) < 0.0f) std::swap(tri.C[1], tri.C[2]);
  Faces.push_back(tri);
}

// Splits p0 p1 p2 p3 along the p0–p2 diagonal. Texture coordinates run from (0,0) to (repeatU,
// repeatV), so the picture tiles that many times.
void GeometryBuilder::Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, float repeatU, float repeatV) {
  const TexCoord t0{0, 0}, t1{repeatU, 0}, t2{repeatU, repeatV}, t3{0, repeatV};
  Triangle(p0, p1, p2, normal, normal, normal, t0, t1, t2);
  Triangle(p0, p2, p3, normal, normal, normal, t0, t2, t3);
}

// Samples an inclusive (nu + 1) x (nv + 1) grid over u and v in [0, 1], so closed surfaces get a
// duplicated seam row. Each cell then becomes triangles a-b-c and a-c-d; nu and nv must be at
// least 1, or the divisions give NaN.
void GeometryBuilder::Surface(int nu, int nv, float repeatU, float repeatV,
                              const std::function<void(float, float, Vec3&, Vec3&)>& at) {
  // Row j, column i is stored at j * (nu + 1) + i; with nu = 2, cell (1, 0) uses a = 1, b = 2, c =
  // 5 and d = 4.
  std::vector<Vec3> points((nu + 1) * (nv + 1)), normals(points.size());
  for (int j = 0; j <= nv; ++j) {
    for (int i = 0; i <= nu; ++i) {
      at(static_cast<float>(i) / nu, static_cast<float>(j) / nv, points[j * (nu + 1) + i],
         normals[j * (nu + 1) + i]);
    }
  }
  auto uv = [&](int i, int j) { return TexCoord{repeatU * i / nu, repeatV * j / nv}; };
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      const int a = j * (nu + 1) + i, b = a + 1, c = a + (nu + 1) + 1, d = a + (nu + 1);
      // Skip triangles that collapse at a pole.
      if (Length(Cross(points[b] - points[a], points[c] - points[a])) > 1e-9f)
        Triangle(points[a], points[b], points[c], normals[a], normals[b], normals[c], uv(i, j), uv(i + 1, j),
                 uv(i + 1, j + 1));
      // The length of the cross product is twice the triangle's area; anything at or below 1e-9 is
      // treated as collapsed and dropped.
      if (Length(Cross(points[c] - points[a], points[d] - points[a])) > 1e-9f)
        Triangle(points[a], points[c], points[d], normals[a], normals[c], normals[d], uv(i, j), uv(i + 1, j + 1),
                 uv(i, j + 1));
    }
  }
}

// Copies each of other's triangles into this builder after transforming it. Points get the full
// transform; normals get only the rotation/scale part and are renormalized.
void GeometryBuilder::Append(const GeometryBuilder& other, const Matrix4& transform) {
  for (const Tri& tri : other.Faces) {
    Tri moved = tri;
    for (Corner& corner : moved.C) {
      corner.Point = TransformPoint(transform, corner.Point);
      corner.Normal = Normalized(TransformDirection(transform, corner.Normal));
    }
    // Triangle() restores the winding should the transform mirror.
    Triangle(moved.C[0].Point, moved.C[1].Point, moved.C[2].Point, moved.C[0].Normal, moved.C[1].Normal,
             moved.C[2].Normal, moved.C[0].Uv, moved.C[1].Uv, moved.C[2].Uv);
  }
}

// Produces unindexed geometry: every corner gets its own vertex, so a 12-triangle box yields 36
// vertices, and texture coordinates reuse the vertex index. Without `textured`, TexCoords and
// TextureFaces stay empty and TexCoordCount is 0.
std::unique_ptr<MeshGeometry> GeometryBuilder::Finish(bool textured) const {
  auto geometry = std::make_unique<MeshGeometry>();
  const int32_t corners = static_cast<int32_t>(Faces.size() * 3);
  geometry->Vertices.reserve(corners);
  geometry->Faces.resize(Faces.size());
  if (textured) {
    geometry->TexCoords.reserve(corners);
    geometry->TextureFaces.resize(Faces.size());
  }
  for (size_t f = 0; f < Faces.size(); ++f) {
    for (int k = 0; k < 3; ++k) {
      const Corner& corner = Faces[f].C[k];
      const int32_t index = static_cast<int32_t>(geometry->Vertices.size());
      geometry->Vertices.push_back(ToVector4(corner.Point));
      geometry->Faces[f].VertexIndex[k] = index;
      geometry->Faces[f].Normal[k] = ToVector4(corner.Normal);
      if (textured) {
        geometry->TexCoords.push_back(corner.Uv);
        geometry->TextureFaces[f].TexCoordIndex[k] = index;
      }
    }
  }
  geometry->VertexCount = static_cast<int32_t>(geometry->Vertices.size());
  geometry->TexCoordCount = static_cast<int32_t>(geometry->TexCoords.size());
  geometry->FaceCount = static_cast<int32_t>(geometry->Faces.size());
  return geometry;
}

// Centred on the origin with full extents `size`; each quad's normal points outward along one
// axis.
GeometryBuilder BoxShape(Vec3 size, float repeat) {
  GeometryBuilder box;
  const float x = size.x * 0.5f, y = size.y * 0.5f, z = size.z * 0.5f;
  // Side faces run their texture's v from top (z = +) to bottom.
  box.Quad({-x, -y, z}, {x, -y, z}, {x, -y, -z}, {-x, -y, -z}, {0, -1, 0}, repeat, repeat);
  box.Quad({x, -y, z}, {x, y, z}, {x, y, -z}, {x, -y, -z}, {1, 0, 0}, repeat, repeat);
  box.Quad({x, y, z}, {-x, y, z}, {-x, y, -z}, {x, y, -z}, {0, 1, 0}, repeat, repeat);
  box.Quad({-x, y, z}, {-x, -y, z}, {-x, -y, -z}, {-x, y, -z}, {-1, 0, 0}, repeat, repeat);
  box.Quad({-x, y, z}, {x, y, z}, {x, -y, z}, {-x, -y, z}, {0, 0, 1}, repeat, repeat);
  box.Quad({-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, {0, 0, -1}, repeat, repeat);
  return box;
}

// phi runs around z and theta starts at the +z pole, so each normal is the unit position.
// Surface's area test decides which pole triangles are dropped.
GeometryBuilder SphereShape(float radius, int slices, int stacks, float repeatU, float repeatV) {
  GeometryBuilder sphere;
  sphere.Surface(slices, stacks, repeatU, repeatV, [radius](float s, float t, Vec3& p, Vec3& n) {
    const float phi = s * 2.0f * Pi, theta = t * Pi;  // t = 0 at the top pole
    n = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    p = n * radius;
  });
  return sphere;
}

// radius is the ring's distance from the z axis and tube is the cross-section radius; the texture
// repeats four times around the ring and once around the tube.
GeometryBuilder TorusShape(float radius, float tube, int segments, int sides) {
  GeometryBuilder torus;
  torus.Surface(segments, sides, 4.0f, 1.0f, [=](float s, float t, Vec3& p, Vec3& n) {
    const float a = s * 2.0f * Pi, b = t * 2.0f * Pi;
    const Vec3 centre{radius * std::cos(a), radius * std::sin(a), 0.0f};
    n = {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
    p = centre + n * tube;
  });
  return torus;
}

// A single band from z1 (v = 0) down to z0. The optional caps are triangle fans whose texture maps
// the disc into the unit square around (0.5, 0.5).
GeometryBuilder CylinderShape(float radius, float z0, float z1, int segments, bool caps, float repeatU) {
  GeometryBuilder cylinder;
  cylinder.Surface(segments, 1, repeatU, 1.0f, [=](float s, float t, Vec3& p, Vec3& n) {
    const float a = s * 2.0f * Pi;
    n = {std::cos(a), std::sin(a), 0.0f};
    p = {radius * n.x, radius * n.y, Lerp(z1, z0, t)};
  });
  if (caps) {
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * Pi * i / segments, b = 2.0f * Pi * (i + 1) / segments;
      const Vec3 pa{radius * std::cos(a), radius * std::sin(a), 0}, pb{radius * std::cos(b), radius * std::sin(b), 0};
      const TexCoord ta{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
      const TexCoord tb{0.5f + 0.5f * std::cos(b), 0.5f + 0.5f * std::sin(b)};
      const Vec3 up{0, 0, 1}, down{0, 0, -1};
      cylinder.Triangle({0, 0, z1}, pa + Vec3{0, 0, z1}, pb + Vec3{0, 0, z1}, up, up, up, {0.5f, 0.5f}, ta, tb);
      cylinder.Triangle({0, 0, z0}, pb + Vec3{0, 0, z0}, pa + Vec3{0, 0, z0}, down, down, down, {0.5f, 0.5f}, tb, ta);
    }
  }
  return cylinder;
}

// A flat quad in the xz plane at y = 0 facing −y, w wide along x and h tall along z; the repeat
// counts come from Quad's declared defaults.
GeometryBuilder PanelShape(float w, float h) {
  GeometryBuilder panel;
  const float x = w * 0.5f, z = h * 0.5f;
  panel.Quad({-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}, {0, -1, 0});
  return panel;
}

// Spans [−size/2, size/2] on both axes, with t = 0 at +y. Normals come from central differences
// half a cell either side: a flat field gives {0,0,1}, and height = x gives {−1,0,1}/√2. height is
// therefore called five times per grid point.
GeometryBuilder TerrainShape(float size, int cells, float repeat, const std::function<float(float, float)>& height) {
  GeometryBuilder terrain;
  const float step = size / cells;
  terrain.Surface(cells, cells, repeat, repeat, [&](float s, float t, Vec3& p, Vec3& n) {
    const float x = (s - 0.5f) * size, y = (0.5f - t) * size;
    p = {x, y, height(x, y)};
    const float dx = height(x + step * 0.5f, y) - height(x - step * 0.5f, y);
    const float dy = height(x, y + step * 0.5f) - height(x, y - step * 0.5f);
    n = Normalized({-dx, -dy, step});
  });
  return terrain;
}

// Builds a square box width x width with length |b − a|. It is placed in an orthonormal frame
// whose local z runs from a to b, with its centre at the midpoint.
GeometryBuilder BeamShape(Vec3 a, Vec3 b, float width) {
  const Vec3 axis = b - a;
  const Vec3 dir = Normalized(axis);
  Vec3 side = Cross(dir, {0, 0, 1});
  // When the beam runs along z, dir x z vanishes, so the x axis is used as the side instead.
  if (Length(side) < 1e-4f) side = {1, 0, 0};
  side = Normalized(side);
  const Vec3 up = Normalized(Cross(side, dir));
  const Vec3 mid = (a + b) * 0.5f;
  Matrix4 frame;  // columns: side, up, dir; then the midpoint
  frame.SetRow(0, side.x, up.x, dir.x, mid.x);
  frame.SetRow(1, side.y, up.y, dir.y, mid.y);
  frame.SetRow(2, side.z, up.z, dir.z, mid.z);
  GeometryBuilder beam;
  beam.Append(BoxShape({width, width, Length(axis)}), frame);
  return beam;
}

// Radius r1 at z1 (t = 0) to r0 at z0, without caps; z1 must differ from z0. The normal tilts by
// the slope: r0 = 1, z0 = 0, r1 = 0, z1 = 2 gives slope 0.5.
GeometryBuilder ConeShape(float r0, float z0, float r1, float z1, int segments) {
  GeometryBuilder cone;
  const float slope = (r0 - r1) / (z1 - z0);
  cone.Surface(segments, 1, 1.0f, 1.0f, [=](float s, float t, Vec3& p, Vec3& n) {
    const float a = s * 2.0f * Pi, r = Lerp(r1, r0, t);
    p = {r * std::cos(a), r * std::sin(a), Lerp(z1, z0, t)};
    n = Normalized({std::cos(a), std::sin(a), slope});
  });
  return cone;
}

// Twelve vertices on cyclic permutations of (±1, ±t, 0), where t is the golden ratio. They are
// pushed onto radius r, and each of the 20 faces is flat-shaded with its centroid direction and
// gets the same texture triangle.
GeometryBuilder IcosahedronShape(float r) {
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  const Vec3 v[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                      {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  GeometryBuilder shape;
  for (const auto& face : f) {
    const Vec3 a = Normalized(v[face[0]]) * r, b = Normalized(v[face[1]]) * r, c = Normalized(v[face[2]]) * r;
    const Vec3 n = Normalized(a + b + c);
    shape.Triangle(a, b, c, n, n, n, {0.5f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f});
  }
  return shape;
}

// ---- scenes -------------------------------------------------------------------------

SceneBuilder::SceneBuilder(Vec3 clearColor, Vec3 ambientColor) : Result(std::make_unique<Scene>()) {
  Result->ClearColor = ToVector4(clearColor);
  Result->AmbientColor = ToVector4(ambientColor);
  SetEndFrame(0);
}

// spec is taken by value, so its Picture is moved into the material. The returned value is
// Materials.size() − 1 after adding, which is the MaterialIndex that AddMesh and AddBillboard
// take.
int SceneBuilder::AddMaterial(const char* name, MaterialSpec spec) {
  auto material = std::make_unique<Material>();
  CopyName(material->Name, name);
  material->Ambient = ToVector4(spec.Ambient);
  material->Diffuse = ToVector4(spec.Diffuse);
  material->Opacity = spec.Opacity;
  material->SelfIllumination = spec.SelfIllumination;
  if (spec.Picture) {
    material->TextureSlot = std::make_unique<TextureSlot>();
    material->TextureSlot->Image = std::move(spec.Picture);
  }
  Result->AddMaterial(std::move(material));
  return static_cast<int>(Result->Materials.size()) - 1;
}

// NextId is shared by meshes, instances, cameras, lights and billboards, so every object this
// builder makes gets a distinct id for tracks to reference. The returned reference stays valid
// because the Scene holds the mesh by unique_ptr.
Mesh& SceneBuilder::AddMesh(const char* name, std::unique_ptr<MeshGeometry> geometry, int material, bool culling,
                            Vec3 color) {
  auto mesh = std::make_unique<Mesh>();
  CopyName(mesh->Name, name);
  mesh->Id = NextId++;
  mesh->MaterialIndex = material;
  mesh->BackfaceCulling = culling;
  mesh->Color = ToVector4(color);
  mesh->OwnedGeometry = std::move(geometry);
  mesh->Geometry = mesh->OwnedGeometry.get();
  Mesh& result = *mesh;
  Result->AddMesh(std::move(mesh));
  return result;
}

// Shares source's geometry pointer without owning it, and records source.Id in InstanceOf; source
// must stay in the scene as long as the instance does.
Mesh& SceneBuilder::AddInstance(const char* name, const Mesh& source, int material, bool culling) {
  auto mesh = std::make_unique<Mesh>();
  CopyName(mesh->Name, name);
  mesh->Id = NextId++;
  mesh->MaterialIndex = material;
  mesh->BackfaceCulling = culling;
  mesh->InstanceOf = source.Id;
  mesh->Geometry = source.Geometry;
  Mesh& result = *mesh;
  Result->AddMesh(std::move(mesh));
  return result;
}

Camera& SceneBuilder::AddCamera(const char* name) {
  auto camera = std::make_unique<Camera>();
  CopyName(camera->Name, name);
  camera->Id = NextId++;
  Camera& result = *camera;
  Result->AddCamera(std::move(camera));
  return result;
}

Omnilight& SceneBuilder::AddLight(const char* name, Vec3 color) {
  auto light = std::make_unique<Omnilight>();
  CopyName(light->Name, name);
  light->Id = NextId++;
  light->Color = ToVector4(color);
  Omnilight& result = *light;
  Result->AddOmnilight(std::move(light));
  return result;
}

Billboard& SceneBuilder::AddBillboard(const char* name, float width, float height, int material, Vec3 position) {
  auto billboard = std::make_unique<Billboard>();
  CopyName(billboard->Name, name);
  billboard->Id = NextId++;
  billboard->Width = width;
  billboard->Height = height;
  billboard->MaterialIndex = material;
  billboard->Position = ToVector4(position);
  Billboard& result = *billboard;
  Result->AddBillboard(std::move(billboard));
  return result;
}

namespace {
// The reference survives later growth of Tracks because each track is held by unique_ptr.
template <typename T>
T& AddTrack(Scene& scene, int32_t objectId) {
  auto track = std::make_unique<T>();
  track->ObjectId = objectId;
  T& result = *track;
  scene.Keyframer.Tracks.push_back(std::move(track));
  return result;
}
}  // namespace

MeshTrack& SceneBuilder::AnimateMesh(const Mesh& mesh) { return AddTrack<MeshTrack>(*Result, mesh.Id); }
CameraTrack& SceneBuilder::AnimateCamera(const Camera& camera) { return AddTrack<CameraTrack>(*Result, camera.Id); }
PositionTrack& SceneBuilder::AnimatePosition(const SceneObject& object) {
  return AddTrack<PositionTrack>(*Result, object.Id);
}
SecondPointTrack& SceneBuilder::AnimateSecondPoint(const SceneObject& object) {
  return AddTrack<SecondPointTrack>(*Result, object.Id);
}

// A static placement: a single key at tick 0 holds the transform and full visibility.
void SceneBuilder::Place(const Mesh& mesh, const Matrix4& transform) {
  MeshTrack& track = AnimateMesh(mesh);
  Key(track.Transforms, 0, transform);
  Key(track.Visibility, 0, 1.0f);
}

// Also resets the start and current frames to 0; it can be called again once the content's length
// is known.
void SceneBuilder::SetEndFrame(int32_t endFrame) {
  ::Keyframer& timing = Result->Keyframer;
  timing.StartFrame = 0;
  timing.EndFrame = endFrame;
  timing.CurrentFrame = 0;
  timing.FPS = ContentFps;
  timing.TicksPerFrame = ContentTicksPerFrame;
}

// Result is empty afterwards, so Finish must be the builder's last call.
std::unique_ptr<Scene> SceneBuilder::Finish() { return std::move(Result); }

void Key(VectorKeyList& list, int32_t time, Vec3 value) { list.Append(VectorKey{time, ToVector4(value)}); }
void Key(ScalarKeyList& list, int32_t time, float value) { list.Append(ScalarKey{time, value}); }
void Key(MatrixKeyList& list, int32_t time, const Matrix4& value) { list.Append(MatrixKey{time, value}); }

// Spreads count ticks evenly over [first, last], endpoints included, with at least two. Rounding
// can repeat ticks on short spans: 0..2 with count 5 gives 0, 1, 1, 2, 2, which std::unique
// reduces to 0, 1, 2.
std::vector<int32_t> SpreadTicks(int32_t first, int32_t last, int count) {
  std::vector<int32_t> ticks;
  count = std::max(count, 2);
  for (int i = 0; i < count; ++i)
    ticks.push_back(first + static_cast<int32_t>(std::llround(static_cast<double>(last - first) * i / (count - 1))));
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  return ticks;
}

// Adds one new MeshTrack and calls both callbacks once per tick.
void SampleMesh(SceneBuilder& builder, const Mesh& mesh, const std::vector<int32_t>& ticks,
                const std::function<Matrix4(int32_t)>& transform, const std::function<float(int32_t)>& visibility) {
  MeshTrack& track = builder.AnimateMesh(mesh);
  for (int32_t tick : ticks) {
    Key(track.Transforms, tick, transform(tick));
    Key(track.Visibility, tick, visibility(tick));
  }
}

// s runs from 0 at first to 1 at last; when last is not after first, every key gets s = 0. The
// four key lists share the same ticks.
void CameraPath(SceneBuilder& builder, const Camera& camera, int32_t first, int32_t last, int keys,
                const std::function<CameraPose(float)>& pose) {
  CameraTrack& track = builder.AnimateCamera(camera);
  for (int32_t tick : SpreadTicks(first, last, keys)) {
    const float s = last > first ? static_cast<float>(tick - first) / static_cast<float>(last - first) : 0.0f;
    const CameraPose p = pose(s);
    Key(track.Positions, tick, p.Eye);
    Key(track.Targets, tick, p.Target);
    Key(track.Fovs, tick, p.Fov);
    Key(track.Rolls, tick, p.Roll);
  }
}

// ---- the timeline's demands on a scene ------------------------------------------

std::map<std::string, TickSpan> CameraSpans(const char* alias) {
  ::Keyframer endless;  // a loop far longer than any row, so nothing wraps here
  endless.FPS = ContentFps;
  endless.TicksPerFrame = ContentTicksPerFrame;
  // One below INT32_MAX, so that no row's tick reaches the end of the loop.
  endless.EndFrame = INT32_MAX - 1;
  std::map<std::string, TickSpan> spans;
  for (const Layer& layer : Timeline) {
    const Layer& row = layer;
    if (std::string(row.SceneAlias) != alias) continue;
    const TickSpan rowSpan{layer.AnimationTime(row.Start, endless), layer.AnimationTime(row.End - 1, endless)};
    auto found = spans.find(row.CameraName);
    if (found == spans.end()) {
      spans[row.CameraName] = rowSpan;
    } else {
      found->second.First = std::min(found->second.First, rowSpan.First);
      found->second.Last = std::max(found->second.Last, rowSpan.Last);
    }
  }
  return spans;
}

// Returns 0 when no timeline row uses the alias; negative ticks never raise it above 0.
int32_t LastTick(const char* alias) {
  int32_t last = 0;
  for (const auto& entry : CameraSpans(alias)) last = std::max(last, entry.second.Last);
  return last;
}
