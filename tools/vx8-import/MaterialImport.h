// Materials for the importer: an assimp material becomes a scene Material.
// The base colour (factor times picture) is baked into the picture, since the
// renderer shows a picture as it is; opacity follows the alpha factor and alpha
// mode; an unlit material becomes self-illuminated. Used by the model importer.
#pragma once

#include <memory>
#include <string>

#include "scene/Scene.h"
#include "tools/vx8-import/ImportNotes.h"

struct aiMaterial;
struct aiScene;

struct ImportedMaterial {
  std::unique_ptr<Material> Result;
  bool DoubleSided = false;  // meshes with this material draw both sides
};

// The material `index` of `source`; pictures in files are looked for relative to
// `modelFolder`. A picture that cannot be read leaves the material plain, with a warning.
ImportedMaterial ImportMaterial(const aiScene& source, unsigned index, const std::string& modelFolder,
                                ImportNotes& notes);
