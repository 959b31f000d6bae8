// demo-capture end to end: a short capture across a cut has the frames and length asked
// for, shows the pixels demo-frame renders for the same times and carries the music from
// the same moment; every failure (no ffmpeg, no content, an unwritable output, ffmpeg dying
// mid-way, SIGTERM) exits 1 with its cause named and leaves no file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "timeline/ProductionTable.h"
#include "production/ProductionFixtures.h"
#include "sound/Mp3Decoder.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#if !defined(DEMO_CAPTURE_PATH) || !defined(DEMO_FRAME_PATH) || !defined(CONTENT_FOLDER)
#error "DEMO_CAPTURE_PATH, DEMO_FRAME_PATH and CONTENT_FOLDER must be defined"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct RunResult {
  int Status = -1;  // exit status, -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

// Runs `command` through the shell in `folder`, standard output and error kept apart.
RunResult RunIn(const fs::path& folder, const std::string& command) {
  fixtures::TempFolder logs;
  const std::string line = "cd " + Quoted(folder) + " && " + command + " > " + Quoted(logs.Path / "out") + " 2> " +
                           Quoted(logs.Path / "err");
  const int raw = std::system(line.c_str());
  RunResult result;
  result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.Out = ReadFile(logs.Path / "out");
  result.Err = ReadFile(logs.Path / "err");
  return result;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// A data/ folder of plain stand-in scenes and a few seconds of tone as the music.
void WriteStandInContent(const fixtures::TempFolder& folder) {
  fixtures::WriteProductionData(folder);
  const std::string tone = "ffmpeg -v error -nostdin -f lavfi -i sine=frequency=440:duration=4 -c:a libmp3lame " +
                           Quoted(folder.Path / "data" / "nocturne.mp3");
  ASSERT_EQ(std::system(tone.c_str()), 0);
}

// ---------------------------------------------------------------------------------------
// Failures named before any frame is rendered: each row's command exits 1, its message names the cause,
// and the output folder stays empty.

struct RefusalRow {
  const char* Name;
  const char* Data;      // "none": no data/ folder; "empty": data/ without files; "music": a music file only
  const char* Path;      // PATH for the program
  std::string Out;       // --out, "@" standing for the test's output folder
  const char* Message;
};

TEST(CaptureRefusals, NameTheCauseAndLeaveNoFile) {
  const char* systemPath = "/usr/local/bin:/usr/bin:/bin";
  const RefusalRow rows[] = {
      {"ffmpeg missing", "music", "/nonexistent-nocturne-bin", "@/video.mp4", "ffmpeg was not found in PATH"},
      {"ffmpeg missing, how to install", "music", "/nonexistent-nocturne-bin", "@/video.mp4", "apt-get install ffmpeg"},
      {"no data folder", "none", systemPath, "@/video.mp4", "there is no data/ folder in the working folder"},
      {"no music", "empty", systemPath, "@/video.mp4", "cannot read the music \"data/nocturne.mp3\""},
      {"output folder missing", "music", systemPath, "/nonexistent-nocturne/video.mp4",
       "cannot write into the folder \"/nonexistent-nocturne\""},
      {"output folder not writable", "music", systemPath, "/proc/video.mp4", "cannot write into the folder \"/proc\""},
      {"output is a folder", "music", systemPath, "@", "is a folder"},
      // After the window opens: no scene file loads, so the video would be black.
      {"no scene loads", "music", systemPath, "@/video.mp4", "could be loaded"},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.Name);
    fixtures::TempFolder work;
    fixtures::TempFolder out;
    const std::string data = row.Data;
    if (data != "none") fs::create_directories(work.Path / "data");
    if (data == "music") std::ofstream(work.Path / "data" / "nocturne.mp3") << "not read before the checks";
    std::string target = row.Out;
    if (target[0] == '@') target = out.Path.string() + target.substr(1);

    const RunResult run = RunIn(work.Path, std::string("env PATH=") + row.Path + " " DEMO_CAPTURE_PATH " --out " +
                                               Quoted(target) + " --from 0 --to 1000 --fps 10");
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_TRUE(FilesIn(out.Path).empty());
    if (data == "none") {
      EXPECT_NE(run.Err.find(work.Path.string()), std::string::npos) << run.Err;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Failures once the frames flow, on stand-in content.

TEST(CaptureFailures, EncoderDyingMidwayIsReportedWithItsStatusAndMessages) {
  fixtures::TempFolder work;
  WriteStandInContent(work);
  fixtures::TempFolder bin;
  // Takes three frames, complains and fails, as ffmpeg does when the disk fills up.
  std::ofstream(bin.Path / "ffmpeg") << "#!/bin/sh\n"
                                        "/usr/bin/head -c 9437184 > /dev/null\n"
                                        "echo 'fake encoder: No space left on device' >&2\n"
                                        "exit 3\n";
  fs::permissions(bin.Path / "ffmpeg", fs::perms::owner_all);
  fixtures::TempFolder out;

  const RunResult run = RunIn(work.Path, "env PATH=" + bin.Path.string() + ":/usr/bin:/bin " DEMO_CAPTURE_PATH
                                         " --out " + Quoted(out.Path / "video.mp4") + " --from 0 --to 5000 --fps 10");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("ffmpeg failed with exit status 3"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("fake encoder: No space left on device"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.find("wrote"), std::string::npos) << run.Out;
  EXPECT_TRUE(FilesIn(out.Path).empty());
}

TEST(CaptureFailures, TerminationRemovesThePartialFile) {
  fixtures::TempFolder work;
  WriteStandInContent(work);
  fixtures::TempFolder out;
  const fs::path errors = out.Path.parent_path() / (out.Path.filename().string() + ".err");

  // The whole production: far longer than the test waits.
  const std::string command = "cd " + Quoted(work.Path) + " && exec " DEMO_CAPTURE_PATH " --out " +
                              Quoted(out.Path / "video.mp4") + " > /dev/null 2> " + Quoted(errors);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait for frames to flow into the encoder, so that the partial file is being written.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool flowing = false;
  while (!flowing && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    flowing = ReadFile(errors).find("demo-capture: frame ") != std::string::npos;
  }
  EXPECT_TRUE(flowing) << ReadFile(errors);
  EXPECT_EQ(FilesIn(out.Path).size(), 1u);  // the partial file under its temporary name
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string messages = ReadFile(errors);
  fs::remove(errors);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(messages.find("interrupted; no file written"), std::string::npos) << messages;
  EXPECT_TRUE(FilesIn(out.Path).empty());
}

// ---------------------------------------------------------------------------------------
// A capture of the real content, checked against demo-frame and the music. Compiled only
// where the build generates the content (not in the sanitizer build).
#ifdef NOCTURNE_WITH_CONTENT

bool ContentBuilt() {
  const fs::path root = CONTENT_FOLDER;
  if (!fs::exists(root / "data" / "nocturne.mp3")) return false;
  for (const SceneRow& row : SceneRegistry) {
    if (!fs::exists(root / row.File)) return false;
  }
  return true;
}

class ProductionCapture : public testing::Test {
 protected:
  static constexpr int32_t From = 29000;  // across the cut at 30000 ms
  static constexpr int32_t To = 31000;
  static constexpr int Fps = 30;

  static void SetUpTestSuite() {
    Folder = new fixtures::TempFolder;
    Capture = new RunResult(RunIn(CONTENT_FOLDER, DEMO_CAPTURE_PATH " --out " + Quoted(Folder->Path / "cut.mp4") +
                                                      " --from " + std::to_string(From) + " --to " +
                                                      std::to_string(To) + " --fps " + std::to_string(Fps)));
  }
  static void TearDownTestSuite() {
    delete Capture;
    Capture = nullptr;
    delete Folder;
    Folder = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(ContentBuilt()) << "no content in " CONTENT_FOLDER "/data";
    ASSERT_EQ(Capture->Status, 0) << Capture->Err;
  }
  static fs::path Video() { return Folder->Path / "cut.mp4"; }

  static fixtures::TempFolder* Folder;
  static RunResult* Capture;
};

fixtures::TempFolder* ProductionCapture::Folder = nullptr;
RunResult* ProductionCapture::Capture = nullptr;

TEST_F(ProductionCapture, HasTheFramesAndLengthAsked) {
  const RunResult probe =
      RunIn(Folder->Path, "ffprobe -v error -count_frames -show_entries "
                          "stream=codec_type,codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames,duration "
                          "-of default=noprint_wrappers=1 cut.mp4");
  ASSERT_EQ(probe.Status, 0) << probe.Err;
  for (const char* field : {"codec_name=h264", "width=1024", "height=768", "pix_fmt=yuv420p", "r_frame_rate=30/1",
                            "nb_read_frames=60", "codec_name=aac"}) {
    EXPECT_NE(probe.Out.find(std::string(field) + "\n"), std::string::npos) << field << "\n" << probe.Out;
  }
  // Both streams last the two seconds (the audio to within one AAC frame).
  std::istringstream lines(probe.Out);
  std::string line;
  int durations = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("duration=", 0) != 0) continue;
    ++durations;
    EXPECT_NEAR(std::stod(line.substr(9)), 2.0, 0.025) << line;
  }
  EXPECT_EQ(durations, 2);
  EXPECT_TRUE(FilesIn(Folder->Path) == std::vector<std::string>{"cut.mp4"});  // no partial file left
  EXPECT_NE(Capture->Err.find("frame 60 of 60"), std::string::npos) << Capture->Err;
}

TEST_F(ProductionCapture, FramesMatchDemoFrame) {
  const RunResult decode =
      RunIn(Folder->Path, "ffmpeg -v error -nostdin -i cut.mp4 -f rawvideo -pix_fmt rgb24 -y frames.rgb");
  ASSERT_EQ(decode.Status, 0) << decode.Err;
  const std::string frames = ReadFile(Folder->Path / "frames.rgb");
  const size_t frameBytes = static_cast<size_t>(Width) * Height * 3;
  ASSERT_EQ(frames.size(), 60 * frameBytes);

  // Frames before the cut, at it (both layers fading), and well into the new shot.
  const int indices[] = {0, 29, 30, 45, 59};
  std::string times;
  for (int k : indices) times += " " + std::to_string(From + k * 1000 / Fps);
  const RunResult dump = RunIn(CONTENT_FOLDER, DEMO_FRAME_PATH + times + " --out " + Quoted(Folder->Path / "png"));
  ASSERT_EQ(dump.Status, 0) << dump.Err;

  std::vector<std::vector<uint8_t>> expected;
  for (int k : indices) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", From + k * 1000 / Fps);
    int w = 0, h = 0, channels = 0;
    stbi_uc* picture = stbi_load((Folder->Path / "png" / name).c_str(), &w, &h, &channels, 3);
    ASSERT_NE(picture, nullptr) << name;
    ASSERT_EQ(w, Width);
    ASSERT_EQ(h, Height);
    expected.emplace_back(picture, picture + frameBytes);
    stbi_image_free(picture);
  }
  auto meanDifference = [&](int k, const std::vector<uint8_t>& reference) {
    const auto* decoded = reinterpret_cast<const uint8_t*>(frames.data()) + k * frameBytes;
    long long sum = 0;
    for (size_t i = 0; i < frameBytes; ++i) sum += std::abs(int(decoded[i]) - int(reference[i]));
    return static_cast<double>(sum) / frameBytes;
  };
  // H.264 at this quality with 4:2:0 chroma stays within a few levels on average (measured
  // below 2 on the busiest frame here).
  constexpr double Tolerance = 3.0;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(indices[i]));
    EXPECT_LT(meanDifference(indices[i], expected[i]), Tolerance);
  }
  // The comparison tells the shots apart (the first frame is far from the last), and the two
  // frames either side of the cut, 33 ms apart, each resemble their own time best: no frame
  // is shifted by one.
  EXPECT_GT(meanDifference(0, expected.back()), 2 * Tolerance);
  EXPECT_LT(meanDifference(29, expected[1]), meanDifference(29, expected[2]));
  EXPECT_LT(meanDifference(30, expected[2]), meanDifference(30, expected[1]));
}

