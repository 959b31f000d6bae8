// bench-capture: frames per second of a capture beside those of rendering alone, over the
// same stretch of timeline. A timing program that prints its figures; run it from the
// folder that holds data/ (the build root):
//   ./bench-capture [FROM_MS] [SECONDS] [FPS]      (default 30000 10 60: 600 frames)
// Passes, each over the same frames after one warm-up pass (the GL driver compiles its
// programs on first use): rendering alone (Render + glFinish); rendering with a synchronous
// read-back; the capture as demo-capture runs it (read-back one frame late through pixel
// buffer objects, a ring of frames fed to ffmpeg by a writer thread), once for each of a few
// x264 presets, thread counts and ring depths, with the size of the file each makes; and the
// same capture done serially (read-back, then a blocking write to ffmpeg, on one thread).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/Session.h"
#include "platform/SdlPlatform.h"
#include "tools/demo-capture/CaptureLoop.h"
#include "tools/demo-capture/CaptureRange.h"
#include "tools/demo-capture/Encoder.h"
#include "tools/demo-capture/FrameQueue.h"
#include "render/PixelReader.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t NeverStop = 0;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Row(const char* label, int64_t frames, double seconds) {
  std::printf("%-62s %9.2f %10.2f\n", label, frames / seconds, 1000.0 * seconds / frames);
  std::fflush(stdout);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool StartEncoder(EncoderProcess& encoder, const std::string& ffmpeg, const Session& renderer,
                  const CaptureRange& range, const std::string& out, const char* preset, int threads) {
  EncoderSettings settings;
  settings.Width = renderer.Width();
  settings.Height = renderer.Height();
  settings.Fps = range.Fps;
  settings.MusicPath = "data/nocturne.mp3";
  settings.MusicStart = range.MusicStartSeconds();
  settings.Duration = range.DurationSeconds();
  settings.OutPath = out;
  settings.Preset = preset;
  settings.Threads = threads;
  std::string error;
  if (!encoder.Start(ffmpeg, EncoderArguments(settings), error)) {
    std::fprintf(stderr, "bench-capture: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CaptureRange range;
  range.From = argc > 1 ? std::atoi(argv[1]) : 30000;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  range.Fps = argc > 3 ? std::atoi(argv[3]) : 60;
  range.To = range.From + seconds * 1000;
  if (range.From < 0 || seconds <= 0 || range.Fps <= 0 || range.Fps > CaptureRange::MaxFps) {
    std::fprintf(stderr, "usage: bench-capture [FROM_MS] [SECONDS] [FPS]\n");
    return 1;
  }
  const std::string ffmpeg = FindInPath("ffmpeg");
  if (ffmpeg.empty()) {
    std::fprintf(stderr, "bench-capture: ffmpeg was not found in PATH (apt-get install ffmpeg)\n");
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string out = "/tmp/bench-capture-" + std::to_string(getpid()) + ".mp4";

  SdlPlatform::UseOffscreenDriverWithoutDisplay();
  Session renderer;
  std::fflush(stdout);
  if (!renderer.Open()) {
    std::fprintf(stderr, "bench-capture: the window could not be opened\n");
    return 1;
  }
  const int64_t frames = range.FrameCount();
  const size_t frameBytes = static_cast<size_t>(renderer.Width()) * renderer.Height() * 4;
  std::vector<uint8_t> pixels(frameBytes);

  for (int64_t k = 0; k < frames; ++k) renderer.Render(range.FrameTime(k));  // warm-up
  renderer.Finish();

  const char* driver = std::getenv("SDL_VIDEODRIVER");
  std::printf("\nbench-capture: timeline %d..%d ms at %d fps (%lld frames), %dx%d, SDL video driver %s\n",
              static_cast<int>(range.From), static_cast<int>(range.To), range.Fps, static_cast<long long>(frames),
              renderer.Width(), renderer.Height(), driver ? driver : "(default)");
  std::printf("%-62s %9s %10s\n", "pass", "frames/s", "ms/frame");

  auto start = Clock::now();
  for (int64_t k = 0; k < frames; ++k) {
    renderer.Render(range.FrameTime(k));
    renderer.Finish();
  }
  const double renderSeconds = Seconds(start);
  Row("render only (Render + glFinish)", frames, renderSeconds);

  start = Clock::now();
  for (int64_t k = 0; k < frames; ++k) renderer.RenderFrame(range.FrameTime(k), pixels.data());
  Row("render + read-back (Session::RenderFrame)", frames, Seconds(start));

  {
    // Read-back as demo-capture does it, into a ring that nobody drains to an encoder.
    PixelReader reader(renderer.Width(), renderer.Height());
    reader.Open();
    start = Clock::now();
    for (int64_t k = 0; k < frames; ++k) {
      renderer.Render(range.FrameTime(k));
      reader.Request();
      if (k > 0) reader.Collect(pixels.data());
    }
    reader.Collect(pixels.data());
    Row(reader.Overlapped() ? "render + read-back one frame late (PBO), no encoder"
                            : "render + read-back one frame late, no encoder",
        frames, Seconds(start));
  }

  // The capture as demo-capture runs it, once for each x264 preset, thread count and ring
  // depth worth weighing; the first is demo-capture's own choice (the encoder's defaults).
  struct Variant {
    const char* Preset;
    int Slots;
    int Threads;  // 0: x264's own choice
  };
  const EncoderSettings chosen;
  const char* preset = chosen.Preset.c_str();
  const Variant variants[] = {{preset, 4, chosen.Threads},      {"superfast", 4, chosen.Threads},
                              {"ultrafast", 4, chosen.Threads}, {preset, 2, chosen.Threads},
                              {preset, 8, chosen.Threads},      {preset, 4, 0}};
  std::vector<double> captureSeconds;
  for (const Variant& variant : variants) {
    EncoderProcess encoder;
    if (!StartEncoder(encoder, ffmpeg, renderer, range, out, variant.Preset, variant.Threads)) return 1;
    FrameQueue queue(frameBytes, variant.Slots);
    PixelReader reader(renderer.Width(), renderer.Height());
    reader.Open();
    queue.Start(encoder.InputFd());
    start = Clock::now();
    const CaptureEnd end = CaptureFrames(renderer, range, reader, queue, NeverStop, nullptr);
    const bool drained = queue.Drain();
    std::string error;
    const bool finished = encoder.Finish(error);
    captureSeconds.push_back(Seconds(start));
    if (end != CaptureEnd::Done || !drained || !finished) {
      std::fprintf(stderr, "bench-capture: the capture failed: %s\n", error.c_str());
      unlink(out.c_str());
      return 1;
    }
    struct stat info {};
    stat(out.c_str(), &info);
    char label[96];
    std::snprintf(label, sizeof label, "capture, -preset %s, -threads %d, %d queued (%.1f MB)", variant.Preset,
                  variant.Threads, variant.Slots, info.st_size / 1e6);
    Row(label, frames, captureSeconds.back());
  }
  {
    EncoderProcess encoder;
    if (!StartEncoder(encoder, ffmpeg, renderer, range, out, preset, chosen.Threads)) return 1;
    start = Clock::now();
    bool written = true;
    // RenderFrame gives red first where the encoder expects blue first: the colours come out
    // swapped, which costs the encoder nothing more or less.
    for (int64_t k = 0; k < frames && written; ++k) {
      renderer.RenderFrame(range.FrameTime(k), pixels.data());
      written = WriteAll(encoder.InputFd(), pixels.data(), frameBytes);
    }
    std::string error;
    const bool finished = encoder.Finish(error);
    if (!written || !finished) {
      std::fprintf(stderr, "bench-capture: the serial capture failed: %s\n", error.c_str());
      unlink(out.c_str());
      return 1;
    }
    Row("capture done serially (one thread, blocking writes)", frames, Seconds(start));
  }
  unlink(out.c_str());
  std::printf("%d cores; frames a second of each capture against rendering alone:\n",
              static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  for (size_t i = 0; i < captureSeconds.size(); ++i) {
    const double ratio = renderSeconds / captureSeconds[i];
    std::printf("  -preset %-9s -threads %d, %d queued: %.2f x%s\n", variants[i].Preset, variants[i].Threads,
                variants[i].Slots, ratio, ratio >= 0.8 ? "" : " (goal 0.8 not met)");
  }
  return 0;
}
