// bench-production: renders the production at evenly spaced timeline times through
// FrameRenderer (the path of demo-frame and demo-capture) on SDL's offscreen driver and
// prints the median and 99th-percentile frame times, then the same frames with every scene
// replaced by an empty one (same cameras, nothing to draw): the floor of the compositor,
// the render-target passes and the read-back.
//   cd build && ./bench-production [FRAMES]      (default 300)
// The two sets alternate frame by frame and are rendered twice: the first pass is what the
// demo meets (the GL driver compiles a program for each new combination of state), the
// second the steady cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/FrameRenderer.h"
#include "timeline/ProductionTable.h"
#include "scene/SceneWriter.h"

namespace {

constexpr int32_t ProductionEnd = 221250;

struct Timing {
  std::vector<double> RenderMs;  // Render and glFinish
  std::vector<double> FrameMs;   // the same plus the read-back
  long Polygons = 0;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Times one frame through the frame tools' path into `timing`.
void TimeFrame(FrameRenderer& renderer, int32_t time, std::vector<uint8_t>& pixels, Timing& timing) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  timing.Polygons += renderer.Render(time);
  renderer.Finish();
  const auto rendered = Clock::now();
  renderer.ReadBack(pixels.data());
  const auto done = Clock::now();
  timing.RenderMs.push_back(std::chrono::duration<double, std::milli>(rendered - start).count());
  timing.FrameMs.push_back(std::chrono::duration<double, std::milli>(done - start).count());
}

void Report(const char* label, const Timing& timing, size_t frames) {
  std::printf("%-28s %9.2f %9.2f %9.2f %9.2f %12ld\n", label, Percentile(timing.FrameMs, 0.5),
              Percentile(timing.FrameMs, 0.99), Percentile(timing.RenderMs, 0.5), Percentile(timing.RenderMs, 0.99),
              timing.Polygons / static_cast<long>(frames));
}

// The production's scene files with nothing in them but the cameras the timeline names.
bool WriteEmptyScenes(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "data");
  for (const SceneRow& entry : SceneRegistry) {
    Scene scene;
    scene.Keyframer.FPS = 30;
    scene.Keyframer.TicksPerFrame = 160;
    scene.Keyframer.EndFrame = 1000000;
    int32_t id = 1;
    for (const TimelineRow& row : Timeline) {
      if (std::string(row.SceneAlias) != entry.Alias) continue;
      auto camera = std::make_unique<Camera>();
      CopyName(camera->Name, row.CameraName);
      camera->Id = id++;
      camera->Position = Vector4(0.0f, -10.0f, 0.0f);
      scene.AddCamera(std::move(camera));
    }
    std::string error;
    if (!WriteScene(scene, (folder / entry.File).c_str(), error)) {
      std::fprintf(stderr, "bench-production: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  if (frames < 1) {
    std::fprintf(stderr, "usage: bench-production [FRAMES]\n");
    return 1;
  }
  const std::filesystem::path home = std::filesystem::current_path();
  if (!std::filesystem::exists(home / SceneRegistry[0].File)) {
    std::fprintf(stderr, "bench-production: no %s here; run it from the folder that holds data/ (the build root)\n",
                 SceneRegistry[0].File);
    return 1;
  }
  // The headless driver, so that figures do not depend on a display server.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  std::vector<int32_t> times;
  for (int i = 0; i < frames; ++i) times.push_back(static_cast<int32_t>(static_cast<int64_t>(ProductionEnd) * i / frames));

  // The production from data/ here, and the empty stand-in from a temporary folder; each
  // renderer reads its data when it opens.
  FrameRenderer content;
  if (!content.Open()) return 1;
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-production-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path emptyFolder = pattern;
  FrameRenderer empty;
  bool opened = WriteEmptyScenes(emptyFolder);
  if (opened) {
    std::filesystem::current_path(emptyFolder);
    opened = empty.Open();
    std::filesystem::current_path(home);
  }
  std::error_code ignored;
  std::filesystem::remove_all(emptyFolder, ignored);
  if (!opened) return 1;

  // The two alternate frame by frame, so that a busy machine weighs on both alike.
  std::vector<uint8_t> pixels(static_cast<size_t>(content.Width()) * content.Height() * 4);
  Timing contentTiming[2];
  Timing emptyTiming[2];
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t time : times) {
      TimeFrame(content, time, pixels, contentTiming[pass]);
      TimeFrame(empty, time, pixels, emptyTiming[pass]);
    }
  }

  std::printf("\nbench-production: %d frames evenly spaced over 0..%d ms, 1024x768, SDL video driver %s\n", frames,
              ProductionEnd, std::getenv("SDL_VIDEODRIVER"));
  std::printf("%-28s %9s %9s %9s %9s %12s\n", "ms per frame", "median", "p99", "render", "render p99",
              "polygons");
  Report("content, first pass", contentTiming[0], times.size());
  Report("content, second pass", contentTiming[1], times.size());
  Report("empty scenes, first pass", emptyTiming[0], times.size());
  Report("empty scenes, second pass", emptyTiming[1], times.size());
  std::printf("(median and p99 include the 1024x768 read-back; render = Render + glFinish)\n");

  // The slowest frames of the steady pass, with the number of layers they composite.
  std::vector<size_t> order(times.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return contentTiming[1].FrameMs[a] > contentTiming[1].FrameMs[b]; });
  std::printf("slowest steady frames:");
  for (size_t i = 0; i < std::min<size_t>(8, order.size()); ++i) {
    const int32_t time = times[order[i]];
    int layers = 0;
    for (const TimelineRow& row : Timeline) layers += (row.Start <= time && time < row.End) ? 1 : 0;
    std::printf(" %d ms (%d layers) %.1f;", time, layers, contentTiming[1].FrameMs[order[i]]);
  }
  std::printf("\n");
  return 0;
}
