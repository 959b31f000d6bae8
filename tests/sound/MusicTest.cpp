// Tests of StreamMusic, the production's music and clock, as players use it: on SDL's dummy
// audio device (which consumes audio in real time, a little slowly), on its disk device (which
// writes what it is given to a file, so the tests can hear where a seek landed), and silently
// on the wall clock when there is no device or no music. Also the sound libraries' version check.
#include "sound/StreamMusic.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ToneMp3.h"
#include "sound/LibraryVersion.h"

namespace {

using namespace std::chrono_literals;
using sound::LibraryVersion;
using sound::StreamMusic;
using soundtest::Pcm;
using soundtest::TempPath;
using soundtest::WriteRandomFile;
using soundtest::WriteToneMp3;

using Clock = std::chrono::steady_clock;

constexpr int Rate = 44100;
constexpr int64_t BufferFrames = 1024;  // the device buffer StreamMusic asks for
// SDL's dummy device keeps no time of its own: after each 1024-frame callback it sleeps a
// whole 23 ms, then waits for a core. Idle, that makes it take in audio about 1.7% slower than
// real time; on a machine shared with other work its audio thread waits longer (measured from
// 0.87 to 1.005 of real time over 1.5 s with a load of 5 to 8.5 on two cores, and down to 0.77
// over 0.4 s; 23 ms is a little shorter than the buffer's 23.2, hence faster than real time
// when the callback costs nothing). So on the dummy device the rate is checked once, over
// 1.5 s, for gross faults only (a clock at a quarter or half speed, or ahead of the device).
// How closely the clock follows a device is checked exactly, whatever the load, on the disk
// device below; and the wall clock's rate within 1%.
constexpr double DummySlowest = 0.75;
constexpr double DummyFastest = 1.02;
constexpr double WallClockTolerance = 0.01;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class MusicTest : public testing::Test {
 public:
  // Opens `path` under the SDL audio driver `audioDriver`, with standard error in Warnings.
  void OpenWith(const char* audioDriver, const std::string& path, bool loop) {
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
    testing::internal::CaptureStderr();
    Music.Open(path.c_str(), loop);
    Warnings = Lines(testing::internal::GetCapturedStderr());
  }

  std::string Tone(double seconds) {
    const std::string path = TempPath("tone.mp3");
    EXPECT_TRUE(WriteToneMp3(path, seconds, Rate, 2, 440));
    return path;
  }

  // Waits until the position reaches `target` ms or `limit` passes; returns the position.
  uint32_t WaitForPosition(uint32_t target, std::chrono::milliseconds limit = 10s) {
    const auto deadline = Clock::now() + limit;
    uint32_t position = Music.PositionMs();
    while (position < target && Clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
      position = Music.PositionMs();
    }
    return position;
  }

  // The clock's rate against the steady clock over `span`, polled every 5 ms; also checks
  // that it never goes back. Each poll is timed between two readings of the steady clock.
  double MeasureRate(std::chrono::milliseconds span, std::set<uint32_t>* distinct = nullptr) {
    const auto start = Clock::now();
    const uint32_t first = Music.PositionMs();
    const double firstAt = MsSince(start) / 2;
    uint32_t last = first;
    double lastAt = firstAt;
    while (Clock::now() - start < span) {
      std::this_thread::sleep_for(5ms);
      const double before = MsSince(start);
      const uint32_t position = Music.PositionMs();
      lastAt = (before + MsSince(start)) / 2;
      EXPECT_GE(position, last) << "the clock went back";
      last = position;
      if (distinct) distinct->insert(position);
    }
    return (last - first) / (lastAt - firstAt);
  }

  // The rate of a clock measured by MeasureRate is real time: within 1% on the wall clock,
  // within the dummy device's own pace on that.
  void ExpectRealTime(double rate) {
    if (Music.Audible()) {
      EXPECT_GE(rate, DummySlowest);
      EXPECT_LE(rate, DummyFastest);
    } else {
      EXPECT_NEAR(rate, 1.0, WallClockTolerance);
    }
  }

  StreamMusic Music;
  std::vector<std::string> Warnings;
};

// [versions] ---------------------------------------------------------------------------------

TEST(SoundLibraries, VersionAtLeastComparesMajorThenMinorThenPatch) {
  const struct {
    LibraryVersion found;
    LibraryVersion minimum;
    bool atLeast;
  } cases[] = {
      {{1, 28, 0}, {1, 28, 0}, true},   {{1, 31, 2}, {1, 28, 0}, true},  {{1, 27, 2}, {1, 28, 0}, false},
      {{1, 27, 99}, {1, 28, 0}, false}, {{0, 0, 0}, {1, 28, 0}, false},  {{2, 0, 0}, {1, 28, 0}, true},
      {{2, 0, 0}, {2, 0, 0}, true},     {{2, 26, 5}, {2, 0, 0}, true},   {{1, 3, 0}, {2, 0, 0}, false},
      {{2, 0, 21}, {2, 0, 22}, false},  {{2, 1, 0}, {2, 0, 22}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.found.Major << "." << c.found.Minor << "." << c.found.Patch << " against "
                                    << c.minimum.Major << "." << c.minimum.Minor << "." << c.minimum.Patch);
    EXPECT_EQ(sound::VersionAtLeast(c.found, c.minimum), c.atLeast);
  }
}

TEST(SoundLibraries, TheLibrariesOfThisMachineAreFoundAndSupported) {
  const LibraryVersion sdl = sound::FoundSdlVersion();
  const LibraryVersion mpg123 = sound::FoundMpg123Version();
  std::printf("found SDL %u.%u.%u, libmpg123 at least %u.%u.%u\n", sdl.Major, sdl.Minor, sdl.Patch, mpg123.Major,
              mpg123.Minor, mpg123.Patch);
  EXPECT_EQ(sdl.Major, 2u);
  EXPECT_TRUE(sound::VersionAtLeast(mpg123, sound::MinimumMpg123Version)) << "the loaded libmpg123 was not recognised";
  testing::internal::CaptureStderr();
  EXPECT_TRUE(sound::SoundLibrariesSupported());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SoundLibraries, AnOlderLibraryIsRefusedWithALineNamingIt) {
  const struct {
    LibraryVersion Sdl;
    LibraryVersion Mpg123;
    bool Supported;
    const char* Printed;
  } cases[] = {
      {{2, 0, 0}, {1, 28, 0}, true, ""},
      {{2, 26, 5}, {1, 31, 3}, true, ""},
      {{1, 2, 15}, {1, 31, 3}, false, "sound: SDL2 1.2.15 found; 2.0.0 or newer is needed\n"},
      {{2, 26, 5}, {1, 27, 9}, false, "sound: libmpg123 1.27.9 found; 1.28.0 or newer is needed\n"},
      {{2, 26, 5}, {0, 0, 0}, false, "sound: libmpg123 of an older version found; 1.28.0 or newer is needed\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(sound::LibrariesSupported(c.Sdl, c.Mpg123), c.Supported);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Printed);
  }
}

// [dummy device] -----------------------------------------------------------------------------

// The demo's sequence on the dummy device: held at 0 until Play, then polled every 5 ms the
// clock never goes back, gives many distinct values and keeps to real time.
TEST_F(MusicTest, DummyDevicePlaysInRealTimeWithASmoothMonotonicClock) {
  OpenWith("dummy", Tone(3.0), true);
  EXPECT_TRUE(Warnings.empty()) << testing::PrintToString(Warnings);
  EXPECT_TRUE(Music.Audible());
  EXPECT_NEAR(Music.LengthMs(), 3000, 2);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Music.PositionMs(), 0u) << "held at 0 until Play";

  Music.Play();
  EXPECT_LT(Music.PositionMs(), 30u) << "playback starts at 0";
  std::set<uint32_t> distinct;
  const double rate = MeasureRate(1500ms, &distinct);
  std::printf("dummy device: clock rate %.4f of real time, %zu distinct positions in 1.5 s\n", rate, distinct.size());
  EXPECT_GT(distinct.size(), 150u) << "between callbacks the clock moves on";
  ExpectRealTime(rate);
}

TEST_F(MusicTest, LoopingMusicKeepsCountingUpAcrossItsEnd) {
  OpenWith("dummy", Tone(0.3), true);
  const uint32_t length = Music.LengthMs();
  EXPECT_NEAR(length, 300, 2);
  Music.Play();
  for (uint32_t loops = 1; loops <= 4; ++loops) {
    EXPECT_GE(WaitForPosition(loops * length + 50), loops * length + 50) << "after " << loops << " loops";
  }
}

// [pause and seek] ---------------------------------------------------------------------------

// Each case runs on the dummy device and on the silent wall clock.
class MusicEitherClock : public MusicTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OpenWith(GetParam(), Tone(2.0), false);
    ASSERT_EQ(Music.Audible(), std::string(GetParam()) == "dummy");
  }
};

