// Billboards: upright quads turned towards the camera, drawn unlit after the meshes,
// sorted back to front every pass. The SceneRenderer keeps the order's storage and calls
// both once per pass; nothing here allocates once the order has grown to the scene's count.
#pragma once

#include <vector>

#include "scene/MathTypes.h"
#include "scene/Scene.h"

// One entry of the per-pass billboard order.
struct BillboardDepth {
  ::Billboard* Billboard = nullptr;  // not owned
  Vector4 ViewPosition;              // Position transformed by the view matrix
};

// Fills `order` with the scene's billboards, the farthest from the eye of `viewMatrix` first.
void SortBillboards(const Scene& scene, const Matrix4& viewMatrix, std::vector<BillboardDepth>& order);

// Draws the billboards in `order`, each standing along `up` and facing the camera sideways
// along `right`, into the current context.
void DrawBillboards(const std::vector<BillboardDepth>& order, const Vector4& up, const Vector4& right);
