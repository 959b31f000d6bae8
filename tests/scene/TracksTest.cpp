// Keyframe evaluation (empty lists, edges, inner keys, duplicate and
// out-of-order times), the binary search agreeing with the walk, and the four
// track kinds writing only into targets of their kind.
#include <gtest/gtest.h>

#include <random>

#include "scene/Tracks.h"
#include "scene/Scene.h"

namespace {

// Appends the keys in the order given and does not sort them, so a test can build an out-of-order
// list, as the shuffled cases below need.
VectorKeyList Vectors(std::initializer_list<VectorKey> keys) {
  VectorKeyList list;
  for (const VectorKey& key : keys) list.Append(key);
  return list;
}

ScalarKeyList Scalars(std::initializer_list<ScalarKey> keys) {
  ScalarKeyList list;
  for (const ScalarKey& key : keys) list.Append(key);
  return list;
}

// w is not passed, so it comes from Vector4's three-argument constructor; the interpolation rows
// expect it to be 1.
VectorKey V(int32_t t, float x, float y, float z) { return {t, Vector4(x, y, z)}; }

TEST(KeyListTest, EmptyListsYieldTheirDefaults) {
  Vector4 v = VectorKeyList().Evaluate(5);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.w, 1.0f);
  EXPECT_EQ(ScalarKeyList().Evaluate(5), 0.0f);
  Matrix4 m = MatrixKeyList().Evaluate(5);
  // With 16 floats in a 4x4 matrix, i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal, so an
  // empty matrix list must give the identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(KeyListTest, VectorAndScalarInterpolation) {
  // Time 5 lies halfway between the keys and gives (5, 10, 15). Time -3 is clamped to the first
  // key and 99 to the last.
  VectorKeyList vectors = Vectors({V(0, 0, 0, 0), V(10, 10, 20, 30)});
  struct Row {
    int32_t time;
    float x, y, z;
  } rows[] = {{5, 5, 10, 15}, {-3, 0, 0, 0}, {10, 10, 20, 30}, {99, 10, 20, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time);
    Vector4 v = vectors.Evaluate(row.time);
    EXPECT_FLOAT_EQ(v.x, row.x);
    EXPECT_FLOAT_EQ(v.y, row.y);
    EXPECT_FLOAT_EQ(v.z, row.z);
    EXPECT_EQ(v.w, 1.0f);
  }
  ScalarKeyList scalars = Scalars({{0, 0.0f}, {100, 1.0f}});
  // Time 50 is 50/100 of the way from 0 to 1, giving 0.5; time 25 gives 0.25.
  EXPECT_FLOAT_EQ(scalars.Evaluate(50), 0.5f);
  EXPECT_FLOAT_EQ(scalars.Evaluate(25), 0.25f);
  // One key: that value at every time.
  EXPECT_FLOAT_EQ(Scalars({{40, 3.0f}}).Evaluate(-1000), 3.0f);
  EXPECT_FLOAT_EQ(Scalars({{40, 3.0f}}).Evaluate(1000), 3.0f);
}

// Outside the keys the stored w comes back unchanged. Inside them w is 1, not a blend: at time 5 a
// blend of 0.5 and 0.25 would give 0.375.
TEST(KeyListTest, BoundaryKeysKeepTheirStoredW) {
  VectorKeyList list;
  list.Append({0, Vector4(1, 2, 3, 0.5f)});
  list.Append({10, Vector4(1, 2, 3, 0.25f)});
  EXPECT_EQ(list.Evaluate(-5).w, 0.5f);
  EXPECT_EQ(list.Evaluate(50).w, 0.25f);
  EXPECT_EQ(list.Evaluate(5).w, 1.0f);  // interpolated
}

TEST(KeyListTest, MatrixInterpolationPerElement) {
  MatrixKeyList list;
  // first keeps the default matrix, which the expected values show to be the identity: at time 5
  // the diagonal is (1 + 3) / 2 = 2 and every other element is (0 + 3) / 2 = 1.5.
  MatrixKey first;
  first.Time = 0;
  MatrixKey threes;
  threes.Time = 10;
  for (float& e : threes.Value.m) e = 3.0f;
  list.Append(first);
  list.Append(threes);
  Matrix4 m = list.Evaluate(5);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], i % 5 == 0 ? 2.0f : 1.5f) << i;
}

