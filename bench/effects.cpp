// bench-effects: what each built-in effect costs on the machine's GL, at the production's
// target size (1024 x 512) and the window's (1024 x 768, as a post effect), beside a plain
// copy pass of the same size; then a typical shader layer (a raymarched tunnel) at scales 1
// and 0.5, with its output into a render target; then whole chains as the production runs
// them, from an RGBA8 picture back into it, conversion and write-back included. Each figure is the median of timed runs,
// each run ended by glFinish. Runs headless on the offscreen driver when there is no display.
//   build/bench-effects [runs]
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "platform/SdlPlatform.h"
#include "render/EffectChain.h"
#include "render/FloatPicture.h"
#include "render/LookContext.h"
#include "render/PictureEffects.h"
#include "render/ShaderLayer.h"
#include "timeline/EffectTable.h"

namespace {

const char* const TunnelShader = R"(
// A raymarched tunnel of a few dozen steps: the kind of shader a layer is made of.
float Scene(vec3 p) {
  float tunnel = 1.5 - length(p.xy + 0.3 * vec2(sin(p.z * 0.5 + iTime), cos(p.z * 0.3)));
  return min(tunnel, length(mod(p, 2.0) - 1.0) - 0.25);
}
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = (2.0 * fragCoord - iResolution.xy) / iResolution.y;
  vec3 dir = normalize(vec3(uv, 1.5));
  vec3 p = vec3(0.0, 0.0, iTime * 2.0);
  float t = 0.0;
  for (int i = 0; i < 48; ++i) {
    float d = Scene(p + dir * t);
    if (d < 0.001) break;
    t += d;
  }
  vec3 colour = vec3(0.5 + 0.5 * cos(t * 0.4 + vec3(0.0, 2.0, 4.0))) / (1.0 + t * t * 0.02);
  fragColor = vec4(colour, 1.0);
}
)";