TEST_P(MusicEitherClock, PauseHoldsTheClockAndResumeGoesOnFromThere) {
  Music.Play();
  ASSERT_GE(WaitForPosition(200), 200u);
  EXPECT_FALSE(Music.Paused());
  Music.SetPaused(true);
  EXPECT_TRUE(Music.Paused());
  const uint32_t held = Music.PositionMs();
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(Music.PositionMs(), held) << "paused, the clock stands";
  Music.SetPaused(true);
  EXPECT_EQ(Music.PositionMs(), held) << "pausing twice changes nothing";

  Music.SetPaused(false);
  EXPECT_FALSE(Music.Paused());
  const uint32_t resumed = Music.PositionMs();
  EXPECT_GE(resumed, held);
  EXPECT_LE(resumed, held + 5) << "resume goes on from where the clock stood";
  EXPECT_GE(WaitForPosition(held + 150), held + 150);
  if (!Music.Audible()) ExpectRealTime(MeasureRate(400ms));
}

TEST_P(MusicEitherClock, SeekPutsTheClockThereAtOnceWhetherPlayingPausedOrNotStarted) {
  Music.Seek(1200);
  EXPECT_EQ(Music.PositionMs(), 1200u) << "before Play";
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(Music.PositionMs(), 1200u) << "not started: held";
  Music.Play();
  ASSERT_GE(WaitForPosition(1300), 1300u) << "Play starts from the sought position";

  const struct {
    uint32_t ms;
    bool paused;
  } seeks[] = {{250, false}, {1900, false}, {1, false}, {777, true}, {5000, true}, {1500, false}, {9999, false}};
  for (const auto& seek : seeks) {
    SCOPED_TRACE(testing::Message() << "seek to " << seek.ms << (seek.paused ? ", paused" : ""));
    Music.SetPaused(seek.paused);
    Music.Seek(seek.ms);
    const uint32_t landed = Music.PositionMs();
    EXPECT_GE(landed, seek.ms);
    EXPECT_LE(landed, seek.ms + 2) << "the clock lands where it was sent, backwards too";
    std::this_thread::sleep_for(80ms);
    if (seek.paused) {
      EXPECT_EQ(Music.PositionMs(), seek.ms) << "paused, it stays there";
      Music.SetPaused(false);
    }
    // From there on monotonic and running, past the end of the 2 s music too.
    EXPECT_GE(WaitForPosition(seek.ms + 100), seek.ms + 100);
    EXPECT_LT(Music.PositionMs(), seek.ms + 400);
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, MusicEitherClock, testing::Values("dummy", "nosuchdriver"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "dummy" ? "DummyDevice" : "WallClock";
                         });

// [what is heard] ----------------------------------------------------------------------------

// Opens the disk device, which writes what it is given to `output` in real time; false
// when this SDL has no disk driver.
bool OpenOnDisk(StreamMusic& music, const std::string& mp3, bool loop, const std::string& output) {
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  testing::internal::CaptureStderr();
  music.Open(mp3.c_str(), loop);
  testing::internal::GetCapturedStderr();
  unsetenv("SDL_DISKAUDIOFILE");
  return music.Audible();
}

std::vector<int16_t> ReadRaw(const std::string& path) {
  std::vector<int16_t> pcm;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return pcm;
  int16_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, sizeof(int16_t), 4096, file)) > 0) pcm.insert(pcm.end(), chunk, chunk + got);
  std::fclose(file);
  return pcm;
}

