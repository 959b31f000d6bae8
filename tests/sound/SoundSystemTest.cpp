// Tests of the sound layer as the demo driver uses it: SDL's dummy audio device (which
// consumes audio in real time), the silent wall clock when there is no device or no music,
// invalid calls, and ownership (the sanitizer build checks that nothing leaks).
#include "sound/SoundSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ToneMp3.h"

namespace {

using namespace std::chrono_literals;
using sound::Channel;
using sound::Result;
using sound::Sound;
using sound::System;
using soundtest::TempPath;
using soundtest::WriteRandomFile;
using soundtest::WriteToneMp3;

constexpr unsigned DriverMode = sound::ModeLoopNormal | sound::Mode2D | sound::ModeHardware;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A System brought up the way the driver does it, under a chosen SDL audio driver.
class SoundSystemTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sound::SystemCreate(&Sys), Result::Ok); }
  void TearDown() override {
    if (Sys) {
      EXPECT_EQ(Sys->Release(), Result::Ok);
    }
  }

  // Init under `audioDriver` with stderr captured; returns the result, warnings in Warnings.
  Result InitWith(const char* audioDriver) {
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
    testing::internal::CaptureStderr();
    const Result result = Sys->Init(1, 0, nullptr);
    Warnings = Lines(testing::internal::GetCapturedStderr());
    return result;
  }

  Result OpenStream(const std::string& path, unsigned mode, Sound** sound) {
    testing::internal::CaptureStderr();
    const Result result = Sys->CreateStream(path.c_str(), mode, nullptr, sound);
    Warnings = Lines(testing::internal::GetCapturedStderr());
    return result;
  }

  std::string Tone(double seconds) {
    const std::string path = TempPath("tone.mp3");
    EXPECT_TRUE(WriteToneMp3(path, seconds, 44100, 2, 440));
    return path;
  }

  unsigned Position(Channel* channel) {
    unsigned position = 0;
    EXPECT_EQ(channel->GetPosition(&position, sound::TimeUnitMs), Result::Ok);
    return position;
  }

  // Waits until the position reaches `target` ms or `limit` passes; returns the position.
  unsigned WaitForPosition(Channel* channel, unsigned target, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    unsigned position = Position(channel);
    while (position < target && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
      position = Position(channel);
    }
    return position;
  }

  System* Sys = nullptr;
  std::vector<std::string> Warnings;
};

TEST_F(SoundSystemTest, VersionPassesTheDriversMinimum) {
  unsigned version = 0;
  ASSERT_EQ(Sys->GetVersion(&version), Result::Ok);
  EXPECT_EQ(version, sound::Version);
  EXPECT_GE(version, 0x00040306u);
}

// The driver's sequence on the dummy device: the clock starts at 0, then polled every 5 ms
// it never goes back, gives many distinct values and keeps to real time (loosely: the dummy
// device cannot run ahead of the wall clock, and a loaded machine only slows it a little).
TEST_F(SoundSystemTest, DummyDevicePlaysInRealTimeWithASmoothMonotonicClock) {
  ASSERT_EQ(InitWith("dummy"), Result::Ok);
  EXPECT_TRUE(Warnings.empty());
  Sound* music = nullptr;
  ASSERT_EQ(OpenStream(Tone(3.0), DriverMode, &music), Result::Ok);
  EXPECT_TRUE(Warnings.empty());

  Channel* channel = nullptr;
  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, music, false, &channel), Result::Ok);
  ASSERT_EQ(channel->SetPosition(0, sound::TimeUnitMs), Result::Ok);
  const auto start = std::chrono::steady_clock::now();
  const unsigned first = Position(channel);
  EXPECT_LT(first, 200u) << "playback starts at 0";

  std::vector<unsigned> polled;
  while (std::chrono::steady_clock::now() - start < 1s) {
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(Sys->Update(), Result::Ok);
    polled.push_back(Position(channel));
  }
  const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

  unsigned previous = first;
  for (unsigned position : polled) {
    ASSERT_GE(position, previous) << "the clock went backwards";
    previous = position;
  }
  const std::set<unsigned> distinct(polled.begin(), polled.end());
  // The figures behind the loose checks below, for whoever reads the test's output.
  std::printf("dummy device: %zu polls, %zu distinct positions, %u ms played in %lld ms\n", polled.size(),
              distinct.size(), polled.back(), static_cast<long long>(elapsedMs));
  EXPECT_GT(distinct.size(), polled.size() / 2) << "between callbacks the clock moves on";
  EXPECT_LE(polled.back(), elapsedMs + 100) << "the dummy device consumes audio no faster than real time";
  EXPECT_GE(polled.back(), elapsedMs / 4) << "the dummy device consumes audio";
}

