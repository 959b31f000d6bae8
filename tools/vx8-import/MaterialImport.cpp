// ImportMaterial: colours, opacity, unlit and double-sided flags, and the picture.
#include "tools/vx8-import/MaterialImport.h"

#include <assimp/GltfMaterial.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "scene/TextureImage.h"
#include "tools/vx8-import/Pictures.h"

namespace {

// How the source wants the picture's and the factor's alpha used. Formats that
// have no such setting (OBJ) use the opacity as given and any picture alpha.
enum class AlphaMode { Unstated, Opaque, Mask, Blend };

float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Unit(v) * 255.0f)); }

// A flag property (stored as a one-byte bool or an int); false when absent.
bool Flag(const aiMaterial& material, const char* key, unsigned type, unsigned index) {
  const aiMaterialProperty* property = nullptr;
  if (aiGetMaterialProperty(&material, key, type, index, &property) != AI_SUCCESS || property == nullptr) return false;
  if (property->mDataLength == 0 || property->mData == nullptr) return false;
  if (property->mDataLength >= sizeof(int32_t) &&
      (property->mType == aiPTI_Integer || property->mType == aiPTI_Buffer)) {
    int32_t value = 0;
    std::memcpy(&value, property->mData, sizeof value);
    return value != 0;
  }
  return property->mData[0] != 0;
}

AlphaMode ModeOf(const aiMaterial& material) {
  aiString mode;
  if (material.Get(AI_MATKEY_GLTF_ALPHAMODE, mode) != AI_SUCCESS) return AlphaMode::Unstated;
  if (std::strcmp(mode.C_Str(), "BLEND") == 0) return AlphaMode::Blend;
  if (std::strcmp(mode.C_Str(), "MASK") == 0) return AlphaMode::Mask;
  return AlphaMode::Opaque;
}

bool IsUnlit(const aiMaterial& material) {
  int model = 0;
  if (material.Get(AI_MATKEY_SHADING_MODEL, model) == AI_SUCCESS && model == aiShadingMode_NoShading) return true;
  return Flag(material, "$mat.gltf.unlit", 0, 0);  // KHR_materials_unlit as assimp 5.2 reports it
}

// "a%20b" -> "a b": glTF names its files as URIs.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The picture a material names: embedded in the model, or a file beside it.
bool LoadPicture(const aiScene& source, const std::string& reference, const std::string& modelFolder,
                 TextureImage& image, std::string& error) {
  if (const aiTexture* embedded = source.GetEmbeddedTexture(reference.c_str())) {
    if (embedded->pcData == nullptr) {
      error = "the embedded picture has no data";
      return false;
    }
    if (embedded->mHeight == 0) {  // compressed (PNG, JPEG ...): mWidth counts its bytes
      return DecodePicture(reinterpret_cast<const uint8_t*>(embedded->pcData), embedded->mWidth, image, error);
    }
    image.SetSize(static_cast<int32_t>(embedded->mWidth), static_cast<int32_t>(embedded->mHeight), false);
    for (size_t i = 0; i < static_cast<size_t>(embedded->mWidth) * embedded->mHeight; ++i) {
      const aiTexel& texel = embedded->pcData[i];
      uint8_t* out = &image.Pixels[i * 4];
      out[0] = texel.r, out[1] = texel.g, out[2] = texel.b, out[3] = texel.a;
    }
    return true;
  }
  if (!reference.empty() && reference[0] == '*') {
    error = "it names embedded picture " + reference.substr(1) + ", which the model does not have";
    return false;
  }
  // As written, then as a URI, then with a Windows path's separators.
  std::string slashed = reference;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string firstError;
  for (const std::string& name : {reference, PercentDecoded(reference), slashed}) {
    const std::string path = !name.empty() && name[0] == '/' ? name : modelFolder + "/" + name;
    if (ReadPictureFile(path, image, error)) return true;
    if (firstError.empty()) firstError = error;
  }
  error = firstError;
  return false;
}