// Plays `seconds` of the tone on the disk device until the clock reaches `runToMs`, then
// stops. `heard` gets what the device was handed from the first sound on (before Play it is
// handed silence). False when this SDL has no disk driver.
bool PlayToneOnDisk(MusicTest& test, double seconds, bool loop, uint32_t runToMs, std::vector<int16_t>* heard) {
  const std::string output = TempPath("device.raw");
  if (!OpenOnDisk(test.Music, test.Tone(seconds), loop, output)) return false;
  test.Music.Play();
  EXPECT_GE(test.WaitForPosition(runToMs), runToMs);
  test.Music.Stop();
  *heard = ReadRaw(output);
  size_t first = 0;
  while (first + 1 < heard->size() && (*heard)[first] == 0 && (*heard)[first + 1] == 0) first += 2;
  heard->erase(heard->begin(), heard->begin() + static_cast<std::ptrdiff_t>(first));
  return true;
}

// The tone comes out whole, left and right in place, with no gap where the music loops.
TEST_F(MusicTest, WhatReachesTheDeviceIsTheMusic) {
  std::vector<int16_t> pcm;
  if (!PlayToneOnDisk(*this, 0.25, true, 700, &pcm)) GTEST_SKIP() << "this SDL has no disk audio driver";
  auto silent = [&pcm](size_t frame) { return pcm[frame * 2] == 0 && pcm[frame * 2 + 1] == 0; };
  const size_t frames = pcm.size() / 2;
  ASSERT_GE(frames, 44100u * 7 / 10) << "at least what the clock reported was handed over";

  int crossings[2] = {0, 0};
  int longestSilence = 0;
  int silence = 0;
  for (size_t i = 1; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      if (pcm[(i - 1) * 2 + c] < 0 && pcm[i * 2 + c] >= 0) ++crossings[c];
    }
    silence = silent(i) ? silence + 1 : 0;
    longestSilence = std::max(longestSilence, silence);
  }
  const double seconds = static_cast<double>(frames) / 44100;
  EXPECT_NEAR(crossings[0] / seconds, 440, 440 * 0.05) << "left";
  EXPECT_NEAR(crossings[1] / seconds, 660, 660 * 0.05) << "right";
  EXPECT_LT(longestSilence, 10) << "no gap at the loops";
}