// SDL's disk driver writes what the device is given to a file, in real time: the tone must
// come out whole, left and right in place, with no gap where the stream loops.
TEST_F(SoundSystemTest, WhatReachesTheDeviceIsTheMusic) {
  const std::string output = TempPath("device.raw");
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  const Result init = InitWith("disk");
  unsetenv("SDL_DISKAUDIOFILE");
  if (init != Result::Ok) GTEST_SKIP() << "this SDL has no disk audio driver";
  Sound* music = nullptr;
  ASSERT_EQ(OpenStream(Tone(0.25), DriverMode, &music), Result::Ok);
  Channel* channel = nullptr;
  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, music, false, &channel), Result::Ok);
  ASSERT_GE(WaitForPosition(channel, 700, 10s), 700u);
  ASSERT_EQ(Sys->Close(), Result::Ok);

  std::FILE* file = std::fopen(output.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<int16_t> pcm(44100 * 2 * 10);
  pcm.resize(std::fread(pcm.data(), sizeof(int16_t), pcm.size(), file));
  std::fclose(file);
  // A paused device is fed silence by SDL: before PlaySound the file holds zeros.
  auto silent = [&pcm](size_t frame) { return pcm[frame * 2] == 0 && pcm[frame * 2 + 1] == 0; };
  size_t first = 0;
  while (first < pcm.size() / 2 && silent(first)) ++first;
  pcm.erase(pcm.begin(), pcm.begin() + first * 2);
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

TEST_F(SoundSystemTest, LoopingStreamCountsUpAcrossLoopsAndAStreamPlayedOnceStopsAtItsEnd) {
  ASSERT_EQ(InitWith("dummy"), Result::Ok);
  const std::string path = Tone(0.3);
  Sound* looping = nullptr;
  Sound* once = nullptr;
  ASSERT_EQ(OpenStream(path, DriverMode, &looping), Result::Ok);
  ASSERT_EQ(OpenStream(path, sound::Mode2D, &once), Result::Ok);
  unsigned length = 0;
  ASSERT_EQ(looping->GetLength(&length, sound::TimeUnitMs), Result::Ok);
  EXPECT_NEAR(length, 300, 2);

  Channel* channel = nullptr;
  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, looping, false, &channel), Result::Ok);
  EXPECT_GE(WaitForPosition(channel, 3 * length, 10s), 3 * length) << "a looping stream keeps counting";

  ASSERT_EQ(Sys->PlaySound(0, once, false, &channel), Result::Ok);
  EXPECT_LT(Position(channel), 3 * length) << "playing a sound starts it from 0";
  WaitForPosition(channel, length, 10s);
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(Position(channel), length) << "a stream played once ends where its music ends";
}

TEST_F(SoundSystemTest, SetPositionMovesTheClockAndZeroRestarts) {
  ASSERT_EQ(InitWith("dummy"), Result::Ok);
  Sound* music = nullptr;
  ASSERT_EQ(OpenStream(Tone(1.0), DriverMode, &music), Result::Ok);
  Channel* channel = nullptr;
  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, music, false, &channel), Result::Ok);
  ASSERT_GE(WaitForPosition(channel, 300, 10s), 300u);

  ASSERT_EQ(channel->SetPosition(0, sound::TimeUnitMs), Result::Ok);
  EXPECT_LT(Position(channel), 200u);
  // Past the end of a looping stream: sought within the music, reported as asked.
  ASSERT_EQ(channel->SetPosition(2500, sound::TimeUnitMs), Result::Ok);
  const unsigned moved = Position(channel);
  EXPECT_GE(moved, 2500u);
  EXPECT_LT(moved, 2700u);
  EXPECT_GT(WaitForPosition(channel, moved + 100, 10s), moved);
}

