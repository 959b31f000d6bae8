// Key list evaluation (linear interpolation between the bracketing keys) and
// the four track kinds writing into their target objects. Called by
// Scene::SetTime; the key lists are filled by SceneIO.
#include "scene/Tracks.h"

#include <algorithm>

#include "scene/Scene.h"

namespace {

// The pair of keys that brackets `time`, and how far between them it lies.
struct Bracket {
  size_t Before = 0;
  size_t After = 0;
  float Fraction = 0.0f;
};

// Finds where `time` falls in `keys` (at least one key). Returns false when
// the time lies at or before the first key or at or after the last; then
// `edge` is the key whose value is returned unchanged. Otherwise the bracket
// is the pair ending at the first key in list order whose time is >= `time`.
// With non-decreasing times that key is found by binary search; any other
// order takes the walk from the first key, which gives the same pair.
template <typename Key>
bool FindBracket(const std::vector<Key>& keys, int32_t time, bool binarySearch, size_t& edge, Bracket& bracket) {
  if (time <= keys.front().Time) {
    edge = 0;
    return false;
  }
  if (time >= keys.back().Time) {
    edge = keys.size() - 1;
    return false;
  }
  size_t after = 1;
  if (binarySearch) {
    auto found = std::lower_bound(keys.begin() + 1, keys.end(), time,
                                  [](const Key& key, int32_t t) { return key.Time < t; });
    after = static_cast<size_t>(found - keys.begin());
  } else {
    while (keys[after].Time < time) ++after;  // the last key's time is > time, so this stops
  }
  bracket.Before = after - 1;
  bracket.After = after;
  // Differences taken wide: two int32 times far apart would overflow in 32 bits.
  int64_t span = static_cast<int64_t>(keys[after].Time) - keys[after - 1].Time;
  int64_t into = static_cast<int64_t>(time) - keys[after - 1].Time;
  bracket.Fraction = static_cast<float>(into) / static_cast<float>(span);
  return true;
}

Vector4 Blend(const Vector4& a, const Vector4& b, float f) { return a.Scale(1.0f - f).Add(b.Scale(f)); }

float Blend(float a, float b, float f) { return (1.0f - f) * a + f * b; }

Matrix4 Blend(const Matrix4& a, const Matrix4& b, float f) {
  Matrix4 result;
  for (int i = 0; i < 16; ++i) result.m[i] = f * b.m[i] + (1.0f - f) * a.m[i];
  return result;
}

template <typename T>
T EvaluateKeys(const std::vector<TrackKey<T>>& keys, int32_t time, bool binarySearch) {
  if (keys.empty()) return T{};
  size_t edge = 0;
  Bracket bracket;
  if (!FindBracket(keys, time, binarySearch, edge, bracket)) return keys[edge].Value;
  return Blend(keys[bracket.Before].Value, keys[bracket.After].Value, bracket.Fraction);
}

}  // namespace

template <typename T>
void KeyList<T>::Append(const TrackKey<T>& key) {
  if (!KeysInOrder.empty() && key.Time < KeysInOrder.back().Time) Ascending = false;
  KeysInOrder.push_back(key);
}

template <typename T>
T KeyList<T>::Evaluate(int32_t time) const {
  return EvaluateKeys(KeysInOrder, time, Ascending);
}

template <typename T>
T KeyList<T>::EvaluateByWalk(int32_t time) const {
  return EvaluateKeys(KeysInOrder, time, false);
}

template class KeyList<Vector4>;
template class KeyList<float>;
template class KeyList<Matrix4>;

bool Track::IsInert() const {
  const SceneObject* target = TargetObject;
  if (target == nullptr) return true;
  switch (Type()) {
    case 1:
      return dynamic_cast<const Mesh*>(target) == nullptr;
    case 2:
      return dynamic_cast<const Camera*>(target) == nullptr && dynamic_cast<const Omnilight*>(target) == nullptr;
    case 3:
      return dynamic_cast<const Camera*>(target) == nullptr;
    case 4:
      return dynamic_cast<const Mesh*>(target) != nullptr;
    default:
      return true;
  }
}

void MeshTrack::Apply(int32_t time) {
  auto* mesh = dynamic_cast<Mesh*>(TargetObject);
  if (mesh == nullptr) return;
  mesh->Transform = Transforms.Evaluate(time);
  mesh->Visibility = Visibility.Evaluate(time);
}

void PositionTrack::Apply(int32_t time) {
  if (auto* camera = dynamic_cast<Camera*>(TargetObject)) {
    camera->Position = Positions.Evaluate(time);
  } else if (auto* light = dynamic_cast<Omnilight*>(TargetObject)) {
    light->Position = Positions.Evaluate(time);
  }
}

void CameraTrack::Apply(int32_t time) {
  auto* camera = dynamic_cast<Camera*>(TargetObject);
  if (camera == nullptr) return;
  Vector4 position = Positions.Evaluate(time);
  Vector4 target = Targets.Evaluate(time);
  float roll = Rolls.Evaluate(time);
  float fov = Fovs.Evaluate(time);
  camera->Position = position;
  camera->Target = target;
  camera->Roll = roll;
  camera->Fov = fov;
}

void SecondPointTrack::Apply(int32_t time) {
  if (auto* camera = dynamic_cast<Camera*>(TargetObject)) {
    camera->Target = Points.Evaluate(time);
  } else if (auto* billboard = dynamic_cast<Billboard*>(TargetObject)) {
    billboard->Position = Points.Evaluate(time);
  } else if (auto* light = dynamic_cast<Omnilight*>(TargetObject)) {
    light->Color = Points.Evaluate(time);
  }
}

std::unique_ptr<Track> MakeTrack(int32_t type) {
  switch (type) {
    case 1:
      return std::make_unique<MeshTrack>();
    case 2:
      return std::make_unique<PositionTrack>();
    case 3:
      return std::make_unique<CameraTrack>();
    case 4:
      return std::make_unique<SecondPointTrack>();
    default:
      return nullptr;
  }
}
