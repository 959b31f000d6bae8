// demo-capture: the production as a video file. Builds the production exactly as the demo
// does (Session: same start-up lines, same pixels as demo-frame), renders every frame
// offscreen at fixed timeline times and streams them, with the matching stretch of the
// music, to ffmpeg, which writes an H.264/AAC MP4. Run it from the folder that holds data/.
//
//   demo-capture --out FILE.mp4 [--fps N] [--from MS] [--to MS]
//
// Frame k shows timeline time FROM + k x 1000 / N ms (rounded down); the video covers
// [FROM, TO) and the audio is the music from FROM ms for as long. Defaults: 60 fps, the
// whole production (0 to 221250 ms). A progress line is redrawn on standard error.
// The file appears under its name only when complete: it is written as
// FILE.mp4.partial-XXXXXX.mp4 beside it and renamed at the end; a failed or interrupted
// (SIGINT, SIGTERM) capture removes it. Exit status 0 on success, 1 on any failure.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver/Session.h"
#include "production/Script.h"
#include "platform/SdlPlatform.h"
#include "tools/common/PartialFile.h"
#include "tools/demo-capture/CaptureLoop.h"
#include "tools/demo-capture/CaptureRange.h"
#include "tools/demo-capture/Encoder.h"
#include "tools/demo-capture/FrameQueue.h"
#include "render/PixelReader.h"
#include "timeline/ProductionFile.h"

namespace {

constexpr const char* DataFolder = "data";
// Enough frames in flight for the encoder to take a burst while the next frames render.
constexpr int QueueSlots = 4;

volatile std::sig_atomic_t Interrupted = 0;

void OnInterrupt(int) { Interrupted = 1; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait on the encoder returns to look at the flag
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A vanished encoder must show as a failed write, not end the capture silently.
  signal(SIGPIPE, SIG_IGN);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "demo-capture: %s\n", message.c_str());
  return 1;
}

// One line on standard error, redrawn at most four times a second and at the last frame.
class ProgressLine {
 public:
  void Show(int64_t done, int64_t total) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (done < total && now - LastShown < milliseconds(250)) return;
    LastShown = now;
    const double seconds = duration<double>(now - Started).count();
    const double fps = seconds > 0.0 ? done / seconds : 0.0;
    const long left = fps > 0.0 ? std::lround((total - done) / fps) : 0;
    std::fprintf(stderr, "\rdemo-capture: frame %lld of %lld (%3d%%), %.1f frames/s, %ld:%02ld left   ",
                 static_cast<long long>(done), static_cast<long long>(total),
                 static_cast<int>(total > 0 ? done * 100 / total : 100), fps, left / 60, left % 60);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point LastShown{};
};