// Past the end of music played once the picture goes on: the clock keeps counting what the
// device takes in, silence now, as it counted the music.
TEST_F(MusicTest, PastTheEndOfMusicPlayedOnceTheClockGoesOnWithTheDevice) {
  std::vector<int16_t> pcm;
  if (!PlayToneOnDisk(*this, 0.3, false, 1300, &pcm)) GTEST_SKIP() << "this SDL has no disk audio driver";
  const int64_t clock = Music.PositionMs() * int64_t{Rate} / 1000;
  const int64_t handed = static_cast<int64_t>(pcm.size() / 2);
  const int64_t music = static_cast<int64_t>(0.3 * Rate);
  std::printf("past the end: clock at %lld frames, %lld frames handed since Play\n", static_cast<long long>(clock),
              static_cast<long long>(handed));
  ASSERT_GT(handed, 3 * music) << "the device was handed silence past the end";
  // The clock never passes what the device was given, and lags it by the buffer it is
  // playing, plus one more that Stop may let through before the device closes.
  EXPECT_LE(clock, handed);
  EXPECT_GE(clock, handed - 2 * BufferFrames - 45);
}

// Where in the music a buffer of device output comes from, found by correlating its left
// channel with the noise the MP3 was made of.
class NoiseFinder {
 public:
  explicit NoiseFinder(const Pcm& source) : Source(source.left) {}

  // How well `block` (stereo, BufferFrames) matches the music from `frame` on (wrapping at
  // the end): about 0.9 when it is that stretch, about 0 when not.
  double Match(const int16_t* block, int64_t frame) const {
    double product = 0;
    double blockEnergy = 0;
    double sourceEnergy = 0;
    const int64_t length = static_cast<int64_t>(Source.size());
    for (int64_t i = 0; i < BufferFrames; ++i) {
      const double out = block[i * 2];
      const double in = Source[static_cast<size_t>((frame + i) % length)];
      product += out * in;
      blockEnergy += out * out;
      sourceEnergy += in * in;
    }
    return blockEnergy > 0 && sourceEnergy > 0 ? product / std::sqrt(blockEnergy * sourceEnergy) : 0;
  }

