// demo-player: plays a production in a window, with its music, and lets you steer it.
//
//   demo-player [--production FILE] [--from MS] [--loop FROM:TO] [--fullscreen] [--frame-times FILE]
//               [--sync [HOST][:PORT]]
//   demo-player --write-production FILE
//
// Keys: Space pause/resume, Right/Left seek 1 s, Page Down/Page Up seek 10 s, Home start,
// [ and ] set the loop's start and end, Backspace clears the loop, Tab shows the timeline
// strip, Escape quits. With a tempo: Up/Down seek a beat, Shift+Right/Left a bar, Shift
// with [ or ] snaps the mark to the nearest beat. Edited files (the production file, its
// scenes, shaders, pictures, tracks and music) show at once. --sync connects to a running
// sync editor (localhost:1338 by default). Without --production it plays the built-in
// production from data/ in the working folder. With --frame-times, FILE gets one line per
// frame shown when the player ends: the timeline time (ms), the ms since the previous buffer
// swap, the layers drawn and the polygons. Exit status 0 after a run, 1 when the production,
// the window or the frame-times file cannot be used.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "driver/FrameTimes.h"
#include "driver/Session.h"
#include "sync/SyncClient.h"
#include "sound/StreamMusic.h"
#include "timeline/ProductionFile.h"
#include "tools/common/PartialFile.h"

namespace {

constexpr const char* Usage =
    "usage: demo-player [--production FILE] [--from MS] [--loop FROM:TO] [--fullscreen] [--frame-times FILE]\n"
    "                   [--sync [HOST][:PORT]]\n"
    "       demo-player --write-production FILE\n"
    "  --frame-times FILE  at the end, one line per frame shown: timeline ms, ms since the\n"
    "                      previous frame, layers drawn, polygons\n"
    "  --sync [HOST][:PORT]  connects to a running sync editor (localhost:1338 by default)\n";

struct Options {
  std::string ProductionFile;
  std::string WriteFile;
  std::string FrameTimesFile;
  int32_t From = 0;
  int32_t LoopFrom = -1;
  int32_t LoopTo = -1;
  bool FromGiven = false;
  bool Fullscreen = false;
  bool Sync = false;
  SyncSettings Editor;  // where the sync editor listens (localhost:1338 by default)
};

// Strict decimal milliseconds, 0 or more, within the 32-bit timeline range.
bool ParseMs(const char* text, int32_t& ms) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < 0 || value > INT32_MAX) return false;
  ms = static_cast<int32_t>(value);
  return true;
}

bool Fail(const std::string& reason) {
  std::fprintf(stderr, "demo-player: %s\n%s", reason.c_str(), Usage);
  return false;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--production" || argument == "--write-production" || argument == "--from" ||
        argument == "--loop" || argument == "--frame-times") {
      if (!hasValue) return Fail(argument + " needs a value");
      const char* value = argv[++i];
      if (argument == "--production") {
        options.ProductionFile = value;
      } else if (argument == "--write-production") {
        options.WriteFile = value;
      } else if (argument == "--frame-times") {
        options.FrameTimesFile = value;
      } else if (argument == "--from") {
        if (!ParseMs(value, options.From)) return Fail(std::string("\"") + value + "\" is not a time in milliseconds");
        options.FromGiven = true;
      } else {
        const char* colon = std::strchr(value, ':');
        const std::string from = colon ? std::string(value, colon) : std::string();
        if (!colon || !ParseMs(from.c_str(), options.LoopFrom) || !ParseMs(colon + 1, options.LoopTo) ||
            options.LoopTo <= options.LoopFrom) {
          return Fail(std::string("--loop wants FROM:TO in milliseconds with FROM before TO, not \"") + value + "\"");
        }
      }
    } else if (argument == "--fullscreen") {
      options.Fullscreen = true;
    } else if (argument == "--sync") {
      options.Sync = true;
      // The address is optional: a next argument that is not an option is it.
      if (hasValue && std::strncmp(argv[i + 1], "--", 2) != 0) {
        std::string error;
        if (!ParseEditorAddress(argv[++i], options.Editor, error)) return Fail(error);
      }
    } else if (argument == "--help" || argument == "-h") {
      std::fputs(Usage, stdout);
      std::exit(0);
    } else {
      return Fail("unknown option \"" + argument + "\"");
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 1;

  std::string error;
  if (!options.WriteFile.empty()) {
    const ProductionDescription builtIn = BuiltInProduction();
    if (!WriteProductionFile(builtIn, options.WriteFile, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("demo-player: wrote %s (%zu scenes, %zu layers)\n", options.WriteFile.c_str(), builtIn.Scenes.size(),
                builtIn.Layers.size());
    return 0;
  }

  // A production that cannot be used is refused before any window opens.
  ProductionDescription production = BuiltInProduction();
  if (!options.ProductionFile.empty() && !ReadProductionFile(options.ProductionFile, production, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (options.From > production.End) {
    std::fprintf(stderr, "demo-player: --from %d is past the production's end (%d ms)\n", options.From,
                 production.End);
    return 1;
  }
  if (options.LoopTo > production.End) {
    std::fprintf(stderr, "demo-player: --loop %d:%d ends past the production's end (%d ms)\n", options.LoopFrom,
                 options.LoopTo, production.End);
    return 1;
  }
  if (options.LoopFrom >= 0 && !options.FromGiven) options.From = options.LoopFrom;
  if (options.Sync && !production.Tempo) {
    std::fprintf(stderr, "demo-player: --sync needs a production with a \"tempo\": the editor's rows are beats\n");
    return 1;
  }

  // The record is written beside its name and renamed over it at the end: a run cut short
  // leaves no half file, and a folder that cannot take it is refused before the window opens.
  PartialFile frameTimesFile;
  std::unique_ptr<FrameTimes> frameTimes;
  if (!options.FrameTimesFile.empty()) {
    if (!frameTimesFile.Create(options.FrameTimesFile, "frames.txt", error)) {
      std::fprintf(stderr, "demo-player: --frame-times: %s\n", error.c_str());
      return 1;
    }
    frameTimes = std::make_unique<FrameTimes>();
  }

  sound::StreamMusic music;
  Session session;
  if (!session.OpenWindow(production, options.Fullscreen ? Session::Show::Fullscreen : Session::Show::Window)) {
    std::fprintf(stderr, "demo-player: the window could not be opened\n");
    return 1;
  }
  session.EnableAuthoring(options.ProductionFile);
  session.RecordFrameTimes(frameTimes.get());
  session.Build();
  session.UseClock(music, Session::Clock::Steered);
  if (options.Sync) session.EnableSync(options.Editor);
  session.SetLoop(options.LoopFrom, options.LoopTo);
  session.Start(options.From);
  session.Run();
  session.ReleaseScript();
  music.Stop();
  session.CloseWindow();
  if (frameTimes) {
    if (frameTimes->Dropped() > 0) {
      std::fprintf(stderr, "demo-player: --frame-times: only the first %zu frames are kept (%zu more were shown)\n",
                   frameTimes->Count(), frameTimes->Dropped());
    }
    if (!frameTimes->Write(frameTimesFile.Path(), error) || !frameTimesFile.Commit(error)) {
      std::fprintf(stderr, "demo-player: --frame-times: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
