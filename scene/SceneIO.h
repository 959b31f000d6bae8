// The scene file reader: one `.vx8` file into a new Scene, with its log lines
// on standard output. Damaged files fail the load with one "SceneIO: Error"
// line naming the cause and the byte offset. Used by the Script and the tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "scene/Scene.h"

class SceneIO {
 public:
  // On success `result` owns the new, linked scene posed at its CurrentFrame;
  // on failure `result` is null and false is returned.
  bool Load(std::unique_ptr<Scene>& result, const char* fileName);
  // The same from bytes already in memory (tools, tests, the fuzzer);
  // `nameForLog` stands in the "Loading" line where the file name would.
  bool LoadFromMemory(std::unique_ptr<Scene>& result, const uint8_t* data, size_t size, const char* nameForLog);

  // Why the last load failed ("mesh 2 face 17 vertex index 9 out of range at
  // byte 1844"), empty after a successful one.
  std::string LastError;
  // Where the log lines go: standard output, or nowhere when null (benchmarks).
  std::FILE* Log = stdout;
};
