// NodePoser: the flattened node tree and its poses over time.
#include "tools/vx8-import/NodeAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// assimp's stand-in when a format gives no rate.
constexpr double DefaultTicksPerSecond = 25.0;

// Compares the stored length first and then exactly that many bytes, with no case folding or
// trimming, so "Arm" and "arm" name different nodes.
bool SameName(const aiString& a, const aiString& b) {
  return a.length == b.length && std::memcmp(a.data, b.data, a.length) == 0;
}

// The value of a key list at `ticks`: the first key before it, the last after it,
// and between two keys their blend. Keys are in time order in every format assimp reads.
template <class Key, class Blend>
auto KeyValue(const Key* keys, unsigned count, double ticks, Blend blend) -> decltype(keys[0].mValue) {
  // `count` must be above 0, because keys[0] and keys[count - 1] are read unguarded; every caller
  // checks its key count first. A time at or before the first key, or at or after the last, takes
  // that key's value unblended.
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  if (ticks >= keys[count - 1].mTime) return keys[count - 1].mValue;
  // Finds the first key strictly later than `ticks`, so a key exactly at `ticks` becomes `a` with
  // f = 0. For keys at 0, 10 and 20 and ticks 15, a is the key at 10, b the key at 20, and f =
  // 0.5.
  const Key* after = std::upper_bound(keys, keys + count, ticks, [](double t, const Key& k) { return t < k.mTime; });
  if (after == keys) return keys[0].mValue;
  if (after == keys + count) return keys[count - 1].mValue;
  const Key& a = after[-1];
  const Key& b = after[0];
  const double span = b.mTime - a.mTime;
  // Two keys at the same time give a span of 0, and the later key's value is taken instead of
  // dividing by zero.
  const float f = span > 0.0 ? static_cast<float>((ticks - a.mTime) / span) : 1.0f;
  return blend(a.mValue, b.mValue, f);
}

aiVector3D Lerp(const aiVector3D& a, const aiVector3D& b, float f) { return a + (b - a) * f; }

// The blend is normalized so that rounding drift cannot leave a quaternion that scales as well as
// turns once it becomes a matrix.
aiQuaternion Slerp(const aiQuaternion& a, const aiQuaternion& b, float f) {
  aiQuaternion out;
  aiQuaternion::Interpolate(out, a, b, f);
  return out.Normalize();
}

}  // namespace

// The walk is depth first, parent before children, so every node's Parent index is below its own
// index. Pose and the Moving pass below depend on this order.
NodePoser::NodePoser(const aiScene& source, const aiAnimation* animation) {
  // An explicit stack: a deep tree must not exhaust the call stack.
  std::vector<std::pair<const aiNode*, int>> pending;
  if (source.mRootNode != nullptr) pending.emplace_back(source.mRootNode, -1);
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    // This node's slot in Placed; its children, pushed next, record it as their Parent.
    const int index = static_cast<int>(Placed.size());
    Placed.push_back({node, parent, false});
    // Children are pushed last to first so that the first child is on top of the stack and the
    // list keeps the source's child order.
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i] != nullptr) pending.emplace_back(node->mChildren[i], index);
    }
  }
  // Sized even without an animation, so LocalAt can index Channels for any node.
  Channels.assign(Placed.size(), nullptr);
  if (animation == nullptr) return;

  // A rate of 0 or below uses 25 ticks per second.
  TicksPerSecond = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : DefaultTicksPerSecond;
  // A non-finite or negative stated duration counts as 0; the last keys of the channels can still
  // lengthen it.
  double lastTick = std::isfinite(animation->mDuration) ? std::max(0.0, animation->mDuration) : 0.0;
  for (unsigned c = 0; c < animation->mNumChannels; ++c) {
    const aiNodeAnim* channel = animation->mChannels[c];
    if (channel == nullptr) continue;
    const int index = Find(channel->mNodeName);
    // A channel whose name matches no node is dropped, and so is a second channel for an already
    // bound node. Because Find returns the first node of that name, later nodes that share the
    // name get no channel.
    if (index < 0 || Channels[static_cast<size_t>(index)] != nullptr) continue;
    Channels[static_cast<size_t>(index)] = channel;
    auto last = [&](double t) {
      if (std::isfinite(t)) lastTick = std::max(lastTick, t);
    };
    // Only each list's last key is read, which relies on keys being in time order.
    if (channel->mNumPositionKeys > 0) last(channel->mPositionKeys[channel->mNumPositionKeys - 1].mTime);
    if (channel->mNumRotationKeys > 0) last(channel->mRotationKeys[channel->mNumRotationKeys - 1].mTime);
    if (channel->mNumScalingKeys > 0) last(channel->mScalingKeys[channel->mNumScalingKeys - 1].mTime);
  }
  // Duration is converted from ticks to seconds. For example, a last key at 50 ticks at 25 ticks
  // per second gives 2 s.
  Duration = lastTick / TicksPerSecond;
  for (size_t i = 0; i < Placed.size(); ++i) {
    const int parent = Placed[i].Parent;
    // One forward pass is enough, because a parent's Moving flag is final before any of its
    // children is reached.
    Placed[i].Moving = Channels[i] != nullptr || (parent >= 0 && Placed[static_cast<size_t>(parent)].Moving);
  }
}

