// Encoder: the ffmpeg child process that turns raw frames on its standard input and a stretch
// of the music file into an H.264/AAC MP4. Owns the child, the write end of its input pipe
// and the file that collects its error output. Used by demo-capture and bench-capture.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// The full path of `program` found in the folders of PATH (executable files only); empty
// when no folder holds it.
std::string FindInPath(const char* program);

// x264's threads for a capture: one fewer than the processors, and at least one. The renderer
// keeps every processor busy; on two of them x264's own choice (more threads than processors)
// made captures 7 % slower than one thread.
int CaptureEncoderThreads();

struct EncoderSettings {
  int Width = 0;  // of the raw frames, 4 bytes a pixel (blue, green, red, unused), top row first
  int Height = 0;
  int Fps = 0;
  std::string MusicPath;     // the audio source, cut to [MusicStart, MusicStart + Duration)
  double MusicStart = 0.0;   // seconds into the music
  double Duration = 0.0;     // seconds, the video's own length
  std::string OutPath;       // written as MP4 whatever its extension
  // x264's speed against file size at the same quality (-crf 18). Encoding shares the cores
  // with the renderer, so a faster preset gives the capture more frames a second.
  std::string Preset = "veryfast";
  int Threads = CaptureEncoderThreads();  // 0 lets x264 choose
};

// ffmpeg's arguments (without the program name) for these settings.
std::vector<std::string> EncoderArguments(const EncoderSettings& settings);

class EncoderProcess {
 public:
  EncoderProcess() = default;
  ~EncoderProcess();  // a child still running is terminated and reaped
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  // Starts `program` with `arguments` in its own process group (a Ctrl-C at the terminal
  // reaches the capture, which then ends the encoder itself). False with the cause in `error`.
  bool Start(const std::string& program, const std::vector<std::string>& arguments, std::string& error);
  // The write end of the child's standard input; -1 before Start and after Finish or Abort.
  int InputFd() const { return Input; }
  // Closes the input (end of the frames) and waits for the child. True when it exited with
  // status 0; otherwise `error` gives its exit status or signal and the end of its error output.
  bool Finish(std::string& error);
  // Terminates the child (SIGTERM) and waits for it; for an interrupted or failed capture.
  void Abort();

 private:
  std::string ErrorTail() const;  // the last lines the child wrote to standard error
  void CloseInput();

  pid_t Child = -1;
  int Input = -1;
  FILE* ErrorOutput = nullptr;  // an unnamed temporary file: the child's standard error
};