TEST(KeyListTest, DuplicateAndOutOfOrderTimes) {
  // (0: A), (10: B), (10: C), (20: D): 10 gives B, 15 the middle of C and D.
  VectorKeyList duplicate = Vectors({V(0, 0, 0, 0), V(10, 1, 0, 0), V(10, 2, 0, 0), V(20, 4, 0, 0)});
  // Equal times still count as ascending.
  EXPECT_TRUE(duplicate.IsAscending());
  EXPECT_FLOAT_EQ(duplicate.Evaluate(10).x, 1.0f);
  EXPECT_FLOAT_EQ(duplicate.Evaluate(15).x, 3.0f);

  // (0: A), (20: B), (10: C), (30: D) with A..D = 0, 100, 1000, 2000.
  VectorKeyList shuffled = Vectors({V(0, 0, 0, 0), V(20, 100, 0, 0), V(10, 1000, 0, 0), V(30, 2000, 0, 0)});
  // Out of order, so IsAscending is false. Each row's expected value fits the first stored
  // adjacent pair whose times enclose t, with clamping to the first and last stored keys.
  EXPECT_FALSE(shuffled.IsAscending());
  struct Row {
    int32_t time;
    float x;
  } rows[] = {
      {15, 75.0f},      // pair (A, B), f = 0.75
      {25, 1750.0f},    // pair (C, D), f = 0.75
      {30, 2000.0f},    // last key
      {31, 2000.0f},    // after the last key
      {0, 0.0f},        // first key
      {-7, 0.0f},       // before the first key
      {20, 100.0f},     // B itself
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time);
    EXPECT_FLOAT_EQ(shuffled.Evaluate(row.time).x, row.x);
  }
}

TEST(KeyListTest, ExtremeTimesDoNotOverflow) {
  // The span from INT32_MIN to INT32_MAX is 2^32 - 1, which does not fit in int32_t. At time 0 the
  // fraction is 2147483648 / 4294967295, just above 0.5 and within the 1e-6 tolerance.
  ScalarKeyList list = Scalars({{INT32_MIN, 0.0f}, {INT32_MAX, 1.0f}});
  EXPECT_NEAR(list.Evaluate(0), 0.5f, 1e-6f);
  EXPECT_EQ(list.Evaluate(INT32_MIN), 0.0f);
  EXPECT_EQ(list.Evaluate(INT32_MAX), 1.0f);
}

TEST(KeyListTest, BinarySearchMatchesTheWalk) {
  // Sorted lists with runs of equal times, probed at every time in range.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    VectorKeyList vectors;
    ScalarKeyList scalars;
    MatrixKeyList matrices;
    // Forty steps of 0 to 3 from -50 keep times non-decreasing and end at 70 at most. The probes
    // run from -60 to ten past the last key, covering both clamped ends.
    int32_t time = -50;
    for (int i = 0; i < 40; ++i) {
      time += int32_t(random() % 4);  // steps of 0 make duplicate times
      float value = float(random() % 1000);
      vectors.Append({time, Vector4(value, -value, 2 * value)});
      scalars.Append({time, value});
      MatrixKey key;
      key.Time = time;
      // Only m[3] varies; every other element stays at its default in every key, so comparing m[3]
      // covers the difference.
      key.Value.m[3] = value;
      matrices.Append(key);
    }
    ASSERT_TRUE(vectors.IsAscending());
    for (int32_t t = -60; t <= time + 10; ++t) {
      SCOPED_TRACE(t);
      // EXPECT_EQ, not a float tolerance: Evaluate must choose the same pair as EvaluateByWalk and
      // reach the identical value.
      EXPECT_EQ(vectors.Evaluate(t).x, vectors.EvaluateByWalk(t).x);
      EXPECT_EQ(scalars.Evaluate(t), scalars.EvaluateByWalk(t));
      EXPECT_EQ(matrices.Evaluate(t).m[3], matrices.EvaluateByWalk(t).m[3]);
    }
  }
}

TEST(TrackTest, EmptyTracksWriteTheDefaults) {
  Mesh mesh;
  MeshTrack meshTrack;
  meshTrack.TargetObject = &mesh;
  // A nonzero m[3] lets the test see Apply overwrite it with the identity's 0 from the empty
  // transform list.
  mesh.Transform.m[3] = 9;
  meshTrack.Apply(0);
  EXPECT_EQ(mesh.Transform.m[3], 0.0f);
  EXPECT_EQ(mesh.Visibility, 0.0);  // no visibility keys: fully transparent

  Camera camera;
  CameraTrack cameraTrack;
  cameraTrack.TargetObject = &camera;
  cameraTrack.Apply(0);
  // Fov and Roll come from empty scalar lists and become 0, replacing the 45 that a fresh Camera
  // holds.
  EXPECT_EQ(camera.Fov, 0.0);
  EXPECT_EQ(camera.Roll, 0.0);

  Omnilight light;
  light.Position = Vector4(4, 4, 4, 4);
  PositionTrack positionTrack;
  positionTrack.TargetObject = &light;
  positionTrack.Apply(0);
  EXPECT_EQ(light.Position.x, 0.0f);
  EXPECT_EQ(light.Position.w, 1.0f);
}

