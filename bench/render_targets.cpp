// Benchmarks of the render-target passes: switching between a target's
// context and the window's, and the full off-screen cycle of a frame with the
// production's four 1024 x 512 targets (activate, clear, copy into the
// texture, back to the window, draw each texture). Runs headless on the
// offscreen driver when there is no display.
//   build/bench-render-targets
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "platform/SdlPlatform.h"

namespace {

constexpr int TargetCount = 4;
constexpr int TargetWidth = 1024;
constexpr int TargetHeight = 512;
constexpr float NearestFilter = 9728.0f;

// One window with four targets, made once for every benchmark.
struct Stage {
  Stage() : Platform(SdlPlatform::MessageBoxes::StandardError), Window(Platform) {
    Ready = Window.Create("NOCTURNE", 1024, 768, 0, false) && Window.MakeCurrent();
    for (int i = 0; Ready && i < TargetCount; ++i) {
      auto target = std::make_unique<RenderTarget>();
      target->SetWidth(TargetWidth);
      target->SetHeight(TargetHeight);
      Window.MakeCurrent();
      Ready = target->Create(Window, NearestFilter);
      Targets.push_back(std::move(target));
    }
  }
  ~Stage() {
    Targets.clear();  // while the window still exists
    Window.Close();
  }
  SdlPlatform Platform;
  GLWindow Window;
  std::vector<std::unique_ptr<RenderTarget>> Targets;
  bool Ready = false;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

void ContextSwitch(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.Ready) {
    state.SkipWithError("no window or render target");
    return;
  }
  for (auto _ : state) {
    stage.Targets[0]->Activate();
    stage.Window.MakeCurrent();
  }
  glFinish();
}
BENCHMARK(ContextSwitch)->UseRealTime();

// The off-screen part of a frame: every target cleared and copied, then each
// texture drawn as a screen quad in the window's context.
void FramePasses(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.Ready) {
    state.SkipWithError("no window or render target");
    return;
  }
  for (auto _ : state) {
    for (auto& target : stage.Targets) {
      target->Activate();
      glViewport(0, 0, TargetWidth, TargetHeight);
      glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      target->CopyToTexture();
    }
    stage.Window.MakeCurrent();
    glViewport(0, 0, stage.Window.Width(), stage.Window.Height());
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto& target : stage.Targets) {
      target->BindTexture();
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0); glVertex2f(-1, -1);
      glTexCoord2f(1, 0); glVertex2f(1, -1);
      glTexCoord2f(1, 1); glVertex2f(1, 1);
      glTexCoord2f(0, 1); glVertex2f(-1, 1);
      glEnd();
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glFinish();
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}
// llvmpipe draws on its own threads: wall time is the figure that counts.
BENCHMARK(FramePasses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (SdlPlatform::UseOffscreenDriverWithoutDisplay()) std::fprintf(stderr, "no display: offscreen driver\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
