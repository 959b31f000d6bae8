// The example production (content/example) as its author and its audience meet it: it
// builds without a warning, its frames are lit and move, its kick track sits on the song's
// kicks, the player shows what demo-frame shows, and in its capture the flashes land on the
// kicks heard in the video's own audio. Built only where the build makes content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "content/Music.h"
#include "driver/Session.h"
#include "production/Script.h"
#include "support/FakeMusic.h"
#include "support/ScriptedSdlPlatform.h"
#include "support/TempFolder.h"
#include "timeline/ProductionFile.h"
#include "timeline/ProductionTracks.h"

namespace {

const std::string ExampleFile = NOCTURNE_SOURCE_DIR "/content/example/example.json";
const std::string BuildFolder = NOCTURNE_BUILD_DIR;

// The example as the build made it. Its file names the made files as ../../build/example/;
// a build folder elsewhere is put in their place, so the test reads this build's files.
ProductionDescription Example() {
  std::string text = support::ReadText(ExampleFile);
  const std::string made = "../../build/example/";
  for (size_t at = text.find(made); at != std::string::npos; at = text.find(made, at)) {
    text.replace(at, made.size(), BuildFolder + "/example/");
  }
  ProductionDescription example;
  std::string error;
  EXPECT_TRUE(ReadProductionText(text, ExampleFile, example, error)) << error;
  return example;
}

// The share of an RGBA picture's pixels brighter than 16 of 255.
double LitShare(const std::vector<uint8_t>& rgba) {
  size_t lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) lit += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3 > 16 ? 1 : 0;
  return static_cast<double>(lit) / static_cast<double>(rgba.size() / 4);
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}

// Runs `command`, returning its exit status and what it wrote to standard error.
int RunCommand(const std::string& command, std::string& errors, const support::TempFolder& folder) {
  const std::string errFile = folder.File("stderr.txt");
  const int status = std::system((command + " 2> " + errFile).c_str());
  errors = support::ReadText(errFile);
  return status;
}

// The whole of a binary file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = support::ReadText(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(Example, ImportsAndBuildsWithoutAWarning) {
  support::TempFolder folder;
  std::string errors;
  const std::string import = std::string(VX8_IMPORT_PATH) + " " + BuildFolder + "/example/model/orrery.gltf --out " +
                             folder.File("orrery.vx8");
  ASSERT_EQ(RunCommand(import, errors, folder), 0) << errors;
  EXPECT_EQ(errors.find("warning"), std::string::npos) << errors;
  EXPECT_EQ(ReadBytes(folder.File("orrery.vx8")), ReadBytes(BuildFolder + "/example/orrery.vx8"))
      << "the build imported the same model";

  std::ostringstream console;
  ScriptedSdlPlatform platform;
  testing::internal::CaptureStderr();
  {
    Session session(platform, console);
    ASSERT_TRUE(session.Open(Example()));
    ASSERT_TRUE(session.Playing()->AllScenesLoaded());
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, "");
  EXPECT_EQ(console.str().find("Warning"), std::string::npos) << console.str();
}

// A dozen times across the production, one in each of its stretches and more: every frame
// shows something, no two are alike, and no frame has more layers than render targets.
TEST(Example, FramesAtADozenTimesAreLitAndDiffer) {
  std::ostringstream console;
  ScriptedSdlPlatform platform;
  Session session(platform, console);
  const ProductionDescription example = Example();
  ASSERT_TRUE(session.Open(example));
  std::vector<std::vector<uint8_t>> frames;
  testing::internal::CaptureStdout();  // a frame with more layers than targets says so there
  for (int i = 0; i < 12; ++i) {
    const int32_t time = 2500 + i * (example.End - 5000) / 11;
    std::vector<uint8_t> pixels(static_cast<size_t>(session.Width()) * session.Height() * 4);
    session.RenderFrame(time, pixels.data());
    // The picture is the middle two thirds of the window, between black bands.
    EXPECT_GT(LitShare(pixels), 0.4) << "frame at " << time << " ms is dark";
    for (size_t j = 0; j < frames.size(); ++j) {
      EXPECT_GT(MeanDifference(frames[j], pixels), 3.0) << "frames " << j << " and " << i << " look alike";
    }
    frames.push_back(std::move(pixels));
  }
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("Lack of RenderTargets"), std::string::npos) << printed;
}

