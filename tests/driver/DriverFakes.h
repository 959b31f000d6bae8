// Scripted stand-ins for the driver's window, clock, music and production. Every call is
// appended to one shared log, so tests can check the order of start-up, frame and shutdown
// steps; positions, pump results and clock steps are scripted per test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/DemoDriver.h"

using CallLog = std::vector<std::string>;

// A millisecond clock that only moves when told to (by the production's frames).
class FakeClock : public LoopClock {
 public:
  explicit FakeClock(CallLog& log, uint32_t start = 1000) : log_(log), now_(start) {}
  uint32_t Ticks() override { return now_; }
  void Sleep(uint32_t ms) override {
    log_.push_back("Sleep " + std::to_string(ms));
    now_ += ms;
  }
  void Advance(uint32_t ms) { now_ += ms; }

 private:
  CallLog& log_;
  uint32_t now_;
};

// Plays back a list of raw play positions, one per PositionMs call; the last one repeats.
class FakeMusic : public DemoMusic {
 public:
  explicit FakeMusic(CallLog& log) : log_(log) {}
  bool Create() override {
    Note("music.Create");
    return createOk;
  }
  bool LibrariesSupported() override {
    Note("music.LibrariesSupported");
    return librariesSupported;
  }
  void Init(int maxChannels, unsigned flags) override {
    Note("music.Init " + std::to_string(maxChannels) + " " + std::to_string(flags));
  }
  void OpenStream(const char* fileName, unsigned mode) override {
    Note("music.OpenStream " + std::string(fileName) + " " + std::to_string(mode));
  }
  void Play() override { Note("music.Play"); }
  void Release() override { Note("music.Release"); }
  uint32_t PositionMs() override {
    const uint32_t position = positions.empty() ? 0 : positions[next_ < positions.size() ? next_ : positions.size() - 1];
    ++next_;
    return position;
  }
  void Update() override {
    Note("music.Update");
    ++updates;
  }

  bool createOk = true;
  bool librariesSupported = true;
  std::vector<uint32_t> positions;
  int updates = 0;

 private:
  void Note(const std::string& call) { log_.push_back(call); }
  CallLog& log_;
  size_t next_ = 0;
};

// A window whose PumpMessages answers true until a set number of calls, then false forever
// (a quit request stays pending).
class FakeWindow : public DemoWindow {
 public:
  FakeWindow(CallLog& log, bool createOk, int pumpsBeforeQuit)
      : log_(log), createOk_(createOk), pumpsBeforeQuit_(pumpsBeforeQuit) {}
  ~FakeWindow() override { log_.push_back("window.Destroyed"); }

  bool Create(const char* title, int x, int y, int width, int height, int samples, bool fullscreen) override {
    log_.push_back("window.Create " + std::string(title) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                   std::to_string(width) + "x" + std::to_string(height) + " samples " + std::to_string(samples) +
                   (fullscreen ? " fullscreen" : " windowed"));
    return createOk_;
  }
  bool MakeCurrent() override {
    log_.push_back("window.MakeCurrent");
    return true;
  }
  void Show() override { log_.push_back("window.Show"); }
  void ClearToBlank() override { log_.push_back("window.ClearToBlank"); }
  bool PumpMessages() override {
    log_.push_back("window.Pump");
    return pumps_++ < pumpsBeforeQuit_;
  }
  void Swap() override { log_.push_back("window.Swap"); }
  void SetTitle(const char* text) override {
    log_.push_back("window.SetTitle");
    titles.emplace_back(text);
  }
  void Close() override { log_.push_back("window.Close"); }

  std::vector<std::string> titles;

 private:
  CallLog& log_;
  bool createOk_;
  int pumpsBeforeQuit_;
  int pumps_ = 0;
};

// Records each frame's timeline time, returns a fixed polygon count and lets the clock
// run on by a fixed step per frame (the time a frame takes).
class FakeProduction : public Production {
 public:
  FakeProduction(CallLog& log, FakeClock& clock, uint32_t frameMs, int polycount)
      : log_(log), clock_(clock), frameMs_(frameMs), polycount_(polycount) {}
  ~FakeProduction() override { log_.push_back("production.Destroyed"); }
  int Render(int time) override {
    log_.push_back("production.Render " + std::to_string(time));
    times.push_back(time);
    clock_.Advance(frameMs_);
    return polycount_;
  }
  std::vector<int> times;

 private:
  CallLog& log_;
  FakeClock& clock_;
  uint32_t frameMs_;
  int polycount_;
};
