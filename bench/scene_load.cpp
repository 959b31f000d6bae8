// Benchmarks of scene loading and key evaluation: parsing a generated scene of
// about 50 MB (a million faces, large pictures, long key lists) from memory and
// from a file, beside a plain copy of the same bytes; and a 10,000-key track
// evaluated by binary search versus the walk from the first key.
//   build/bench-scene   (Google Benchmark; bytes_per_second is the throughput)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "scene/TextureImage.h"
#include "scene/Tracks.h"
#include "scene/SceneIO.h"
#include "scene/SceneWriter.h"

namespace {

constexpr int BigVertexCount = 300000;
constexpr int BigFaceCount = 1000000;
constexpr int PictureCount = 3;
constexpr int PictureSide = 512;
constexpr int TrackCount = 40;
constexpr int KeysPerList = 2000;

// The generated scene's file bytes, made once.
const std::vector<uint8_t>& BigSceneBytes() {
  static const std::vector<uint8_t> bytes = [] {
    Scene scene;
    auto mesh = std::make_unique<Mesh>();
    CopyName(mesh->Name, "Big");
    mesh->Id = 1;
    mesh->OwnedGeometry = std::make_unique<MeshGeometry>();
    MeshGeometry& g = *mesh->OwnedGeometry;
    g.Vertices.resize(BigVertexCount);
    for (int i = 0; i < BigVertexCount; ++i) g.Vertices[size_t(i)] = Vector4(float(i), float(i % 97), float(i % 13));
    g.Faces.resize(BigFaceCount);
    for (int f = 0; f < BigFaceCount; ++f) {
      for (int k = 0; k < 3; ++k) {
        g.Faces[size_t(f)].VertexIndex[k] = (f * 3 + k) % BigVertexCount;
        g.Faces[size_t(f)].Normal[k] = Vector4(0, 0, 1);
      }
    }
    mesh->Geometry = mesh->OwnedGeometry.get();
    scene.AddMesh(std::move(mesh));
    for (int p = 0; p < PictureCount; ++p) {
      auto material = std::make_unique<Material>();
      CopyName(material->Name, ("Picture" + std::to_string(p)).c_str());
      material->TextureSlot = std::make_unique<TextureSlot>();
      material->TextureSlot->Image = std::make_unique<TextureImage>();
      material->TextureSlot->Image->SetSize(PictureSide, PictureSide, false);
      scene.AddMaterial(std::move(material));
    }
    for (int t = 0; t < TrackCount; ++t) {
      auto track = std::make_unique<MeshTrack>();
      track->ObjectId = 1;
      for (int k = 0; k < KeysPerList; ++k) {
        MatrixKey key;
        key.Time = k * 10;
        track->Transforms.Append(key);
        track->Visibility.Append({k * 10, 1.0f});
      }
      scene.Keyframer.Tracks.push_back(std::move(track));
    }
    return EncodeScene(scene);
  }();
  return bytes;
}

void LoadFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BigSceneBytes();
  SceneIO io;
  io.Log = nullptr;
  for (auto _ : state) {
    std::unique_ptr<Scene> scene;
    bool loaded = io.LoadFromMemory(scene, bytes.data(), bytes.size(), "big");
    benchmark::DoNotOptimize(loaded);
    if (!loaded) state.SkipWithError(io.LastError.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(LoadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: allocating a buffer and copying the same bytes into it.
void CopyBytes(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BigSceneBytes();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(CopyBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole Load, file read included (the file is in the page cache).
void LoadFile(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BigSceneBytes();
  const std::string path = "bench-scene-big.vx8";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    state.SkipWithError("cannot write the scene file");
    if (file != nullptr) std::fclose(file);
    return;
  }
  std::fclose(file);
  SceneIO io;
  io.Log = nullptr;
  for (auto _ : state) {
    std::unique_ptr<Scene> scene;
    if (!io.Load(scene, path.c_str())) state.SkipWithError(io.LastError.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  std::remove(path.c_str());
}
BENCHMARK(LoadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10,000-key list probed at pseudo-random times within its range.
constexpr int LongListKeys = 10000;

VectorKeyList LongList() {
  VectorKeyList list;
  for (int k = 0; k < LongListKeys; ++k) list.Append({k * 16, Vector4(float(k), 0, 0)});
  return list;
}

template <bool BinarySearch>
void EvaluateLongTrack(benchmark::State& state) {
  const VectorKeyList list = LongList();
  std::mt19937 random(1);
  std::vector<int32_t> times(4096);
  for (int32_t& t : times) t = int32_t(random() % (LongListKeys * 16));
  size_t i = 0;
  for (auto _ : state) {
    int32_t t = times[i++ & 4095];
    Vector4 v = BinarySearch ? list.Evaluate(t) : list.EvaluateByWalk(t);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
void EvaluateBinarySearch(benchmark::State& state) { EvaluateLongTrack<true>(state); }
void EvaluateWalk(benchmark::State& state) { EvaluateLongTrack<false>(state); }
BENCHMARK(EvaluateBinarySearch);
BENCHMARK(EvaluateWalk);

}  // namespace

BENCHMARK_MAIN();