// The scene files that did not load, comma separated; empty when all did.
std::string MissingScenes(const Script& script, size_t& loaded) {
  std::string missing;
  loaded = 0;
  for (const auto& entry : script.SceneEntries()) {
    if (entry->Scene) {
      ++loaded;
    } else {
      missing += (missing.empty() ? "" : ", ") + std::string(entry->FileName);
    }
  }
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "demo-capture: %s\n%s", error.c_str(), CaptureUsage);
    return 1;
  }
  if (options.Help) {
    std::fputs(CaptureUsage, stdout);
    return 0;
  }
  InstallSignalHandlers();
  // A production that cannot be used is refused before any window opens.
  ProductionDescription production = BuiltInProduction();
  if (!options.ProductionFile.empty() && !ReadProductionFile(options.ProductionFile, production, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!FitCaptureRange(options, production.End, error)) {
    std::fprintf(stderr, "demo-capture: %s\n%s", error.c_str(), CaptureUsage);
    return 1;
  }
  const CaptureRange& range = options.Range;
  const std::string musicFile = production.Music;

  // Everything that can be checked is checked before the slow start-up and rendering.
  const std::string ffmpeg = FindInPath("ffmpeg");
  if (ffmpeg.empty()) {
    return Fail("ffmpeg was not found in PATH; it encodes the video. Install it (Debian: apt-get install ffmpeg) "
                "and try again.");
  }
  // The demo plays with whatever content loads, but a capture without its content would
  // be a black, silent video: refuse instead, naming what is missing.
  std::error_code ignored;
  const std::string workingFolder = std::filesystem::current_path(ignored).string();
  if (options.ProductionFile.empty() && !std::filesystem::is_directory(DataFolder, ignored)) {
    return Fail("there is no data/ folder in the working folder \"" + workingFolder +
                "\"; the production's scenes and music are read from it. Run demo-capture from the folder that "
                "holds data/ (the build folder).");
  }
  if (FILE* music = musicFile.empty() ? nullptr : std::fopen(musicFile.c_str(), "rb")) {
    std::fclose(music);
  } else if (!musicFile.empty()) {
    return Fail("cannot read the music \"" + musicFile + "\" in \"" + workingFolder + "\": " + std::strerror(errno));
  }
  PartialFile output;
  if (!output.Create(options.OutPath, "capture.mp4", error)) return Fail(error);

  SdlPlatform::UseOffscreenDriverWithoutDisplay();
  Session renderer;
  if (!renderer.Open(production)) {
    return Fail("the window for offscreen rendering could not be opened (see the lines above); where no display is "
                "reachable, run with SDL_VIDEODRIVER=offscreen");
  }
  if (const Script* script = renderer.Playing()) {
    // A shader that does not compile was named in its own line above.
    if (!script->LooksError().empty()) return Fail("a look of the production could not be built; no file written");
    size_t loaded = 0;
    const std::string missing = MissingScenes(*script, loaded);
    const bool drawsShaders = std::any_of(script->AllLayers().begin(), script->AllLayers().end(),
                                          [](const auto& layer) { return layer->IsShaderLayer(); });
    if (loaded == 0 && !drawsShaders) {
      return Fail("no scene file of the production could be loaded (" + missing +
                  "; see the lines above); the video would be black.");
    }
    if (!missing.empty()) {
      std::fprintf(stderr, "demo-capture: warning: these scene files did not load and their layers stay black, "
                           "as in the demo: %s\n", missing.c_str());
    }
  }
  if (Interrupted) return Fail("interrupted; no file written");
  // The frames are captured in order: feedback and the other histories run as in the player.
  renderer.RenderInOrder(1.0f / static_cast<float>(options.Range.Fps));

  EncoderSettings settings;
  settings.Width = renderer.Width();
  settings.Height = renderer.Height();
  settings.Fps = range.Fps;
  settings.MusicPath = musicFile;
  settings.MusicStart = range.MusicStartSeconds();
  settings.Duration = range.DurationSeconds();
  settings.OutPath = output.Path();
  EncoderProcess encoder;
  if (!encoder.Start(ffmpeg, EncoderArguments(settings), error)) return Fail(error);

  const size_t frameBytes = static_cast<size_t>(settings.Width) * settings.Height * 4;
  FrameQueue queue(frameBytes, QueueSlots);
  PixelReader reader(settings.Width, settings.Height);
  reader.Open();
  queue.Start(encoder.InputFd());
  std::printf("demo-capture: %lld frames at %d fps, timeline %d to %d ms, into %s\n",
              static_cast<long long>(range.FrameCount()), range.Fps, static_cast<int>(range.From),
              static_cast<int>(range.To), options.OutPath.c_str());
  std::fflush(stdout);

  ProgressLine progress;
  const CaptureEnd end = CaptureFrames(renderer, range, reader, queue, Interrupted,
                                       [&progress](int64_t done, int64_t total) { progress.Show(done, total); });
  if (end == CaptureEnd::Interrupted || Interrupted) {
    std::fputc('\n', stderr);
    queue.Stop();
    encoder.Abort();
    return Fail("interrupted; no file written");
  }
  const bool written = queue.Drain();
  const int writeError = queue.WriteError();
  if (!encoder.Finish(error)) {
    if (end != CaptureEnd::Done) std::fputc('\n', stderr);
    return Fail(error + (Interrupted ? "\n(interrupted)" : ""));
  }
  if (!written || end != CaptureEnd::Done) {
    return Fail(std::string("the frames could not be passed to ffmpeg: ") + std::strerror(writeError));
  }
  if (Interrupted) return Fail("interrupted; no file written");
  if (!output.Commit(error)) return Fail(error);
  std::printf("demo-capture: wrote %s (%lld frames, %.3f s)\n", options.OutPath.c_str(),
              static_cast<long long>(range.FrameCount()), range.DurationSeconds());
  return 0;
}