// Multiplies the picture by the base colour and settles its alpha as the mode asks.
void BakePicture(TextureImage& image, const aiColor4D& colour, AlphaMode mode, float alphaFactor, float cutoff,
                 bool unlit) {
  bool anyAlpha = false;
  for (size_t i = 0; i + 3 < image.Pixels.size(); i += 4) {
    uint8_t* p = &image.Pixels[i];
    p[0] = Byte(p[0] / 255.0f * colour.r);
    p[1] = Byte(p[1] / 255.0f * colour.g);
    p[2] = Byte(p[2] / 255.0f * colour.b);
    const float alpha = p[3] / 255.0f;
    switch (mode) {
      case AlphaMode::Opaque: p[3] = 255; break;  // the picture's alpha is not used
      case AlphaMode::Mask: p[3] = alpha * alphaFactor >= cutoff ? 255 : 0; break;
      // Unlit surfaces show only the picture's alpha, so the factor goes into it.
      case AlphaMode::Blend: p[3] = unlit ? Byte(alpha * alphaFactor) : p[3]; break;
      case AlphaMode::Unstated: break;
    }
    anyAlpha = anyAlpha || p[3] < 255;
  }
  image.Alpha = anyAlpha || mode == AlphaMode::Blend;
}

}  // namespace

ImportedMaterial ImportMaterial(const aiScene& source, unsigned index, const std::string& modelFolder,
                                ImportNotes& notes) {
  const aiMaterial& material = *source.mMaterials[index];
  ImportedMaterial imported;
  imported.Result = std::make_unique<Material>();
  Material& out = *imported.Result;

  aiString name;
  material.Get(AI_MATKEY_NAME, name);
  const std::string label = name.length > 0 ? name.C_Str() : "Material" + std::to_string(index + 1);
  CopyName(out.Name, label.c_str());

  aiColor4D colour(1.0f, 1.0f, 1.0f, 1.0f);
  if (material.Get(AI_MATKEY_BASE_COLOR, colour) != AI_SUCCESS) material.Get(AI_MATKEY_COLOR_DIFFUSE, colour);
  colour = aiColor4D(Unit(colour.r), Unit(colour.g), Unit(colour.b), Unit(colour.a));
  float opacity = colour.a;
  material.Get(AI_MATKEY_OPACITY, opacity);
  const float alphaFactor = Unit(opacity);
  float cutoff = 0.5f;
  material.Get(AI_MATKEY_GLTF_ALPHACUTOFF, cutoff);
  const AlphaMode mode = ModeOf(material);
  const bool unlit = IsUnlit(material);
  imported.DoubleSided = Flag(material, AI_MATKEY_TWOSIDED);

  out.Ambient = Vector4(colour.r, colour.g, colour.b, 1.0f);
  out.Diffuse = Vector4(colour.r, colour.g, colour.b, 1.0f);
  out.SelfIllumination = unlit ? 1.0f : 0.0f;
  switch (mode) {
    case AlphaMode::Opaque: out.Opacity = 1.0f; break;
    case AlphaMode::Mask: out.Opacity = alphaFactor >= cutoff ? 1.0f : 0.0f; break;
    case AlphaMode::Blend:
    case AlphaMode::Unstated: out.Opacity = alphaFactor; break;
  }

  aiString reference;
  const bool pictured = material.GetTexture(aiTextureType_BASE_COLOR, 0, &reference) == AI_SUCCESS ||
                        material.GetTexture(aiTextureType_DIFFUSE, 0, &reference) == AI_SUCCESS;
  auto image = std::make_unique<TextureImage>();
  std::string error;
  if (pictured && LoadPicture(source, reference.C_Str(), modelFolder, *image, error)) {
    BakePicture(*image, colour, mode, alphaFactor, cutoff, unlit);
  } else {
    if (pictured) {
      notes.Warn("material " + Quoted(label) + ": picture " + Quoted(reference.C_Str()) + " left out: " + error);
    }
    image.reset();
    // An unlit surface shows no opacity of its own; a one-texel picture carries it.
    if (unlit && out.Opacity < 1.0f) {
      image = std::make_unique<TextureImage>();
      image->SetSize(1, 1, true);
      image->Pixels = {Byte(colour.r), Byte(colour.g), Byte(colour.b), Byte(out.Opacity)};
    }
  }
  if (image) {
    out.TextureSlot = std::make_unique<TextureSlot>();
    out.TextureSlot->Image = std::move(image);
  }
  return imported;
}
