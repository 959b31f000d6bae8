// Cameras for the importer: the roll that gives a scene camera the source
// camera's up direction, the field of view that shows a source camera's shot in a
// picture of another shape, and the lenses of glTF 2.0 cameras read from the file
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

// What a source file says about a perspective camera's lens; 0 for what it leaves out.
struct SourceLens {
  double VerticalAngle = 0.0;    // radians, the whole angle
  double HorizontalAngle = 0.0;  // radians, used when the vertical one is not given
  double Aspect = 0.0;           // width / height of the picture the camera was made for
};

// The vertical angle (radians) that shows `lens`'s shot in a picture of
// `shownAspect` (width / height) the way the editor reframes it when the picture
// changes shape: a landscape (or square) shot keeps its horizontal angle, a
// portrait one its vertical angle. Without an aspect, a given vertical angle is
// kept, and a horizontal one alone is taken for the shown picture's width.
// 0 when the lens gives no angle.
double ShownVerticalAngle(const SourceLens& lens, double shownAspect);

// An aspect as an author writes it: "4:3" when a ratio of small whole numbers
// matches it, "2.39:1" otherwise.
std::string AspectText(double aspect);

struct GltfLens {
  bool Orthographic = false;
  double YFov = 0.0;         // radians, perspective only
  double AspectRatio = 0.0;  // perspective only; 0 when the file does not give it
  double YMag = 0.0;  // half the height shown, orthographic only
  int Nodes = 0;      // how many nodes look through this camera
};

// The cameras of a glTF 2.0 file (.gltf or .glb) in file order; empty when the
// file is not glTF 2.0 or its cameras cannot be read.
std::vector<GltfLens> ReadGltfLenses(const std::string& path);