// Whatever is missing, one warning line says what, and the clock still runs in real time.
struct SilentCase {
  const char* name;
  const char* audioDriver;
  const char* file;  // "tone", "random", "missing"
  Result initResult;
  Result streamResult;
  const char* initWarning;    // text the one Init warning line holds, or nullptr for none
  const char* streamWarning;  // text the one CreateStream warning line holds besides the file name
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class SoundSystemSilent : public SoundSystemTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(SoundSystemSilent, WarnsOnceAndPlaysOnTheWallClock) {
  const SilentCase& c = GetParam();
  ASSERT_EQ(InitWith(c.audioDriver), c.initResult);
  if (c.initWarning) {
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_NE(Warnings[0].find(c.initWarning), std::string::npos) << Warnings[0];
  } else {
    EXPECT_TRUE(Warnings.empty());
  }

  std::string path = TempPath("music.mp3");
  if (std::string(c.file) == "tone") path = Tone(0.5);
  if (std::string(c.file) == "random") {
    ASSERT_TRUE(WriteRandomFile(path, 100000));
  }
  Sound* music = nullptr;
  ASSERT_EQ(OpenStream(path, DriverMode, &music), c.streamResult);
  ASSERT_NE(music, nullptr) << "a Sound is made whatever happens, so the clock can run";
  if (c.streamWarning) {
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_NE(Warnings[0].find("\"" + path + "\""), std::string::npos) << Warnings[0];
    EXPECT_NE(Warnings[0].find(c.streamWarning), std::string::npos) << Warnings[0];
  } else {
    EXPECT_TRUE(Warnings.empty());
  }

  Channel* channel = nullptr;
  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, music, false, &channel), Result::Ok);
  ASSERT_EQ(channel->SetPosition(0, sound::TimeUnitMs), Result::Ok);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(300ms);
  Sys->Update();
  const unsigned position = Position(channel);
  const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(position, 299u) << "the wall clock runs in real time";
  EXPECT_LE(position, elapsedMs + 1);
  // Past the end of the half-second tone: silent play is not bound to the music's length.
  EXPECT_GE(WaitForPosition(channel, 700, 5s), 700u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSystemSilent,
    testing::Values(
        SilentCase{"NoDevice", "nosuchdriver", "tone", Result::NoDevice, Result::Ok, "no audio device", nullptr},
        SilentCase{"MissingFile", "dummy", "missing", Result::Ok, Result::FileNotFound, nullptr,
                   "No such file or directory"},
        SilentCase{"RandomBytes", "dummy", "random", Result::Ok, Result::BadFormat, nullptr, "cannot decode"},
        SilentCase{"NoDeviceAndMissingFile", "nosuchdriver", "missing", Result::NoDevice, Result::FileNotFound,
                   "no audio device", "cannot open"}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

// A machine without a sound card: libasound would print a dozen lines of its own while SDL
// probes it; the user gets our one line instead.
TEST_F(SoundSystemTest, AlsaWithoutASoundCardGivesOneWarningLine) {
  const Result result = InitWith("alsa");
  if (result == Result::Ok) GTEST_SKIP() << "this machine has an ALSA device";
  EXPECT_EQ(result, Result::NoDevice);
  ASSERT_EQ(Warnings.size(), 1u) << testing::PrintToString(Warnings);
  EXPECT_EQ(Warnings[0].rfind("sound: no audio device (", 0), 0u) << Warnings[0];
}

TEST_F(SoundSystemTest, CallsOutOfOrderOrWithUnsupportedArgumentsAreRefused) {
  Sound* music = nullptr;
  Channel* channel = nullptr;
  EXPECT_EQ(Sys->CreateStream(Tone(0.2).c_str(), DriverMode, nullptr, &music), Result::InvalidCall) << "before Init";
  EXPECT_EQ(Sys->Update(), Result::InvalidCall) << "before Init";
  EXPECT_EQ(Sys->Init(0, 0, nullptr), Result::InvalidCall) << "no channels";
  ASSERT_EQ(InitWith("dummy"), Result::Ok);
  EXPECT_EQ(Sys->Init(1, 0, nullptr), Result::InvalidCall) << "twice";
  EXPECT_EQ(Sys->CreateStream(nullptr, DriverMode, nullptr, &music), Result::InvalidCall);
  ASSERT_EQ(OpenStream(Tone(0.2), DriverMode, &music), Result::Ok);

  EXPECT_EQ(Sys->PlaySound(3, music, false, &channel), Result::InvalidCall) << "there is one channel";
  EXPECT_EQ(Sys->PlaySound(sound::ChannelFree, music, true, &channel), Result::InvalidCall) << "no resume call";
  EXPECT_EQ(Sys->PlaySound(sound::ChannelFree, nullptr, false, &channel), Result::InvalidCall);
  EXPECT_EQ(Sys->PlaySound(sound::ChannelFree, reinterpret_cast<Sound*>(&channel), false, &channel),
            Result::InvalidCall)
      << "not a Sound of this System";
  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, music, false, &channel), Result::Ok);

  unsigned value = 0;
  EXPECT_EQ(channel->GetPosition(&value, 2), Result::InvalidCall) << "only milliseconds";
  EXPECT_EQ(channel->SetPosition(0, 2), Result::InvalidCall);
  EXPECT_EQ(music->GetLength(&value, 2), Result::InvalidCall);
  EXPECT_EQ(channel->GetPosition(nullptr, sound::TimeUnitMs), Result::InvalidCall);
}