TEST(TrackTest, CameraTrackWritesAllFourFields) {
  Camera camera;
  EXPECT_EQ(camera.Fov, 45.0);  // unanimated cameras keep a usable view
  EXPECT_EQ(camera.Roll, 0.0);
  CameraTrack track;
  track.TargetObject = &camera;
  track.Positions.Append(V(0, 1, 2, 3));
  track.Targets.Append(V(0, 4, 5, 6));
  track.Fovs.Append({0, 60.0f});
  track.Rolls.Append({0, 0.5f});
  // Every list has a single key at time 0, so time 7 is past it and each field gets that key's
  // value.
  track.Apply(7);
  EXPECT_EQ(camera.Position.z, 3.0f);
  EXPECT_EQ(camera.Target.x, 4.0f);
  EXPECT_EQ(camera.Fov, 60.0);
  EXPECT_EQ(camera.Roll, 0.5);
}

// Which targets each kind writes; any other pairing stays inert.
TEST(TrackTest, TracksWriteOnlyTargetsOfTheirKind) {
  struct Row {
    int kind;
    const char* target;
    bool writes;
  } rows[] = {
      {1, "mesh", true},       {1, "camera", false},   {1, "light", false},     {1, "billboard", false},
      {2, "camera", true},     {2, "light", true},     {2, "mesh", false},      {2, "billboard", false},
      {3, "camera", true},     {3, "mesh", false},     {3, "light", false},     {3, "billboard", false},
      {4, "camera", true},     {4, "light", true},     {4, "billboard", true},  {4, "mesh", false},
      {1, "none", false},      {2, "none", false},     {3, "none", false},      {4, "none", false},
  };
  // Each row builds fresh targets, so a write from one row cannot show up as a write in the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + " on " + row.target);
    Mesh mesh;
    Camera camera;
    Omnilight light;
    Billboard billboard;
    SceneObject* target = nullptr;
    if (std::string(row.target) == "mesh") target = &mesh;
    if (std::string(row.target) == "camera") target = &camera;
    if (std::string(row.target) == "light") target = &light;
    if (std::string(row.target) == "billboard") target = &billboard;

    std::unique_ptr<Track> track = MakeTrack(row.kind);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->Type(), row.kind);
    // Each concrete track gets keys holding 7 at time 0 in the lists it reads. Any field that ends
    // up at 7 then shows that Apply wrote to that target.
    const VectorKey key = V(0, 7, 7, 7);
    if (auto* t = dynamic_cast<MeshTrack*>(track.get())) {
      MatrixKey m;
      m.Value.m[3] = 7;
      t->Transforms.Append(m);
      t->Visibility.Append({0, 0.5f});
    }
    if (auto* t = dynamic_cast<PositionTrack*>(track.get())) t->Positions.Append(key);
    if (auto* t = dynamic_cast<CameraTrack*>(track.get())) t->Positions.Append(key);
    if (auto* t = dynamic_cast<SecondPointTrack*>(track.get())) t->Points.Append(key);
    track->TargetObject = target;
    // IsInert must agree with whether Apply writes, so a caller can tell without applying.
    EXPECT_EQ(track->IsInert(), !row.writes);
    track->Apply(0);
    bool written = mesh.Transform.m[3] == 7 || camera.Position.x == 7 || camera.Target.x == 7 ||
                   light.Position.x == 7 || light.Color.x == 7 || billboard.Position.x == 7;
    EXPECT_EQ(written, row.writes);
    // The checks at 231 and 232 run for every kind 4 row. In the camera and light rows, written
    // can then only come from camera.Target or light.Color, while Position stays 0.
    if (row.kind == 4) {  // the second point only
      EXPECT_EQ(camera.Position.x, 0.0f);
      EXPECT_EQ(light.Position.x, 0.0f);
    }
  }
  // Kinds outside 1 to 4 give no track.
  EXPECT_EQ(MakeTrack(0), nullptr);
  EXPECT_EQ(MakeTrack(5), nullptr);
}

TEST(TrackTest, ApplyKeepsNoStateBetweenCalls) {
  Billboard billboard;
  SecondPointTrack track;
  track.TargetObject = &billboard;
  track.Points.Append(V(0, 0, 0, 0));
  track.Points.Append(V(100, 100, 0, 0));
  track.Points.Append(V(50, 10, 0, 0));  // out of order: the walk decides
  // Times repeat (75 and 10 twice) and jump backwards. Each result is compared with a fresh track
  // applied once, so any state carried from an earlier call would show as a difference.
  const int32_t times[] = {75, 10, 75, 200, -1, 60, 10};
  for (int32_t t : times) {
    track.Apply(t);
    float once = billboard.Position.x;
    Billboard fresh;
    SecondPointTrack again;
    again.TargetObject = &fresh;
    // Keys() is copied in stored order, so the fresh list is out of order in the same way.
    for (const VectorKey& key : track.Points.Keys()) again.Points.Append(key);
    again.Apply(t);
    EXPECT_EQ(once, fresh.Position.x) << t;
  }
}

}  // namespace
