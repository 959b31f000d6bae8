// Cameras for the importer: the roll that gives a scene camera the source
// camera's up direction, and the lenses of glTF 2.0 cameras read from the file
// itself (their vertical field of view, which assimp reports only in part).
// Used by the model importer.
#pragma once

#include <assimp/vector3.h>

#include <string>
#include <vector>

// The roll (radians) at which the renderer's camera looking along `forward` has
// `up` as its up direction, both in scene axes. The renderer turns its up only
// about the world's y axis, so not every up can be had: then the roll closest
// to it is given and false returned.
bool RollFor(const aiVector3D& forward, const aiVector3D& up, double& roll);

struct GltfLens {
  bool Orthographic = false;
  double YFov = 0.0;  // radians, perspective only
  double YMag = 0.0;  // half the height shown, orthographic only
  int Nodes = 0;      // how many nodes look through this camera
};

// The cameras of a glTF 2.0 file (.gltf or .glb) in file order; empty when the
// file is not glTF 2.0 or its cameras cannot be read.
std::vector<GltfLens> ReadGltfLenses(const std::string& path);
