// Keyframe tracks: key lists with linear interpolation, and the four track
// kinds that write their values into one scene object each. Owned by a
// scene's Keyframer; applied by Scene::SetTime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/MathTypes.h"

class SceneObject;

// One key: the value an animated quantity takes at a keyframer time.
template <typename T>
struct TrackKey {
  int32_t Time = 0;
  T Value{};
};

// Keys in file order. Evaluate: empty -> default; at or before the first key
// -> first value; at or after the last -> last value; else interpolate in the
// first pair (a, b) whose b has a time >= t. Instantiated for Vector4, float
// and Matrix4 (Tracks.cpp).
template <typename T>
class KeyList {
 public:
  // Also notes once whether the times stay in non-decreasing order.
  void Append(const TrackKey<T>& key);
  void Reserve(size_t count) { KeysInOrder.reserve(count); }
  bool IsAscending() const { return Ascending; }
  T Evaluate(int32_t time) const;
  // Evaluate by the plain walk from the first key, never the binary search;
  // same result, kept so tests and benchmarks can compare the two.
  T EvaluateByWalk(int32_t time) const;
  const std::vector<TrackKey<T>>& Keys() const { return KeysInOrder; }

 private:
  std::vector<TrackKey<T>> KeysInOrder;
  bool Ascending = true;  // non-decreasing times allow a binary search
};

using VectorKey = TrackKey<Vector4>;
using ScalarKey = TrackKey<float>;
using MatrixKey = TrackKey<Matrix4>;
using VectorKeyList = KeyList<Vector4>;
using ScalarKeyList = KeyList<float>;
using MatrixKeyList = KeyList<Matrix4>;

extern template class KeyList<Vector4>;
extern template class KeyList<float>;
extern template class KeyList<Matrix4>;

// Animates one object of a scene. A track whose target is missing or of a
// kind it cannot animate stays inert: Apply does nothing.
class Track {
 public:
  virtual ~Track() = default;
  virtual void Apply(int32_t time) = 0;
  virtual int32_t Type() const = 0;

  // True when the target is missing or is not of a kind this track animates;
  // such a track is never applied.
  bool IsInert() const;

  SceneObject* TargetObject = nullptr;  // set by Scene::Link, not owned
  int32_t ObjectId = -1;
};

// Kind 1: a mesh's Transform and Visibility.
class MeshTrack : public Track {
 public:
  void Apply(int32_t time) override;
  int32_t Type() const override { return 1; }
  MatrixKeyList Transforms;
  ScalarKeyList Visibility;
};

// Kind 2: the Position of a camera or an omnilight.
class PositionTrack : public Track {
 public:
  void Apply(int32_t time) override;
  int32_t Type() const override { return 2; }
  VectorKeyList Positions;
};

// Kind 3: a camera's Position, Target, Fov and Roll.
class CameraTrack : public Track {
 public:
  void Apply(int32_t time) override;
  int32_t Type() const override { return 3; }
  VectorKeyList Positions;
  VectorKeyList Targets;
  ScalarKeyList Fovs;
  ScalarKeyList Rolls;
};

// Kind 4: the second point: a camera's Target, a billboard's Position, an omnilight's Color.
class SecondPointTrack : public Track {
 public:
  void Apply(int32_t time) override;
  int32_t Type() const override { return 4; }
  VectorKeyList Points;
};

// A new, empty track of the file's kind number, or null outside 1 to 4.
std::unique_ptr<Track> MakeTrack(int32_t type);
