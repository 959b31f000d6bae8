// Encoder: PATH lookup, ffmpeg's command line and the child process behind a pipe.
#include "tools/demo-capture/Encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

std::string FindInPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string folders = path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry means the working folder, as for the shell.
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + program;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

int CaptureEncoderThreads() {
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  return processors > 2 ? static_cast<int>(processors - 1) : 1;
}

std::vector<std::string> EncoderArguments(const EncoderSettings& settings) {
  char size[32];
  std::snprintf(size, sizeof size, "%dx%d", settings.Width, settings.Height);
  char trim[96];
  // atrim counts from the first decoded sample, so the cut is exact to the sample; seeking
  // the input (-ss) would land on an estimated MP3 frame. Decoding the lead-in costs little.
  std::snprintf(trim, sizeof trim, "atrim=start=%.6f:end=%.6f,asetpts=PTS-STARTPTS", settings.MusicStart,
                settings.MusicStart + settings.Duration);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.6f", settings.Duration);
  // A production without music gets a silent track, so every capture has the same streams.
  const std::vector<std::string> music =
      settings.MusicPath.empty() ? std::vector<std::string>{"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo"}
                                 : std::vector<std::string>{"-i", settings.MusicPath};
  std::vector<std::string> arguments = {
      "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
      // The frames: raw, 4 bytes a pixel in the order PixelReader delivers; the fourth byte
      // (GL's alpha) is not part of the picture.
      "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", size, "-framerate", std::to_string(settings.Fps), "-i", "pipe:0",
  };
  arguments.insert(arguments.end(), music.begin(), music.end());
  const std::vector<std::string> output = {
      "-map", "0:v:0", "-map", "1:a:0",
      // Players take pictures of this height for BT.709; convert and tag with it so the
      // colours come back as rendered.
      "-vf", "scale=out_color_matrix=bt709:out_range=tv",
      "-c:v", "libx264", "-preset", settings.Preset, "-threads", std::to_string(settings.Threads),
      "-crf", "18", "-pix_fmt", "yuv420p",
      "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
      "-af", trim, "-c:a", "aac", "-b:a", "192k",
      "-t", duration, "-movflags", "+faststart", "-f", "mp4", settings.OutPath,
  };
  arguments.insert(arguments.end(), output.begin(), output.end());
  return arguments;
}

EncoderProcess::~EncoderProcess() {
  Abort();
  if (ErrorOutput != nullptr) std::fclose(ErrorOutput);
}

bool EncoderProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                           std::string& error) {
  ErrorOutput = std::tmpfile();
  if (ErrorOutput == nullptr) {
    error = std::string("cannot make a temporary file for ffmpeg's messages: ") + std::strerror(errno);
    return false;
  }
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, fileno(ErrorOutput), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The capture ignores SIGPIPE (a dead encoder shows as a failed write) and catches
  // SIGINT/SIGTERM; the child starts with the default actions and no blocked signals.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int result = posix_spawn(&Child, program.c_str(), &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[0]);
  if (result != 0) {
    close(pipeEnds[1]);
    Child = -1;
    error = "cannot start " + program + ": " + std::strerror(result);
    return false;
  }
  Input = pipeEnds[1];
  return true;
}

void EncoderProcess::CloseInput() {
  if (Input >= 0) close(Input);
  Input = -1;
}

bool EncoderProcess::Finish(std::string& error) {
  CloseInput();
  if (Child < 0) {
    error = "ffmpeg was not started";
    return false;
  }
  int status = 0;
  while (waitpid(Child, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("lost track of ffmpeg: ") + std::strerror(errno);
      Child = -1;
      return false;
    }
  }
  Child = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFEXITED(status)) {
    error = "ffmpeg failed with exit status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    error = "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  } else {
    error = "ffmpeg stopped abnormally";
  }
  const std::string tail = ErrorTail();
  error += tail.empty() ? " and printed nothing" : "; its last messages:\n" + tail;
  return false;
}

void EncoderProcess::Abort() {
  CloseInput();
  if (Child < 0) return;
  kill(Child, SIGTERM);
  int status = 0;
  while (waitpid(Child, &status, 0) < 0 && errno == EINTR) {
  }
  Child = -1;
}

std::string EncoderProcess::ErrorTail() const {
  constexpr long TailBytes = 2048;
  if (ErrorOutput == nullptr) return {};
  std::fflush(ErrorOutput);
  const int fd = fileno(ErrorOutput);
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size <= 0) return {};
  const off_t start = size > TailBytes ? size - TailBytes : 0;
  std::string tail(static_cast<size_t>(size - start), '\0');
  const ssize_t got = pread(fd, tail.data(), tail.size(), start);
  tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
  // Start at a line boundary when the tail was cut, and end without the last line break.
  if (start > 0) {
    const size_t lineStart = tail.find('\n');
    if (lineStart != std::string::npos) tail.erase(0, lineStart + 1);
  }
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  return tail;
}