// Who frees what: Sound::Release early (also while it plays), System::Release for the rest.
// The sanitizer build's leak check fails this test if anything is left behind.
TEST_F(SoundSystemTest, ReleasingASoundStopsItsChannelAndSystemReleaseFreesTheRest) {
  ASSERT_EQ(InitWith("dummy"), Result::Ok);
  const std::string path = Tone(0.5);
  Sound* first = nullptr;
  Sound* second = nullptr;
  Sound* missing = nullptr;
  ASSERT_EQ(OpenStream(path, DriverMode, &first), Result::Ok);
  ASSERT_EQ(OpenStream(path, DriverMode, &second), Result::Ok);
  OpenStream(TempPath("missing.mp3"), DriverMode, &missing);

  Channel* channel = nullptr;
  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, first, false, &channel), Result::Ok);
  std::this_thread::sleep_for(60ms);  // let the audio thread decode from it
  ASSERT_EQ(first->Release(), Result::Ok);
  unsigned position = 1;
  EXPECT_EQ(channel->GetPosition(&position, sound::TimeUnitMs), Result::InvalidCall) << "nothing plays now";
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(Sys->PlaySound(sound::ChannelFree, first, false, &channel), Result::InvalidCall) << "released";

  ASSERT_EQ(Sys->PlaySound(sound::ChannelFree, second, false, &channel), Result::Ok);
  std::this_thread::sleep_for(60ms);
  ASSERT_EQ(Sys->Close(), Result::Ok);
  EXPECT_EQ(channel->GetPosition(&position, sound::TimeUnitMs), Result::InvalidCall) << "closed";
  unsigned length = 0;
  EXPECT_EQ(second->GetLength(&length, sound::TimeUnitMs), Result::Ok) << "Sounds live until Release";
  EXPECT_EQ(missing->GetLength(&length, sound::TimeUnitMs), Result::FileNotFound);
  EXPECT_EQ(length, 0u);
  // TearDown's Release frees second, missing and the Channel.
}

}  // namespace