// The median ms of each step, timed in rounds that take every step in turn, so that what else
// the shared machine does falls on all of them alike. Each timing ends with glFinish.
std::vector<double> Milliseconds(int runs, const std::vector<std::function<void()>>& steps) {
  for (const auto& step : steps) {
    for (int i = 0; i < 3; ++i) step();  // the driver builds its code on first use
  }
  glFinish();
  std::vector<std::vector<double>> times(steps.size());
  for (int round = 0; round < runs; ++round) {
    for (size_t k = 0; k < steps.size(); ++k) {
      const auto start = std::chrono::steady_clock::now();
      steps[k]();
      glFinish();
      times[k].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::vector<double> medians;
  for (auto& list : times) {
    std::sort(list.begin(), list.end());
    medians.push_back(list[list.size() / 2]);
  }
  return medians;
}

// A picture with detail everywhere, bright spots included, so no effect gets an easy case.
void FillPattern(FloatPicture& picture, int width, int height) {
  picture.Create(width, height);
  std::vector<float> values(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float* v = &values[(static_cast<size_t>(y) * width + x) * 4];
      v[0] = 0.5f + 0.5f * std::sin(x * 0.05f);
      v[1] = 0.5f + 0.5f * std::cos(y * 0.07f);
      v[2] = ((x / 32 + y / 32) % 7 == 0) ? 2.0f : 0.2f;
      v[3] = 1.0f;
    }
  }
  glBindTexture(GL_TEXTURE_2D, picture.Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, values.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  SdlPlatform platform(SdlPlatform::MessageBoxes::StandardError);
  GLWindow window(platform);
  if (!window.Create("NOCTURNE", 1024, 768, 0, false) || !window.MakeCurrent()) {
    std::fprintf(stderr, "bench-effects: no window\n");
    return 1;
  }
  int exitCode = 0;
  {
    LookContext context;
    std::string error;
    if (!context.Create(platform, error)) {
      std::fprintf(stderr, "bench-effects: %s\n", error.c_str());
      window.Close();
      return 1;
    }
    std::printf("bench-effects: median of %d runs, ms (x copy); %s\n", runs,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const int sizes[2][2] = {{1024, 512}, {1024, 768}};
    std::printf("%-12s %18s %18s\n", "effect", "1024 x 512", "1024 x 768");

    double copyMs[2] = {};
    std::vector<std::string> lines(BuiltInEffects().size() + 1);
    for (int s = 0; s < 2; ++s) {
      const int w = sizes[s][0];
      const int h = sizes[s][1];
      FloatPicture input;
      FillPattern(input, w, h);
      FloatPicture output;
      output.Create(w, h);
      std::vector<EffectChain> chains(BuiltInEffects().size());
      ShaderInputs inputs;
      inputs.TimeDelta = 1.0f / 60.0f;
      std::vector<std::function<void()>> steps = {[&] {
        context.Target(output);
        context.Output(context.Channel(input), OutputAlpha::Copy, w, h);
      }};
      for (size_t k = 0; k < BuiltInEffects().size(); ++k) {
        if (!chains[k].Build({DefaultEffect(BuiltInEffects()[k])}, {}, w, h, nullptr, error)) {
          std::fprintf(stderr, "bench-effects: %s: %s\n", BuiltInEffects()[k].Name, error.c_str());
          exitCode = 1;
        }
        steps.push_back([&, k] {
          inputs.TimelineMs += 16.0f;
          chains[k].Run(context, input, inputs);
        });
      }
      context.Begin();
      const std::vector<double> ms = Milliseconds(runs, steps);
      context.End();
      copyMs[s] = ms[0];
      for (size_t k = 0; k < ms.size(); ++k) {
        char cell[64];
        std::snprintf(cell, sizeof cell, "%8.2f (%4.1fx)  ", ms[k], ms[k] / ms[0]);
        lines[k] += cell;
      }
    }
    std::printf("%-12s %s\n", "copy", lines[0].c_str());
    for (size_t k = 0; k < BuiltInEffects().size(); ++k) {
      std::printf("%-12s %s\n", BuiltInEffects()[k].Name, lines[k + 1].c_str());
    }

    RenderTarget target;
    target.SetWidth(1024);
    target.SetHeight(512);
    if (!target.Create(window, 9728.0f)) {
      exitCode = 1;
    } else {
      window.MakeCurrent();
      std::printf("shader layer (raymarched tunnel, 1024 x 512 target, with its output pass):\n");
      ShaderLayer layers[2];
      const float scales[2] = {1.0f, 0.5f};
      ChannelInput channels[ChannelCount] = {context.Black(), context.Black(), context.Black(), context.Black()};
      ShaderInputs inputs;
      std::vector<std::function<void()>> steps;
      for (int i = 0; i < 2; ++i) {
        ShaderLayerSetup setup;
        setup.FileName = "tunnel.frag";
        setup.Source = TunnelShader;
        setup.Scale = scales[i];
        if (!layers[i].Build(context, setup, error)) {
          std::fprintf(stderr, "bench-effects: %s\n", error.c_str());
          exitCode = 1;
        }
        steps.push_back([&, i] {
          inputs.Time += 1.0f / 60.0f;
          layers[i].Draw(context, inputs, channels);
          layers[i].Output(context, target.Texture());
        });
      }
      context.Begin();
      const std::vector<double> ms = Milliseconds(runs, steps);
      context.End();
      for (int i = 0; i < 2; ++i) {
        std::printf("  scale %.2f (%d x %d): %8.2f ms (%4.1fx copy)\n", scales[i], layers[i].Width(),
                    layers[i].Height(), ms[i], ms[i] / copyMs[0]);
      }
    }
    // Whole chains over an RGBA8 picture, as a scene layer's and the window's effects run.
    if (target.Texture() != 0) {
      window.MakeCurrent();
      std::printf("chains from an RGBA8 picture back into it (conversion and write-back included):\n");
      struct ChainCase {
        const char* Name;
        std::vector<const char*> Effects;
        int Kind;  // 0: opaque layer, 1: transparent layer, 2: window
      };
      const std::vector<ChainCase> cases = {
          {"layer, opaque: grade", {"grade"}, 0},
          {"layer, opaque: grade, vignette", {"grade", "vignette"}, 0},
          {"layer, transparent: grade", {"grade"}, 1},
          {"layer, transparent: feedback, bloom", {"feedback", "bloom"}, 1},
          {"window: grade", {"grade"}, 2},
          {"window: grade, vignette, grain", {"grade", "vignette", "grain"}, 2},
          {"window: bloom", {"bloom"}, 2},
      };
      std::vector<std::unique_ptr<PictureEffects>> chains;
      std::vector<std::function<void()>> steps;
      ShaderInputs inputs;
      inputs.TimeDelta = 1.0f / 60.0f;
      for (const ChainCase& c : cases) {
        std::vector<EffectSettings> effects;
        for (const char* name : c.Effects) effects.push_back(DefaultEffect(*FindEffectKind(name)));
        chains.push_back(std::make_unique<PictureEffects>());
        PictureEffects& chain = *chains.back();
        const bool built = c.Kind == 2 ? chain.BuildForWindow(effects, {}, 1024, 768, nullptr, error)
                                       : chain.Build(effects, {}, 1024, 512, c.Kind == 1, nullptr, error);
        if (!built) {
          std::fprintf(stderr, "bench-effects: %s: %s\n", c.Name, error.c_str());
          exitCode = 1;
        }
        const GLuint texture = target.Texture();
        const int kind = c.Kind;
        steps.push_back([&, &chain = chain, texture, kind] {
          if (kind == 2) {
            chain.ApplyToWindow(context, inputs);
          } else {
            chain.ApplyToTexture(context, texture, inputs);
          }
        });
      }
      const std::vector<double> ms = Milliseconds(runs, steps);
      for (size_t k = 0; k < cases.size(); ++k) {
        std::printf("  %-38s %8.2f ms (%4.1fx copy)\n", cases[k].Name, ms[k], ms[k] / copyMs[cases[k].Kind == 2 ? 1 : 0]);
      }
    }
    window.MakeCurrent();
  }
  window.Close();
  return exitCode;
}
