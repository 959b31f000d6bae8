// Billboards: upright quads turned towards the camera, sorted back to front each
// pass and drawn unlit after the meshes (see Billboards.h).
#include "render/Billboards.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/Coverage.h"
#include "render/Textures.h"

namespace {

// Sort key of an entry: its view-space z. A position that is not a number
// sorts first, so the comparison stays a strict order whatever the data.
float DepthKey(const BillboardDepth& entry) {
  const float z = entry.ViewPosition.z;
  return std::isnan(z) ? -INFINITY : z;
}

void ApplyBillboardMaterial(const ::Billboard& billboard) {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // Only the material's texture counts; its colours and opacity play no part.
  const Material* material = billboard.Material;
  if (material == nullptr || !material->TextureSlot || material->TextureSlot->Texture == nullptr) {
    return;
  }
  const Texture& texture = *material->TextureSlot->Texture;
  texture.Bind();
  glEnable(GL_TEXTURE_2D);
  const bool blended = texture.Image != nullptr && texture.Image->Alpha;
  coverage::TextureAlpha(blended);
  if (blended) {
    coverage::BlendOver();
    glEnable(GL_BLEND);
  }
}

void DrawBillboard(const ::Billboard& billboard, const Vector4& up, const Vector4& right) {
  const Vector4 centre(billboard.Position.x, billboard.Position.y, billboard.Position.z);
  const float halfWidth = static_cast<float>(billboard.Width * 0.5);
  const float halfHeight = static_cast<float>(billboard.Height * 0.5);

  ApplyBillboardMaterial(billboard);
  // Blended billboards must not hide the ones drawn after them.
  GLboolean blended = GL_FALSE;
  glGetBooleanv(GL_BLEND, &blended);
  glDepthMask(blended == GL_TRUE ? GL_FALSE : GL_TRUE);

  const Vector4 side = right.Scale(halfWidth);
  const Vector4 lift = up.Scale(halfHeight);
  const Vector4 topRight = centre.Add(side).Add(lift);
  const Vector4 topLeft = centre.Subtract(side).Add(lift);
  const Vector4 bottomLeft = centre.Subtract(side).Subtract(lift);
  const Vector4 bottomRight = centre.Add(side).Subtract(lift);

  // Texture row 0 runs along the top edge, column 0 along the left edge.
  glBegin(GL_QUADS);
  glTexCoord2d(1.0, 0.0);
  glVertex3fv(&topRight.x);
  glTexCoord2d(0.0, 0.0);
  glVertex3fv(&topLeft.x);
  glTexCoord2d(0.0, 1.0);
  glVertex3fv(&bottomLeft.x);
  glTexCoord2d(1.0, 1.0);
  glVertex3fv(&bottomRight.x);
  glEnd();
}

}  // namespace

void SortBillboards(const Scene& scene, const Matrix4& viewMatrix, std::vector<BillboardDepth>& order) {
  // clear() keeps the storage: a pass grows it only beyond the largest count seen.
  order.clear();
  const float* view = viewMatrix.m;
  for (const auto& billboard : scene.Billboards) {
    const Vector4& v = billboard->Position;
    BillboardDepth entry;
    entry.Billboard = billboard.get();
    entry.ViewPosition.x = view[0] * v.x + view[1] * v.y + view[2] * v.z + view[3] * v.w;
    entry.ViewPosition.y = view[4] * v.x + view[5] * v.y + view[6] * v.z + view[7] * v.w;
    entry.ViewPosition.z = view[8] * v.x + view[9] * v.y + view[10] * v.z + view[11] * v.w;
    entry.ViewPosition.w = view[12] * v.x + view[13] * v.y + view[14] * v.z + view[15] * v.w;
    order.push_back(entry);
  }
  // The camera looks along -z in view space: the smallest z is the farthest.
  std::sort(order.begin(), order.end(),
            [](const BillboardDepth& a, const BillboardDepth& b) { return DepthKey(a) < DepthKey(b); });
}

void DrawBillboards(const std::vector<BillboardDepth>& order, const Vector4& up, const Vector4& right) {
  for (const BillboardDepth& entry : order) DrawBillboard(*entry.Billboard, up, right);
}
