// A scripted production (a Script whose frames are scripted) for the session and demo tests, run over a FakePlatform
// and a FakeMusic: its frames go into the platform's call log beside the window's and the
// music's calls, each frame moves the platform's clock on by the time a frame takes, and
// it can press Escape (or close the window) during a chosen frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "production/Script.h"
#include "support/FakePlatform.h"

class FakeProduction : public Script {
 public:
  FakeProduction(FakePlatform& platform, uint32_t frameMs, int polycount)
      : Machine(platform), FrameMs(frameMs), PolyCount(polycount) {}
  ~FakeProduction() override { Machine.Calls.push_back("production.Destroyed"); }

  int Render(int time) override {
    Machine.Calls.push_back("production.Render " + std::to_string(time));
    Times.push_back(time);
    Machine.AdvanceClock(FrameMs);
    if (static_cast<int>(Times.size()) == QuitDuringFrame) Machine.QueueEvent(Quit);
    return PolyCount;
  }

  int QuitDuringFrame = 0;  // 1-based; 0: never
  Event Quit{Event::Kind::KeyDown, KeyEscape, false};
  std::vector<int> Times;   // timeline time of every frame rendered

 private:
  FakePlatform& Machine;
  uint32_t FrameMs;
  int PolyCount;
};