TEST_F(ProductionCapture, AudioStartsAtTheSameMomentOfTheMusic) {
  const RunResult decode = RunIn(
      Folder->Path, "ffmpeg -v error -nostdin -i cut.mp4 -map 0:a -f s16le -ac 2 -ar 44100 -y audio.raw");
  ASSERT_EQ(decode.Status, 0) << decode.Err;
  const std::string captured = ReadFile(Folder->Path / "audio.raw");
  constexpr int Rate = sound::Mp3Decoder::FrameRate;
  const size_t capturedFrames = captured.size() / 4;
  ASSERT_GT(capturedFrames, static_cast<size_t>(Rate));

  // The music as the demo decodes it, from 200 ms before the capture's start.
  constexpr int Margin = Rate / 5;
  sound::Mp3Decoder music;
  std::string error;
  ASSERT_EQ(music.OpenFile(std::string(CONTENT_FOLDER) + "/data/nocturne.mp3", &error), sound::Result::Ok) << error;
  const int64_t musicStart = static_cast<int64_t>(From) * Rate / 1000 - Margin;
  ASSERT_TRUE(music.Seek(musicStart));
  std::vector<int16_t> reference(static_cast<size_t>(2 * Rate + 2 * Margin) * 2);
  ASSERT_EQ(music.Read(reference.data(), reference.size() / 2, false), reference.size() / 2);

  auto mono = [](const int16_t* stereo, size_t frame) { return (stereo[2 * frame] + stereo[2 * frame + 1]) * 0.5; };
  const auto* capturedSamples = reinterpret_cast<const int16_t*>(captured.data());
  // Half a second from a quarter second in, slid over the reference by up to 200 ms each way.
  const size_t windowStart = Rate / 4, windowLength = Rate / 2;
  double best = -2.0;
  int bestLag = 0;
  double capturedEnergy = 0.0;
  for (size_t n = windowStart; n < windowStart + windowLength; ++n) capturedEnergy += std::pow(mono(capturedSamples, n), 2);
  ASSERT_GT(capturedEnergy, 0.0) << "the capture is silent";
  for (int lag = -Margin; lag <= Margin; ++lag) {
    double product = 0.0, referenceEnergy = 0.0;
    for (size_t n = windowStart; n < windowStart + windowLength; ++n) {
      const double r = mono(reference.data(), n + Margin + lag);
      product += mono(capturedSamples, n) * r;
      referenceEnergy += r * r;
    }
    const double score = referenceEnergy > 0.0 ? product / std::sqrt(capturedEnergy * referenceEnergy) : 0.0;
    if (score > best) {
      best = score;
      bestLag = lag;
    }
  }
  // The capture's first sample is the music at the capture's first timeline time (not 50 ms
  // earlier, as the demo's display lead would have it), to within a millisecond.
  EXPECT_GT(best, 0.9);
  EXPECT_LE(std::abs(bestLag), Rate / 1000) << "the audio is " << bestLag * 1000.0 / Rate << " ms off";
}

#endif  // NOCTURNE_WITH_CONTENT

}  // namespace
