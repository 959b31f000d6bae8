// bench-production: renders the production at evenly spaced timeline times through
// Session (the path of demo-frame and demo-capture) on SDL's offscreen driver and
// prints the median and 99th-percentile frame times, then the same frames with every scene
// replaced by an empty one (same cameras, nothing to draw): the floor of the compositor,
// the render-target passes and the read-back.
//   cd build && ./bench-production [FRAMES]      (default 300)
//   cd build && ./bench-production --production FILE [FRAMES]
// With --production, FILE's frames (evenly spaced over its own length) take turns with the
// built-in production's, twice, and the steady medians are compared: what a production of
// one's own costs beside the built-in one on the same machine at the same moment.
// The two sets alternate frame by frame and are rendered twice: the first pass is what the
// demo meets (the GL driver compiles a program for each new combination of state), the
// second the steady cost. In the second pass a third task takes turns with them: a
// single-threaded busy loop as long as the median frame, whose p99 over median is the
// machine's own jitter (steal time, the scheduler), the yardstick for the frames' tail.
// Then the steps of a frame are timed one by one, each bounded by a glFinish: the clear,
// each layer's off-screen pass, the copy into its texture, its composite and the read-back.
// Before all of this, a separate renderer times each layer's first pass against the same
// pass run again, which shows what the first use of a combination of state costs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/Session.h"
#include "platform/RenderTarget.h"
#include "production/Script.h"
#include "render/ReadBack.h"
#include "timeline/ProductionTable.h"
#include "scene/SceneWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t ProductionEnd = 221250;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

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
void TimeFrame(Session& renderer, int32_t time, std::vector<uint8_t>& pixels, Timing& timing) {
  const auto start = Clock::now();
  timing.Polygons += renderer.Render(time);
  renderer.Finish();
  const auto rendered = Clock::now();
  renderer.ReadBack(pixels.data());
  const auto done = Clock::now();
  timing.RenderMs.push_back(Ms(start, rendered));
  timing.FrameMs.push_back(Ms(start, done));
}

// [jitter] A fixed amount of arithmetic on one thread, no memory traffic and no system calls:
// whatever stretches one run beyond another is the machine, not the work.
volatile uint64_t SpinSink = 0;

void Spin(uint64_t iterations) {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (uint64_t i = 0; i < iterations; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
  }
  SpinSink = x;
}

// Iterations of Spin per millisecond, from the fastest of a few short runs.
double SpinRate() {
  constexpr uint64_t Trial = 2000000;
  double fastest = 1e30;
  for (int i = 0; i < 7; ++i) {
    const auto start = Clock::now();
    Spin(Trial);
    fastest = std::min(fastest, Ms(start, Clock::now()));
  }
  return static_cast<double>(Trial) / fastest;
}

// [breakdown] Each step of a frame bounded by a glFinish in the context that did it. The
// copy into the texture is timed by doing it once more (the same pixels) right after the pass.
struct Breakdown : FrameProbe {
  std::vector<double> ClearMs, PassMs, CopyMs, CompositeMs;  // per frame for the clear, else per layer
  std::vector<double> FramePassMs, FrameCopyMs, FrameCompositeMs, ReadBackMs, LayerCount;
  Script* Target = nullptr;
  Clock::time_point Last;
  double Pass = 0, Copy = 0, Composite = 0;
  int Layers = 0;

  void Start() {
    FinishFrame();
    Last = Clock::now();
    Pass = Copy = Composite = 0;
    Layers = 0;
  }
  void StepDone(Step step, int32_t targetIndex) override {
    FinishFrame();
    const auto now = Clock::now();
    const double elapsed = Ms(Last, now);
    if (step == Step::Begin) {
      ClearMs.push_back(elapsed);
    } else if (step == Step::LayerPass) {
      const auto copyStart = Clock::now();
      Target->TargetAt(targetIndex)->CopyToTexture();
      FinishFrame();
      const double copy = Ms(copyStart, Clock::now());
      PassMs.push_back(std::max(0.0, elapsed - copy));
      CopyMs.push_back(copy);
      Pass += elapsed - copy;
      Copy += copy;
      ++Layers;
    } else {
      CompositeMs.push_back(elapsed);
      Composite += elapsed;
    }
    Last = Clock::now();
  }
  void EndFrame(double readBackMs) {
    FramePassMs.push_back(Pass);
    FrameCopyMs.push_back(Copy);
    FrameCompositeMs.push_back(Composite);
    ReadBackMs.push_back(readBackMs);
    LayerCount.push_back(Layers);
  }
};