  // The music frame `block` starts at, searched over the whole music; -1 when nothing matches.
  int64_t Find(const int16_t* block) const {
    int64_t best = -1;
    double bestMatch = 0.5;
    for (int64_t frame = 0; frame < static_cast<int64_t>(Source.size()); ++frame) {
      const double match = Match(block, frame);
      if (match > bestMatch) {
        bestMatch = match;
        best = frame;
      }
    }
    return best;
  }

 private:
  const std::vector<int16_t>& Source;
};

// A stretch of device output that plays the music without a break.
struct Heard {
  int64_t startFrame;  // where in the music it starts
  int64_t endFrame;    // the music frame after its last
};

// Splits device output into what was heard, buffer by buffer: a stretch ends at silence
// (not started, paused) or where the next buffer does not go on from it (a seek).
std::vector<Heard> Stretches(const std::vector<int16_t>& output, const NoiseFinder& finder, int64_t length) {
  std::vector<Heard> heard;
  bool inStretch = false;
  for (size_t at = 0; at + BufferFrames * 2 <= output.size(); at += BufferFrames * 2) {
    const int16_t* block = output.data() + at;
    if (std::all_of(block, block + BufferFrames * 2, [](int16_t s) { return s == 0; })) {
      inStretch = false;
      continue;
    }
    if (inStretch && finder.Match(block, heard.back().endFrame % length) > 0.5) {
      heard.back().endFrame += BufferFrames;
      continue;
    }
    const int64_t start = finder.Find(block);
    EXPECT_GE(start, 0) << "device output at frame " << at / 2 << " is not the music";
    heard.push_back({start, start + BufferFrames});
    inStretch = true;
  }
  return heard;
}

// One step of a seek script, and the position the next stretch of sound must start at.
enum class Do { Play, Seek, Pause, Resume, RunTo };
struct Step {
  Do what;
  uint32_t ms;  // Seek: where to; RunTo: wait until the clock is there
};

struct SeekScript {
  const char* name;
  bool loop;
  std::vector<Step> steps;
};

void PrintTo(const SeekScript& script, std::ostream* out) { *out << script.name; }

class MusicSeekHeard : public MusicTest, public testing::WithParamInterface<SeekScript> {};

