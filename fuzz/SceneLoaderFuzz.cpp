// libFuzzer target for the scene loader: any byte string must either load or
// fail cleanly, never crash, over-read or leak (built with ASan and UBSan by
// scripts/fuzz.sh). A scene that loads must also survive posing and must
// write back to bytes that load again into the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "scene/SceneIO.h"
#include "scene/SceneWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SceneIO io;
  io.Log = nullptr;  // keep the fuzzer's output readable
  std::unique_ptr<Scene> scene;
  if (!io.LoadFromMemory(scene, data, size, "fuzz")) {
    if (scene != nullptr || io.LastError.empty()) std::abort();  // a failure must say why and give nothing
    return 0;
  }
  const int32_t times[] = {INT32_MIN, -1, 0, 1, 77, INT32_MAX};
  for (int32_t time : times) scene->SetTime(time, false);
  scene->SetTime(scene->Keyframer.CurrentFrame, true);
  scene->SetCamera("Camera01");
  (void)scene->PolyCount();

  // Written back, the scene loads again and writes the same bytes.
  std::vector<uint8_t> written = EncodeScene(*scene);
  std::unique_ptr<Scene> again;
  if (!io.LoadFromMemory(again, written.data(), written.size(), "rewritten")) std::abort();
  if (EncodeScene(*again) != written) std::abort();
  return 0;
}