void BreakDown(Session& renderer, const std::vector<int32_t>& times, std::vector<uint8_t>& pixels,
               Breakdown& breakdown) {
  Script* script = renderer.Playing();
  if (!script) return;
  breakdown.Target = script;
  script->SetFrameProbe(&breakdown);
  for (int32_t time : times) {
    renderer.Render(0);  // any frame, so that the one measured starts with the window current
    breakdown.Start();
    renderer.Render(time);
    FinishFrame();
    const auto start = Clock::now();
    renderer.ReadBack(pixels.data());
    breakdown.EndFrame(Ms(start, Clock::now()));
  }
  script->SetFrameProbe(nullptr);
}

void ReportBreakdown(const char* label, const Breakdown& b) {
  std::printf("%s: median ms, per frame / per layer (%.1f layers a frame)\n", label,
              [&] { double sum = 0; for (double n : b.LayerCount) sum += n; return sum / b.LayerCount.size(); }());
  std::printf("  %-34s %8.2f\n", "clear the window", Percentile(b.ClearMs, 0.5));
  std::printf("  %-34s %8.2f / %6.2f\n", "layer passes (drawing)", Percentile(b.FramePassMs, 0.5),
              Percentile(b.PassMs, 0.5));
  std::printf("  %-34s %8.2f / %6.2f\n", "copies into the textures", Percentile(b.FrameCopyMs, 0.5),
              Percentile(b.CopyMs, 0.5));
  std::printf("  %-34s %8.2f / %6.2f\n", "composites (blended quads)", Percentile(b.FrameCompositeMs, 0.5),
              Percentile(b.CompositeMs, 0.5));
  std::printf("  %-34s %8.2f\n", "read-back 1024x768", Percentile(b.ReadBackMs, 0.5));
}

// [first use] Each layer's off-screen pass at its first frame on a renderer that has drawn
// nothing yet, against the same pass again. The layers go in timeline order, so each pass
// meets what the demo meets when that layer first appears.
struct PassTimer : FrameProbe {
  Script* Target = nullptr;
  const Layer* Watched = nullptr;
  Clock::time_point Last;
  double WatchedMs = 0;
  void StepDone(Step step, int32_t targetIndex) override {
    FinishFrame();
    const auto now = Clock::now();
    if (step == Step::LayerPass && Target->ShownLayers()[targetIndex] == Watched) WatchedMs = Ms(Last, now);
    Last = Clock::now();
  }
};

