// Benchmarks of the tracks of values: every track of a production evaluated at one frame's
// time (the frame loop's cost), a large .rocket file read (a reload after the editor saves)
// and a stream of the editor's SET_KEY messages read (the link's cost per key).
//   build/bench-sync   (Google Benchmark)
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "sync/EditorProtocol.h"
#include "timeline/SyncTracks.h"
#include "timeline/TrackFile.h"

namespace {

// `trackCount` tracks of `keyCount` keys, a key every 4 rows, every interpolation in turn.
SyncTracks MakeTracks(int trackCount, int keyCount) {
  SyncTracks tracks(Tempo{128, 4, 4});
  for (int t = 0; t < trackCount; ++t) {
    SyncTrack track("track" + std::to_string(t));
    for (int k = 0; k < keyCount; ++k) {
      track.Append({k * 4.0, static_cast<float>((k * 7 + t) % 13), static_cast<Interpolation>(k % InterpolationCount)});
    }
    tracks.Add(std::move(track));
  }
  return tracks;
}

// A frame's evaluation: every track at the next frame's time (60 frames a second), so the
// search lands somewhere new each time.
void EvaluateAtAFrame(benchmark::State& state) {
  const SyncTracks tracks = MakeTracks(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<float> values(tracks.Count());
  double seconds = 0.0;
  for (auto _ : state) {
    tracks.Evaluate(seconds, values.data());
    benchmark::DoNotOptimize(values.data());
    seconds += 1.0 / 60.0;
    if (seconds > 120.0) seconds = 0.0;
  }
  state.counters["tracks"] = static_cast<double>(tracks.Count());
}
BENCHMARK(EvaluateAtAFrame)->Args({16, 100})->Args({64, 1000})->Args({256, 10000});

void ReadTrackFileText(benchmark::State& state) {
  const SyncTracks tracks = MakeTracks(64, static_cast<int>(state.range(0)));
  TrackFile file;
  file.Tracks = tracks.All();
  std::string text;
  std::string error;
  TrackFileText(file, "", text, error);
  for (auto _ : state) {
    TrackFile read;
    ParseTrackFile(text.data(), text.size(), "bench.rocket", read, error);
    benchmark::DoNotOptimize(read.Tracks.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["keys"] = 64.0 * static_cast<double>(state.range(0));
}
BENCHMARK(ReadTrackFileText)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void ReadEditorMessages(benchmark::State& state) {
  std::vector<uint8_t> stream;
  for (uint32_t i = 0; i < 10000; ++i) {
    const uint8_t message[LongestEditorMessage] = {0, 0, 0, 0, static_cast<uint8_t>(i % 64), 0, 0, static_cast<uint8_t>(i >> 8),
                                                   static_cast<uint8_t>(i), 0x3f, 0x80, 0, 0, static_cast<uint8_t>(i % 4)};
    stream.insert(stream.end(), message, message + sizeof message);
  }
  for (auto _ : state) {
    size_t at = 0;
    EditorEvent event;
    std::string problem;
    size_t used = 0;
    while (ParseEditorMessage(stream.data() + at, stream.size() - at, 64, event, used, problem) == ParseOutcome::Message) at += used;
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 10000));
}
BENCHMARK(ReadEditorMessages);

}  // namespace

BENCHMARK_MAIN();
