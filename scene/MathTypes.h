// The small value types every subsystem shares: Vector4 (points, directions,
// colours), Matrix4 (row-major transforms) and TexCoord. Plain values, no heap.
// Used by the scene model, the loader, the keyframe tracks and the renderer.
#pragma once

struct Vector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  Vector4() = default;
  Vector4(float x_, float y_, float z_, float w_ = 1.0f) : x(x_), y(y_), z(z_), w(w_) {}

  void Set(float x_, float y_, float z_, float w_);
  // Every operation that makes a new vector gives it w = 1; only Negate keeps w.
  Vector4 Scale(float s) const;
  Vector4 Add(const Vector4& b) const;
  Vector4 Subtract(const Vector4& b) const;
  Vector4 Negate() const;
  Vector4 Cross(const Vector4& b) const;  // this x b
  // In place on x, y, z; a zero-length vector is left unchanged instead of
  // turning into NaNs.
  void Normalize();
  float Length() const;
};

// Row-major: element (row r, column c) is m[4 * r + c]; a translation sits in
// m[3], m[7], m[11]. Reaches OpenGL only through the transpose-matrix calls.
struct Matrix4 {
  float m[16];

  Matrix4() { Identity(); }
  void Identity();
  // result = this x b, stored into the receiver and into `result` (which may
  // alias either operand).
  void Multiply(const Matrix4& b, Matrix4& result);
  void SetRow(int r, float a, float b, float c, float d);
  void SetColumn(int c, float a, float b, float d, float e);
};

struct TexCoord {
  float u = 0.0f, v = 0.0f;
};