// The flash track peaks on exactly the rows where the synthesizer plays a kick, read from
// its own drum patterns through the production's grid and lead.
TEST(Example, TheFlashTrackPeaksOnEveryKickAndNowhereElse) {
  const ProductionDescription example = Example();
  ASSERT_TRUE(example.Tempo.has_value());
  SyncTracks tracks(*example.Tempo);
  std::string error;
  ASSERT_TRUE(LoadProductionTracks(example, tracks, error)) << error;
  const size_t flash = tracks.Find("flash");
  ASSERT_NE(flash, SyncTracks::NoTrack);

  std::vector<double> peaks;
  for (const SyncKey& key : tracks[flash].Keys()) {
    if (key.Value == 1.0f) peaks.push_back(key.Row);
  }
  std::vector<double> kicks;
  for (double seconds : KickTimes(Song::Example)) kicks.push_back(tracks.RowAt(seconds + example.Lead / 1000.0));
  ASSERT_EQ(peaks.size(), kicks.size());
  for (size_t i = 0; i < kicks.size(); ++i) EXPECT_NEAR(peaks[i], kicks[i], 1e-6) << "kick " << i;
}

// demo-frame's picture and the player's at the same time, where no layer keeps a history.
TEST(Example, ThePlayerShowsWhatDemoFrameShows) {
  const ProductionDescription example = Example();
  std::ostringstream console;
  ScriptedSdlPlatform platform;
  Session still(platform, console);
  ASSERT_TRUE(still.Open(example));

  // The player as an author uses it: paused at 36 s, then ten seconds on with Page Down.
  ScriptedSdlPlatform backend;
  std::vector<std::string> musicLog;
  FakeMusic music(musicLog, &backend);
  Session player(backend, console);
  ASSERT_TRUE(player.OpenWindow(example, Session::Show::Hidden));
  player.EnableAuthoring(ExampleFile);  // the player's keys
  ASSERT_TRUE(player.Build());
  player.UseClock(music, Session::Clock::Steered);
  player.Start(36000);
  ASSERT_TRUE(player.Frame());
  backend.QueueKey(KeySpace);
  ASSERT_TRUE(player.Frame());
  for (int32_t time : {36000, 46000}) {
    if (time != 36000) {
      backend.QueueKey(KeyPageDown);
      ASSERT_TRUE(player.Frame());
    }
    ASSERT_TRUE(player.Paused());
    ASSERT_EQ(player.LastFrameTime(), time);
    std::vector<uint8_t> shown(static_cast<size_t>(player.Width()) * player.Height() * 4);
    player.ReadBack(shown.data());
    std::vector<uint8_t> rendered(shown.size());
    still.RenderFrame(time, rendered.data());
    size_t different = 0;
    for (size_t i = 0; i < shown.size(); ++i) different += shown[i] != rendered[i] ? 1 : 0;
    EXPECT_EQ(different, 0u) << "at " << time << " ms";
  }
}

