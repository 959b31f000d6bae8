// Small scenes for the scene tests, made with the shared builders (tests/support) and
// turned into file bytes with the scene writer, so every fixture reads as a table of its
// contents. Shared by the loader, round-trip and tool tests and the fuzz seed maker.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/Scene.h"
#include "scene/SceneWriter.h"
#include "tests/support/SceneBuilders.h"

namespace fixtures {

using builders::SKey;
using builders::VKey;

using builders::AddRichMaterial;
using builders::MakeRichScene;

inline std::vector<uint8_t> RichSceneBytes() { return EncodeScene(*MakeRichScene()); }

// Little-endian field edits on encoded bytes, for damaged-file cases.
inline void PutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

}  // namespace fixtures
