// SceneRenderer's mesh drawing: compiling a mesh's triangles into a display
// list, turning material, visibility and culling flag into GL state, and the
// opaque and blended walks over the scene's meshes. Called by Prepare and
// RenderScene (SceneRenderer.cpp).
#include <GL/gl.h>

#include <algorithm>

#include "platform/Extensions.h"
#include "render/Coverage.h"
#include "render/Textures.h"
#include "render/SceneRenderer.h"

namespace {

// Corner k of a face: the reference the loader resolved, else the index when
// it lies inside the vertex array, else null.
const Vector4* FaceCorner(const MeshGeometry& geometry, const Face& face, int k) {
  if (face.VertexRef[k] != nullptr) return face.VertexRef[k];
  const int32_t index = face.VertexIndex[k];
  if (index < 0 || static_cast<size_t>(index) >= geometry.Vertices.size()) return nullptr;
  return &geometry.Vertices[index];
}

// The same for the texture coordinate of corner k.
const TexCoord* FaceTexCoord(const MeshGeometry& geometry, const TextureFace& face, int k) {
  if (face.TexCoordRef[k] != nullptr) return face.TexCoordRef[k];
  const int32_t index = face.TexCoordIndex[k];
  if (index < 0 || static_cast<size_t>(index) >= geometry.TexCoords.size()) return nullptr;
  return &geometry.TexCoords[index];
}

}  // namespace

void SceneRenderer::CompileMesh(const Mesh& mesh) {
  const MeshGeometry* geometry = mesh.Geometry;
  if (geometry == nullptr) return;
  // Texture coordinates are compiled in whenever the owning mesh has a
  // material; an untextured material simply ignores them.
  const bool withTexture =
      mesh.Material != nullptr && !geometry->TextureFaces.empty() && !geometry->TexCoords.empty();
  const size_t faceCount =
      std::min(static_cast<size_t>(std::max(geometry->FaceCount, 0)), geometry->Faces.size());
  static const GLfloat noTexCoord[2] = {0.0f, 0.0f};

  // Every face goes into one primitive; normals are used per corner as stored.
  glBegin(GL_TRIANGLES);
  for (size_t i = 0; i < faceCount; ++i) {
    const Face& face = geometry->Faces[i];
    const Vector4* corners[3] = {FaceCorner(*geometry, face, 0), FaceCorner(*geometry, face, 1),
                                 FaceCorner(*geometry, face, 2)};
    // A face naming a vertex the geometry does not have cannot be drawn; it is
    // left out whole so the following triangles keep their corners.
    if (corners[0] == nullptr || corners[1] == nullptr || corners[2] == nullptr) continue;
    const TextureFace* textureFace =
        (withTexture && i < geometry->TextureFaces.size()) ? &geometry->TextureFaces[i] : nullptr;
    for (int k = 0; k < 3; ++k) {
      if (withTexture) {
        const TexCoord* texCoord =
            textureFace != nullptr ? FaceTexCoord(*geometry, *textureFace, k) : nullptr;
        glTexCoord2fv(texCoord != nullptr ? &texCoord->u : noTexCoord);
      }
      glNormal3fv(&face.Normal[k].x);
      glVertex3fv(&corners[k]->x);
    }
  }
  glEnd();
}

void SceneRenderer::DrawMeshes(MeshPass pass) {
  if (Scene == nullptr) return;
  for (const auto& meshOwner : Scene->Meshes) {
    const Mesh& mesh = *meshOwner;
    // A mesh whose shared geometry could not be found has nothing to draw.
    if (mesh.Geometry == nullptr) continue;
    glPushMatrix();
    ext::glMultTransposeMatrixfARB(mesh.Transform.m);
    // The material runs in both walks: the blend state it leaves decides the walk.
    ApplyMaterial(mesh);
    GLboolean blended = GL_FALSE;
    glGetBooleanv(GL_BLEND, &blended);
    if ((pass == MeshPass::Blended) == (blended == GL_TRUE)) DrawMesh(mesh);
    glPopMatrix();
  }
}

void SceneRenderer::ApplyMaterial(const Mesh& mesh) {
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  bool noCull = !mesh.BackfaceCulling;
  bool blend = false;
  bool textured = false;
  float alpha = static_cast<float>(mesh.Visibility);

  const Vector4& sceneAmbient = Scene->AmbientColor;
  GLfloat ambient[4] = {sceneAmbient.x, sceneAmbient.y, sceneAmbient.z, 1.0f};
  GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};

  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);

  if (const Material* material = mesh.Material) {
    const Texture* texture = material->TextureSlot ? material->TextureSlot->Texture : nullptr;
    if (texture != nullptr) {
      glEnable(GL_TEXTURE_2D);
      texture->Bind();
      textured = true;
      // A picture with its own transparency is blended and seen from both sides.
      if (texture->Image != nullptr && texture->Image->Alpha) {
        blend = true;
        noCull = true;
      }
    }
    const float product = material->Opacity * alpha;
    if (product < 1.0f) {
      alpha = product;
      blend = true;
      noCull = true;
    } else {
      alpha = 1.0f;
    }
    if (textured) {
      // The texture supplies the surface colour; the scene ambient stays.
      diffuse[3] = alpha;
    } else {
      ambient[0] = material->Ambient.x;
      ambient[1] = material->Ambient.y;
      ambient[2] = material->Ambient.z;
      diffuse[0] = material->Diffuse.x;
      diffuse[1] = material->Diffuse.y;
      diffuse[2] = material->Diffuse.z;
      diffuse[3] = alpha;
    }
    if (material->SelfIllumination == 1.0f) {
      // Fully self-illuminated: unlit, and opaque in colour whatever the opacity.
      glDisable(GL_LIGHTING);
      if (textured) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
      } else {
        glColor4f(material->Diffuse.x, material->Diffuse.y, material->Diffuse.z, 1.0f);
      }
    }
  } else {
    // Without a material the mesh's own colour is lit; its visibility may
    // exceed 1 and only a value below 1 blends.
    diffuse[0] = mesh.Color.x;
    diffuse[1] = mesh.Color.y;
    diffuse[2] = mesh.Color.z;
    diffuse[3] = alpha;
    if (alpha < 1.0f) blend = true;
  }

  if (noCull) glDisable(GL_CULL_FACE);
  if (blend) {
    glEnable(GL_BLEND);
    coverage::BlendOver();
  }
  if (textured) coverage::TextureAlpha(blend);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}

void SceneRenderer::DrawMesh(const Mesh& mesh) {
  if (mesh.Geometry == nullptr || mesh.Geometry->DisplayList == 0) return;
  glCallList(mesh.Geometry->DisplayList);
}
