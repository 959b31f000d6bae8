// The camera frame and view matrix without GL: the worked cameras, roll, and
// the fixed frames a degenerate camera falls back to.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "render/SceneRenderer.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

struct BasisCase {
  const char* Name;
  Vector4 Eye;
  Vector4 Target;
  double Roll;
  Vector4 Right;    // S
  Vector4 Up;       // U
  Vector4 Forward;  // F
};

void PrintTo(const BasisCase& row, std::ostream* os) { *os << row.Name; }


class CameraBasisTest : public ::testing::TestWithParam<BasisCase> {};

void ExpectVector(const Vector4& actual, const Vector4& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST_P(CameraBasisTest, GivesAnOrthonormalFrame) {
  const BasisCase& c = GetParam();
  Camera camera;
  camera.Position = c.Eye;
  camera.Target = c.Target;
  camera.Roll = c.Roll;
  const CameraBasis basis = MakeCameraBasis(camera);
  ExpectVector(basis.Right, c.Right, "right");
  ExpectVector(basis.Up, c.Up, "up");
  ExpectVector(basis.Forward, c.Forward, "forward");
  // Whatever the camera, the frame is a rotation: unit axes, at right angles.
  EXPECT_NEAR(Dot(basis.Right, basis.Right), 1.0f, 1e-5f);
  EXPECT_NEAR(Dot(basis.Up, basis.Up), 1.0f, 1e-5f);
  EXPECT_NEAR(Dot(basis.Forward, basis.Forward), 1.0f, 1e-5f);
  EXPECT_NEAR(Dot(basis.Right, basis.Up), 0.0f, 1e-5f);
  EXPECT_NEAR(Dot(basis.Right, basis.Forward), 0.0f, 1e-5f);
  EXPECT_NEAR(Dot(basis.Up, basis.Forward), 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraBasisTest,
    ::testing::Values(
        BasisCase{"worked camera", {0, -100, 0}, {0, 0, 0}, 0.0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        BasisCase{"roll a quarter turn", {0, -100, 0}, {0, 0, 0}, Pi / 2, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        BasisCase{"eye off the origin", {10, -90, 5}, {10, 10, 5}, 0.0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        // Degenerate cameras get a fixed frame instead of a zero axis.
        BasisCase{"eye on its target looks along +y", {3, 4, 5}, {3, 4, 5}, 0.0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        BasisCase{"straight down: x right, y up", {0, 0, 100}, {0, 0, 0}, 0.0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        BasisCase{"straight up: x right, y down", {0, 0, -100}, {0, 0, 0}, 0.0, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        BasisCase{"along the tilted up of a rolled camera", {-100, 0, 0}, {0, 0, 0}, Pi / 2, {0, 0, 1}, {0, 1, 0},
                  {-1, 0, 0}}),
    rendertest::NameOfCase());

TEST(ViewMatrixTest, WorkedCameraPutsTheOriginHundredUnitsAhead) {
  Camera camera;
  camera.Position = Vector4(0, -100, 0);
  const Matrix4 view = MakeViewMatrix(MakeCameraBasis(camera), camera.Position);
  // Rows (S, -S.e), (U, -U.e), (F, -F.e), (0, 0, 0, 1).
  const float expected[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, -100, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view.m[i], expected[i]) << "element " << i;
  // The point (20, 0, 10) lies 20 right, 10 up and 100 ahead.
  const float p[4] = {20, 0, 10, 1};
  float eye[4];
  for (int r = 0; r < 4; ++r) eye[r] = view.m[4 * r] * p[0] + view.m[4 * r + 1] * p[1] + view.m[4 * r + 2] * p[2] + view.m[4 * r + 3] * p[3];
  EXPECT_FLOAT_EQ(eye[0], 20);
  EXPECT_FLOAT_EQ(eye[1], 10);
  EXPECT_FLOAT_EQ(eye[2], -100);
}

}  // namespace
