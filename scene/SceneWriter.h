// The scene file writer: the exact format SceneIO reads, from the same model
// types. Used by tests (fixtures built in code) and the content tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Scene.h"

// The file's bytes for this scene (objects, materials with pictures, keyframer and tracks).
std::vector<uint8_t> EncodeScene(const Scene& scene);
// Writes EncodeScene's bytes to path; on failure `error` names the file and the cause.
bool WriteScene(const Scene& scene, const char* path, std::string& error);