// Plays a script of seeks, pauses and resumes on the disk device, then listens to what the
// device was given: every stretch of sound must start exactly where the clock was sent (a
// seek) or stood (a pause), and a pause must cut the sound within one buffer of the clock.
TEST_P(MusicSeekHeard, TheMusicLandsWhereTheClockIs) {
  const SeekScript& script = GetParam();
  const Pcm noise = soundtest::NoisePcm(3.0, 2024);
  const int64_t length = static_cast<int64_t>(noise.left.size());
  const std::string mp3 = TempPath("noise.mp3");
  ASSERT_TRUE(soundtest::WriteMp3(mp3, noise));
  const std::string output = TempPath("device.raw");
  if (!OpenOnDisk(Music, mp3, script.loop, output)) GTEST_SKIP() << "this SDL has no disk audio driver";

  // What the script leads us to expect, in music frames: where each stretch starts, and for
  // a stretch that a pause cut, where the clock stood.
  struct Expected {
    int64_t start;
    int64_t pausedAt = -1;
  };
  std::vector<Expected> expected;
  const auto toFrames = [](int64_t ms) { return (ms * Rate + 999) / 1000; };
  int64_t next = 0;  // where the sound goes on when it next starts
  bool started = false;
  bool paused = false;
  for (const Step& step : script.steps) {
    switch (step.what) {
      case Do::Play:
        Music.Play();
        started = true;
        if (!paused) expected.push_back({next});
        break;
      case Do::Seek:
        Music.Seek(step.ms);
        EXPECT_EQ(Music.PositionMs(), step.ms) << "the clock lands at once";
        next = toFrames(step.ms);
        if (started && !paused) expected.push_back({next});
        break;
      case Do::Pause: {
        Music.SetPaused(true);
        const uint32_t at = Music.PositionMs();
        // The clock's frame is known to the millisecond: the resume lands within that.
        next = toFrames(at);
        if (!expected.empty()) expected.back().pausedAt = next;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(Music.PositionMs(), at);
        break;
      }
      case Do::Resume:
        Music.SetPaused(false);
        paused = false;
        if (started) expected.push_back({next});
        break;
      case Do::RunTo:
        ASSERT_GE(WaitForPosition(step.ms), step.ms);
        break;
    }
    if (step.what == Do::Pause) paused = true;
  }
  Music.Stop();

  const std::vector<int16_t> pcm = ReadRaw(output);
  ASSERT_EQ(pcm.size() % (BufferFrames * 2), 0u) << "the disk device writes whole buffers";
  const std::vector<Heard> heard = Stretches(pcm, NoiseFinder(noise), length);
  ASSERT_EQ(heard.size(), expected.size());
  for (size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "stretch " << i);
    const int64_t want = expected[i].start % length;
    const int64_t missedBy = heard[i].startFrame - want;
    std::printf("%s: sound %zu starts at frame %lld, sent to %lld (%+lld frames)", script.name, i,
                static_cast<long long>(heard[i].startFrame), static_cast<long long>(want),
                static_cast<long long>(missedBy));
    // Whole milliseconds are 44.1 frames: one ms either way covers the rounding of the
    // position a pause reports; a seek lands on its frame.
    EXPECT_LE(std::abs(missedBy), 45);
    if (expected[i].pausedAt >= 0) {
      // The buffer the device had when the pause came still plays, and no more.
      const int64_t playedOn =
          (heard[i].endFrame - heard[i].startFrame) - (expected[i].pausedAt - expected[i].start);
      std::printf("; paused with the clock at %lld, sound on for %lld frames",
                  static_cast<long long>(expected[i].pausedAt), static_cast<long long>(playedOn));
      EXPECT_GE(playedOn, -45);
      EXPECT_LE(playedOn, BufferFrames + 45);
    }
    std::printf("\n");
  }
}

// Seeks forwards and backwards, while playing, paused and not started; pauses and resumes;
// and, looping, across the end of the 3 s music and far past it.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MusicSeekHeard,
    testing::Values(SeekScript{"PlayedOnce", false,
                               {{Do::Seek, 1500}, {Do::Play, 0}, {Do::RunTo, 1800},
                                {Do::Seek, 700}, {Do::RunTo, 1000},
                                {Do::Pause, 0}, {Do::Seek, 2600}, {Do::Resume, 0}, {Do::RunTo, 2800},
                                {Do::Pause, 0}, {Do::Resume, 0}, {Do::RunTo, 2950}}},
                    SeekScript{"Looping", true,
                               {{Do::Play, 0}, {Do::RunTo, 200},
                                {Do::Seek, 2850}, {Do::RunTo, 3300},
                                {Do::Pause, 0}, {Do::Resume, 0}, {Do::RunTo, 3500},
                                {Do::Seek, 7000}, {Do::RunTo, 7200}}}),
    [](const testing::TestParamInfo<SeekScript>& info) { return std::string(info.param.name); });

// [silent] -----------------------------------------------------------------------------------

