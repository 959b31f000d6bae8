// The node tree of an assimp scene as a flat list, and the world transform of
// every node at any time of one node animation (translation, rotation and scale
// keys; rotations turn along the shortest arc). Holds pointers into the aiScene,
// which the caller keeps alive. Used by the model importer.
#pragma once

#include <assimp/anim.h>
#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <cstdint>
#include <string>
#include <vector>

struct PlacedNode {
  const aiNode* Node = nullptr;
  int Parent = -1;       // index in the list, -1 for the root
  bool Moving = false;   // the animation moves this node or one of its ancestors
};

class NodePoser {
 public:
  // Walks the tree (parents before children). `animation` may be null: then
  // every node stands in its rest pose.
  NodePoser(const aiScene& source, const aiAnimation* animation);

  const std::vector<PlacedNode>& Nodes() const { return Placed; }
  // The node with this name in walk order (the first, or the one after `skip`
  // others of that name), or -1.
  int Find(const aiString& name, int skip = 0) const;
  // World transforms of every node, in list order, at `seconds` of the animation.
  void Pose(double seconds, std::vector<aiMatrix4x4>& world) const;
  // The animation's length in seconds (its last key or its stated duration, the later).
  double DurationSeconds() const { return Duration; }
  // Milliseconds to sample at: 0, the end, every key and `perSecond` steps between.
  std::vector<int32_t> SampleTicks(double perSecond) const;

 private:
  aiMatrix4x4 LocalAt(size_t index, double ticks) const;

  std::vector<PlacedNode> Placed;
  std::vector<const aiNodeAnim*> Channels;  // per node, null when not animated
  double TicksPerSecond = 1.0;
  double Duration = 0.0;
};
