// Vector4 and Matrix4: the w rule of new vectors, Normalize (including the
// zero vector), Cross order and the row-major product.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/MathTypes.h"

namespace {

void ExpectVector(const Vector4& v, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
  EXPECT_FLOAT_EQ(v.w, w);
}

TEST(Vector4Test, NewVectorsGetWOneAndOnlyNegateKeepsW) {
  const Vector4 a(1, 2, 3, 0.5f);
  const Vector4 b(4, 5, 6, 9.0f);
  ExpectVector(Vector4(), 0, 0, 0, 1);
  ExpectVector(a.Scale(2), 2, 4, 6, 1);
  ExpectVector(a.Add(b), 5, 7, 9, 1);
  ExpectVector(a.Subtract(b), -3, -3, -3, 1);
  ExpectVector(a.Negate(), -1, -2, -3, 0.5f);
  ExpectVector(Vector4(1, 0, 0, 3).Cross(Vector4(0, 1, 0, 3)), 0, 0, 1, 1);
  ExpectVector(Vector4(0, 1, 0).Cross(Vector4(1, 0, 0)), 0, 0, -1, 1);  // receiver first
  ExpectVector(a, 1, 2, 3, 0.5f);                                        // operands unchanged
  Vector4 set;
  set.Set(7, 8, 9, 0.25f);
  ExpectVector(set, 7, 8, 9, 0.25f);
}

TEST(Vector4Test, NormalizeWorksInPlaceAndLeavesZeroAlone) {
  Vector4 v(3, 0, 4, 7);
  EXPECT_FLOAT_EQ(v.Length(), 5.0f);
  v.Normalize();
  ExpectVector(v, 0.6f, 0.0f, 0.8f, 7.0f);
  Vector4 zero(0, 0, 0, 2);
  zero.Normalize();
  ExpectVector(zero, 0, 0, 0, 2);
  EXPECT_FALSE(std::isnan(zero.x));
}

TEST(Matrix4Test, IdentityRowsColumnsAndProduct) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  m.SetRow(1, 1, 2, 3, 4);
  EXPECT_FLOAT_EQ(m.m[4], 1);
  EXPECT_FLOAT_EQ(m.m[7], 4);
  m.SetColumn(3, 10, 11, 12, 1);  // a translation lies in 3, 7, 11
  EXPECT_FLOAT_EQ(m.m[3], 10);
  EXPECT_FLOAT_EQ(m.m[7], 11);
  EXPECT_FLOAT_EQ(m.m[11], 12);

  // Any matrix times the identity: itself, in the receiver and the result.
  Matrix4 original = m;
  Matrix4 result;
  result.m[0] = 42;
  m.Multiply(Matrix4(), result);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(m.m[i], original.m[i]);
    EXPECT_FLOAT_EQ(result.m[i], original.m[i]);
  }

  // Row-major order: a translation then a scale differs from the reverse.
  Matrix4 translate;
  translate.SetColumn(3, 5, 0, 0, 1);
  Matrix4 scale;
  scale.m[0] = 2;
  Matrix4 product;
  translate.Multiply(scale, product);  // T x S keeps the translation at 5
  EXPECT_FLOAT_EQ(product.m[0], 2);
  EXPECT_FLOAT_EQ(product.m[3], 5);
  Matrix4 scaleFirst;
  scale.Multiply(translate, scaleFirst);  // S x T scales it to 10
  EXPECT_FLOAT_EQ(scaleFirst.m[3], 10);
  EXPECT_FLOAT_EQ(scale.m[3], 10);  // the receiver holds the product too

  // The result may alias the receiver.
  Matrix4 alias;
  alias.m[1] = 3;
  alias.Multiply(alias, alias);
  EXPECT_FLOAT_EQ(alias.m[1], 6);
}

}  // namespace