// In a capture across the drop, every frame that flashes (a jump in brightness) starts
// within one frame of a kick heard in the video's audio, and every kick has its flash.
TEST(Example, InItsCaptureTheFlashesFallOnTheKicksHeard) {
  if (BuildFolder != std::string(NOCTURNE_SOURCE_DIR) + "/build") {
    GTEST_SKIP() << "the example's file finds its music and model in the source's build/ folder";
  }
  support::TempFolder folder;
  constexpr int Fps = 60;
  constexpr int From = 29500, To = 33500;
  std::string errors;
  const std::string capture = std::string(DEMO_CAPTURE_PATH) + " --production " + ExampleFile + " --from " +
                              std::to_string(From) + " --to " + std::to_string(To) + " --fps " + std::to_string(Fps) +
                              " --out " + folder.File("cut.mp4");
  ASSERT_EQ(RunCommand(capture, errors, folder), 0) << errors;
  const std::string video = "ffmpeg -v error -nostdin -i " + folder.File("cut.mp4") +
                            " -vf scale=64:48 -f rawvideo -pix_fmt gray -y " + folder.File("frames.gray");
  const std::string audio = "ffmpeg -v error -nostdin -i " + folder.File("cut.mp4") +
                            " -map 0:a -f s16le -ac 1 -ar 44100 -y " + folder.File("audio.raw");
  ASSERT_EQ(RunCommand(video, errors, folder), 0) << errors;
  ASSERT_EQ(RunCommand(audio, errors, folder), 0) << errors;

  // Flashes: a frame at least twice as bright as the one before (a kick's flash lifts the
  // picture by about a stop; the spectrum and the snares move it by a third at most).
  const std::vector<uint8_t> gray = ReadBytes(folder.File("frames.gray"));
  constexpr size_t FrameBytes = 64 * 48;
  std::vector<double> brightness;
  for (size_t at = 0; at + FrameBytes <= gray.size(); at += FrameBytes) {
    double sum = 0.0;
    for (size_t i = 0; i < FrameBytes; ++i) sum += gray[at + i];
    brightness.push_back(sum / FrameBytes);
  }
  ASSERT_EQ(brightness.size(), static_cast<size_t>((To - From) * Fps / 1000));
  std::vector<double> flashes;  // seconds into the video
  for (size_t k = 1; k < brightness.size(); ++k) {
    if (brightness[k] > 2.0 * brightness[k - 1]) flashes.push_back(static_cast<double>(k) / Fps);
  }

  // Kicks heard: the synthesizer says roughly where to listen (within 30 ms of each kick it
  // plays in the span); the audio says when. A kick is heard where the low band's energy
  // over the next 10 ms is four times that of the 30 ms before, and its moment is the first
  // sample there to reach a quarter of the loudest.
  const std::vector<uint8_t> raw = ReadBytes(folder.File("audio.raw"));
  std::vector<float> low(raw.size() / 2);
  float state = 0.0f;
  const float smoothing = 1.0f - std::exp(-2.0f * 3.14159265f * 150.0f / 44100.0f);  // one pole at 150 Hz
  for (size_t i = 0; i < low.size(); ++i) {
    const int16_t sample = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    state += smoothing * (sample / 32768.0f - state);
    low[i] = state * state;
  }
  auto energy = [&](long from, long count) {
    double sum = 0.0;
    for (long i = std::max(0L, from); i < std::min<long>(from + count, static_cast<long>(low.size())); ++i) sum += low[i];
    return sum / count;
  };
  std::vector<double> kicks;
  const double leadSeconds = Example().Lead / 1000.0;
  for (double played : KickTimes(Song::Example)) {
    const double seconds = played + leadSeconds - From / 1000.0;  // into the video
    if (seconds < 0.05 || seconds > (To - From) / 1000.0 - 0.05) continue;
    const long around = static_cast<long>(seconds * 44100.0);
    long heard = -1;
    for (long at = around - 1323; at <= around + 1323 && heard < 0; at += 44) {
      if (energy(at, 441) > 4.0 * energy(at - 1323, 1323)) heard = at;
    }
    ASSERT_GE(heard, 0) << "no kick heard near " << seconds << " s of the video";
    const float loudest = *std::max_element(low.begin() + heard, low.begin() + heard + 882);
    while (low[static_cast<size_t>(heard)] < 0.25f * loudest) ++heard;
    kicks.push_back(heard / 44100.0);
  }
  // The span holds the break's bar without kicks, then the drop's kicks from 30 s on.
  ASSERT_GE(kicks.size(), 8u);

  const double frame = 1.0 / Fps;
  auto nearest = [](const std::vector<double>& times, double t) {
    double best = 1e9;
    for (double u : times) best = std::min(best, std::abs(u - t));
    return best;
  };
  for (double t : flashes) EXPECT_LE(nearest(kicks, t), frame + 0.002) << "a flash at " << t << " s of the video";
  for (double t : kicks) EXPECT_LE(nearest(flashes, t), frame + 0.002) << "a kick at " << t << " s of the video";
}

}  // namespace
