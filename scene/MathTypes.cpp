// Vector4 and Matrix4 operations, single precision throughout.
#include "scene/MathTypes.h"

#include <cmath>

void Vector4::Set(float x_, float y_, float z_, float w_) {
  x = x_;
  y = y_;
  z = z_;
  w = w_;
}

Vector4 Vector4::Scale(float s) const { return {s * x, s * y, s * z, 1.0f}; }

Vector4 Vector4::Add(const Vector4& b) const { return {x + b.x, y + b.y, z + b.z, 1.0f}; }

Vector4 Vector4::Subtract(const Vector4& b) const { return {x - b.x, y - b.y, z - b.z, 1.0f}; }

Vector4 Vector4::Negate() const { return {-x, -y, -z, w}; }

Vector4 Vector4::Cross(const Vector4& b) const {
  return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x, 1.0f};
}

// Only x, y and z are scaled; w keeps its value.
void Vector4::Normalize() {
  float length = Length();
  if (length == 0.0f) return;  // a zero vector has no direction to keep
  float inverse = 1.0f / length;
  x *= inverse;
  y *= inverse;
  z *= inverse;
}

float Vector4::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Matrix4::Identity() {
  // Ones go where i % 5 == 0, that is m[0], m[5], m[10] and m[15], the diagonal of the row-major
  // layout.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::Multiply(const Matrix4& b, Matrix4& result) {
  // The product is built in a temporary before the receiver is overwritten, so `b` may be the
  // receiver itself.
  float product[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      // Row r of this times column c of b: element (1, 2) sums m[4 + k] * b.m[4k + 2].
      for (int k = 0; k < 4; ++k) sum += m[4 * r + k] * b.m[4 * k + c];
      product[4 * r + c] = sum;
    }
  }
  for (int i = 0; i < 16; ++i) m[i] = product[i];
  if (&result != this) result = *this;
}

void Matrix4::SetRow(int r, float a, float b, float c, float d) {
  m[4 * r + 0] = a;
  m[4 * r + 1] = b;
  m[4 * r + 2] = c;
  m[4 * r + 3] = d;
}

// Column c is m[c], m[c + 4], m[c + 8] and m[c + 12], filled top to bottom.
void Matrix4::SetColumn(int c, float a, float b, float d, float e) {
  m[c] = a;
  m[c + 4] = b;
  m[c + 8] = d;
  m[c + 12] = e;
}