// Whatever is missing, one warning line says what, and the clock runs in real time.
struct SilentCase {
  const char* name;
  const char* audioDriver;
  const char* file;     // "tone", "random", "missing"
  const char* warning;  // text the one warning line holds
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class MusicSilent : public MusicTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(MusicSilent, WarnsOnceAndPlaysOnTheWallClockInRealTime) {
  const SilentCase& c = GetParam();
  std::string path = TempPath("music.mp3");
  if (std::string(c.file) == "tone") path = Tone(0.5);
  if (std::string(c.file) == "random") {
    ASSERT_TRUE(WriteRandomFile(path, 100000));
  }
  OpenWith(c.audioDriver, path, true);
  ASSERT_EQ(Warnings.size(), 1u) << testing::PrintToString(Warnings);
  EXPECT_NE(Warnings[0].find(c.warning), std::string::npos) << Warnings[0];
  EXPECT_NE(Warnings[0].find("; the music plays silently on the system clock"), std::string::npos) << Warnings[0];
  if (std::string(c.file) != "tone") {
    EXPECT_NE(Warnings[0].find("\"" + path + "\""), std::string::npos) << "names the file: " << Warnings[0];
  }
  EXPECT_FALSE(Music.Audible());
  EXPECT_EQ(Music.LengthMs(), 0u);

  Music.Play();
  // The wall clock is the steady clock itself, so its rate is exact whatever the load.
  const double rate = MeasureRate(400ms);
  std::printf("%s: wall clock rate %.4f of real time\n", c.name, rate);
  ExpectRealTime(rate);
  // Past the end of the half-second tone: silent play is not bound to the music's length.
  EXPECT_GE(WaitForPosition(700, 5s), 700u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicSilent,
    testing::Values(SilentCase{"NoDevice", "nosuchdriver", "tone", "sound: no audio device ("},
                    SilentCase{"MissingFile", "dummy", "missing", "sound: cannot open \""},
                    SilentCase{"RandomBytes", "dummy", "random", "sound: cannot decode \""},
                    SilentCase{"NoDeviceAndMissingFile", "nosuchdriver", "missing", "No such file or directory"}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

// A production without music runs on a Music that was never opened: the silent clock, with
// nothing to warn about.
TEST_F(MusicTest, NeverOpenedItPlaysTheSilentClockWithoutAWarning) {
  testing::internal::CaptureStderr();
  Music.Play();
  EXPECT_GE(WaitForPosition(100), 100u);
  ExpectRealTime(MeasureRate(300ms));
  Music.Seek(5000);
  EXPECT_EQ(Music.PositionMs(), 5000u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(Music.Audible());
  EXPECT_EQ(Music.LengthMs(), 0u);
}

// A machine without a sound card: libasound would print a dozen lines of its own while SDL
// probes it; the user gets our one line instead.
TEST_F(MusicTest, AlsaWithoutASoundCardGivesOneWarningLine) {
  OpenWith("alsa", Tone(0.2), false);
  if (Music.Audible()) GTEST_SKIP() << "this machine has an ALSA device";
  ASSERT_EQ(Warnings.size(), 1u) << testing::PrintToString(Warnings);
  EXPECT_EQ(Warnings[0].rfind("sound: no audio device (", 0), 0u) << Warnings[0];
}

// [lifetime] ---------------------------------------------------------------------------------

// Stop in any state, twice, and opening again; the sanitizer build's leak check fails this
// test if a device, decoder or library handle is left behind.
TEST_F(MusicTest, StopIsSafeInAnyStateAndHoldsThePosition) {
  Music.Stop();
  Music.Stop();
  EXPECT_EQ(Music.PositionMs(), 0u);

  const std::string path = Tone(1.0);
  OpenWith("dummy", path, true);
  Music.Stop();  // opened, never played
  OpenWith("dummy", path, true);
  OpenWith("dummy", path, true);  // opened over an open one
  EXPECT_TRUE(Music.Audible());
  Music.Play();
  ASSERT_GE(WaitForPosition(150), 150u);
  Music.Stop();
  const uint32_t stopped = Music.PositionMs();
  EXPECT_FALSE(Music.Audible());
  EXPECT_EQ(Music.LengthMs(), 0u);
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(Music.PositionMs(), stopped) << "stopped, the clock stands";
  Music.Stop();

  OpenWith("dummy", path, false);
  EXPECT_EQ(Music.PositionMs(), 0u) << "Open starts afresh";
  Music.SetPaused(true);
  Music.Play();
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(Music.PositionMs(), 0u) << "played while paused: starts on resume";
  Music.SetPaused(false);
  EXPECT_GE(WaitForPosition(50), 50u);
  Music.SetPaused(true);
  Music.Stop();
  EXPECT_FALSE(Music.Paused());
}

}  // namespace