void TimeFirstUse(Session& renderer, char* line, size_t size) {
  Script* script = renderer.Playing();
  if (!script) return;
  PassTimer timer;
  timer.Target = script;
  script->SetFrameProbe(&timer);
  double firstSum = 0, againSum = 0, worstExcess = -1, worstFirst = 0, worstAgain = 0;
  size_t worstRow = 0;
  const auto& layers = script->AllLayers();
  for (size_t row = 0; row < layers.size(); ++row) {
    timer.Watched = layers[row].get();
    const int32_t time = std::min(Timeline[row].Start + 1, Timeline[row].End - 1);
    double passMs[2] = {0, 0};
    for (double& ms : passMs) {
      renderer.Render(time);
      FinishFrame();
      ms = timer.WatchedMs;
    }
    firstSum += passMs[0];
    againSum += passMs[1];
    if (passMs[0] - passMs[1] > worstExcess) {
      worstExcess = passMs[0] - passMs[1];
      worstRow = row;
      worstFirst = passMs[0];
      worstAgain = passMs[1];
    }
  }
  script->SetFrameProbe(nullptr);
  std::snprintf(line, size, "first use: %zu layers' first passes took %.1f ms in all, the same passes again %.1f ms; most at row %zu"
              " (%d ms, %s %s): %.1f ms, again %.1f ms",
              layers.size(), firstSum, againSum, worstRow + 1, Timeline[worstRow].Start, Timeline[worstRow].SceneAlias,
              Timeline[worstRow].CameraName, worstFirst, worstAgain);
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
    for (const Layer& row : Timeline) {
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

// `frames` times evenly spaced over 0..end.
std::vector<int32_t> EvenlySpaced(int32_t end, int frames) {
  std::vector<int32_t> times;
  for (int i = 0; i < frames; ++i) times.push_back(static_cast<int32_t>(static_cast<int64_t>(end) * i / frames));
  return times;
}

// The production in `file` beside the built-in one, frame for frame in turns.
int CompareWith(const char* file, int frames) {
  ProductionDescription own;
  std::string error;
  if (!ReadProductionFile(file, own, error)) {
    std::fprintf(stderr, "bench-production: %s\n", error.c_str());
    return 1;
  }
  Session builtIn;
  Session other;
  if (!builtIn.Open() || !other.Open(own)) return 1;
  const std::vector<int32_t> builtInTimes = EvenlySpaced(ProductionEnd, frames);
  const std::vector<int32_t> ownTimes = EvenlySpaced(own.End, frames);
  std::vector<uint8_t> pixels(static_cast<size_t>(builtIn.Width()) * builtIn.Height() * 4);
  Timing builtInTiming[2];
  Timing ownTiming[2];
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < frames; ++i) {
      TimeFrame(builtIn, builtInTimes[static_cast<size_t>(i)], pixels, builtInTiming[pass]);
      TimeFrame(other, ownTimes[static_cast<size_t>(i)], pixels, ownTiming[pass]);
    }
  }
  std::printf("\nbench-production: %d frames of each, evenly spaced over its own length, in turns, 1024x768, "
              "SDL video driver %s\n", frames, std::getenv("SDL_VIDEODRIVER"));
  std::printf("%-28s %9s %9s %9s %9s %12s\n", "ms per frame", "median", "p99", "render", "render p99",
              "polygons");
  const std::string label = std::string(own.Name) + ", second pass";
  Report("built-in, second pass", builtInTiming[1], static_cast<size_t>(frames));
  Report(label.c_str(), ownTiming[1], static_cast<size_t>(frames));
  const double ratio = Percentile(ownTiming[1].FrameMs, 0.5) / Percentile(builtInTiming[1].FrameMs, 0.5);
  std::printf("(median and p99 include the 1024x768 read-back; render = Render + glFinish)\n");
  std::printf("\n%s median / built-in median %.2f\n", own.Name.c_str(), ratio);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* productionFile = nullptr;
  if (argc > 2 && std::string(argv[1]) == "--production") {
    productionFile = argv[2];
    argv += 2;
    argc -= 2;
  }
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  char firstUseLine[512];
  if (frames < 1) {
    std::fprintf(stderr, "usage: bench-production [--production FILE] [FRAMES]\n");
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
  if (productionFile) return CompareWith(productionFile, frames);

  const std::vector<int32_t> times = EvenlySpaced(ProductionEnd, frames);

  // The first use of each layer, on a renderer of its own so that the passes below start
  // from nothing drawn.
  {
    Session fresh;
    if (!fresh.Open()) return 1;
    // Printed with the figures, after the start-up lines of the other renderers.
    TimeFirstUse(fresh, firstUseLine, sizeof firstUseLine);
  }

  // The production from data/ here, and the empty stand-in from a temporary folder; each
  // renderer reads its data when it opens.
  Session content;
  if (!content.Open()) return 1;
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-production-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path emptyFolder = pattern;
  Session empty;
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
  std::vector<double> spinMs;
  const double spinRate = SpinRate();
  uint64_t spinIterations = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t time : times) {
      TimeFrame(content, time, pixels, contentTiming[pass]);
      TimeFrame(empty, time, pixels, emptyTiming[pass]);
      if (pass == 0) continue;
      const auto start = Clock::now();
      Spin(spinIterations);
      spinMs.push_back(Ms(start, Clock::now()));
    }
    // The busy loop lasts as long as the median frame; the first pass's median is already
    // the steady one (first uses only lengthen the tail).
    spinIterations = static_cast<uint64_t>(spinRate * Percentile(contentTiming[0].FrameMs, 0.5));
  }
  Breakdown contentSteps;
  Breakdown emptySteps;
  BreakDown(content, times, pixels, contentSteps);
  BreakDown(empty, times, pixels, emptySteps);

  std::printf("\nbench-production: %d frames evenly spaced over 0..%d ms, 1024x768, SDL video driver %s\n", frames,
              ProductionEnd, std::getenv("SDL_VIDEODRIVER"));
  std::printf("%-28s %9s %9s %9s %9s %12s\n", "ms per frame", "median", "p99", "render", "render p99",
              "polygons");
  Report("content, first pass", contentTiming[0], times.size());
  Report("content, second pass", contentTiming[1], times.size());
  Report("empty scenes, first pass", emptyTiming[0], times.size());
  Report("empty scenes, second pass", emptyTiming[1], times.size());
  std::printf("%-28s %9.2f %9.2f\n", "busy loop, second pass", Percentile(spinMs, 0.5), Percentile(spinMs, 0.99));
  std::printf("(median and p99 include the 1024x768 read-back; render = Render + glFinish; the busy loop is\n"
              " one thread's arithmetic as long as the median frame, taking turns with the frames)\n");

  std::printf("\nsteps of a steady frame, each bounded by a glFinish (%d frames again, one by one)\n", frames);
  ReportBreakdown("content", contentSteps);
  ReportBreakdown("empty scenes", emptySteps);
  std::printf("%s\n", firstUseLine);

  // The goals, each a ratio within this run.
  const double steadyMedian = Percentile(contentTiming[1].FrameMs, 0.5);
  const double steadyRatio = Percentile(contentTiming[1].FrameMs, 0.99) / steadyMedian;
  const double machineRatio = Percentile(spinMs, 0.99) / Percentile(spinMs, 0.5);
  const double steadyLimit = std::max(2.0, 1.25 * machineRatio);
  const double firstRatio = Percentile(contentTiming[0].FrameMs, 0.99) / steadyMedian;
  const double floorRatio = steadyMedian / Percentile(emptyTiming[1].FrameMs, 0.5);
  const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
  std::printf("\ngoals (ratios within this run):\n");
  std::printf("  steady p99 / median %.2f, machine's busy loop %.2f: limit %.2f, %s\n", steadyRatio, machineRatio,
              steadyLimit, verdict(steadyRatio <= steadyLimit));
  std::printf("  first-pass p99 / steady median %.2f: limit 3, %s\n", firstRatio, verdict(firstRatio <= 3.0));
  std::printf("  content median / empty-scene median %.2f: limit 1.5, %s\n", floorRatio, verdict(floorRatio <= 1.5));

  // The slowest frames of the steady pass, with the number of layers they composite.
  std::vector<size_t> order(times.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return contentTiming[1].FrameMs[a] > contentTiming[1].FrameMs[b]; });
  std::printf("slowest steady frames:");
  for (size_t i = 0; i < std::min<size_t>(8, order.size()); ++i) {
    const int32_t time = times[order[i]];
    int layers = 0;
    for (const Layer& row : Timeline) layers += (row.Start <= time && time < row.End) ? 1 : 0;
    std::printf(" %d ms (%d layers) %.1f;", time, layers, contentTiming[1].FrameMs[order[i]]);
  }
  std::printf("\n");
  return 0;
}