int NodePoser::Find(const aiString& name, int skip) const {
  for (size_t i = 0; i < Placed.size(); ++i) {
    // `skip` counts down on each match of the name, so skip 1 returns the second node that has the
    // name.
    if (SameName(Placed[i].Node->mName, name) && skip-- == 0) return static_cast<int>(i);
  }
  return -1;
}

aiMatrix4x4 NodePoser::LocalAt(size_t index, double ticks) const {
  const aiNode& node = *Placed[index].Node;
  const aiNodeAnim* channel = Channels[index];
  // An unanimated node keeps its rest matrix exactly as stored, without a decompose and rebuild.
  if (channel == nullptr) return node.mTransformation;
  // What the channel does not key keeps its rest value.
  aiVector3D scaling, position;
  aiQuaternion rotation;
  // The rest pose is split into its parts so that a channel keying only rotation, for example,
  // keeps the rest position and scale.
  node.mTransformation.Decompose(scaling, rotation, position);
  if (channel->mNumPositionKeys > 0) {
    position = KeyValue(channel->mPositionKeys, channel->mNumPositionKeys, ticks, Lerp);
  }
  if (channel->mNumRotationKeys > 0) {
    rotation = KeyValue(channel->mRotationKeys, channel->mNumRotationKeys, ticks, Slerp);
  }
  if (channel->mNumScalingKeys > 0) {
    scaling = KeyValue(channel->mScalingKeys, channel->mNumScalingKeys, ticks, Lerp);
  }
  // The rotation is normalized again because the rest rotation from Decompose is used as is when
  // no rotation keys exist.
  return aiMatrix4x4(scaling, rotation.Normalize(), position);
}

void NodePoser::Pose(double seconds, std::vector<aiMatrix4x4>& world) const {
  world.resize(Placed.size());
  // Seconds are turned into the source's ticks. For example, 0.5 s at 25 ticks per second is 12.5
  // ticks, which falls between keys.
  const double ticks = seconds * TicksPerSecond;
  for (size_t i = 0; i < Placed.size(); ++i) {
    const aiMatrix4x4 local = LocalAt(i, ticks);
    const int parent = Placed[i].Parent;
    // The parent's world transform is already filled in, because parents come earlier in the list.
    world[i] = parent < 0 ? local : world[static_cast<size_t>(parent)] * local;
  }
}

std::vector<int32_t> NodePoser::SampleTicks(double perSecond) const {
  // A Duration of 0 gives endMs 0: the list starts as {0, 0}, no steps are added, and after the
  // deduplication below it is {0}.
  const int32_t endMs = static_cast<int32_t>(std::llround(Duration * 1000.0));
  std::vector<int32_t> ticks = {0, endMs};
  const double step = 1000.0 / perSecond;
  // For example, 1 s at 30 per second steps every 33.3 ms, giving 33, 67, 100 and so on up to 967,
  // between 0 and 1000.
  for (double t = step; t < endMs; t += step) ticks.push_back(static_cast<int32_t>(std::llround(t)));
  auto addKeys = [&](const auto* keys, unsigned count) {
    for (unsigned k = 0; k < count; ++k) {
      const double ms = keys[k].mTime / TicksPerSecond * 1000.0;
      // Keys at or before 0, or at or after the end, are left out because 0 and endMs are already
      // in the list; non-finite times are skipped.
      if (std::isfinite(ms) && ms > 0.0 && ms < endMs) ticks.push_back(static_cast<int32_t>(std::llround(ms)));
    }
  };
  for (const aiNodeAnim* channel : Channels) {
    if (channel == nullptr) continue;
    addKeys(channel->mPositionKeys, channel->mNumPositionKeys);
    addKeys(channel->mRotationKeys, channel->mNumRotationKeys);
    addKeys(channel->mScalingKeys, channel->mNumScalingKeys);
  }
  std::sort(ticks.begin(), ticks.end());
  // Sorting and removing duplicates merges a key that rounds to the same millisecond as a step or
  // as another key.
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  return ticks;
}
