// A scripted production for the demo driver and frame loop tests, run over a FakePlatform
// and a FakeMusic: its frames go into the platform's call log beside the window's and the
// music's calls, each frame moves the platform's clock on by the time a frame takes, and
// it can press Escape (or close the window) during a chosen frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "production/Production.h"
#include "support/FakePlatform.h"

class FakeProduction : public Production {
 public:
  FakeProduction(FakePlatform& platform, uint32_t frameMs, int polycount)
      : Machine(platform), FrameMs(frameMs), Polycount(polycount) {}
  ~FakeProduction() override { Machine.Calls.push_back("production.Destroyed"); }

  int Render(int time) override {
    Machine.Calls.push_back("production.Render " + std::to_string(time));
    Times.push_back(time);
    Machine.AdvanceClock(FrameMs);
    if (static_cast<int>(Times.size()) == QuitDuringFrame) Machine.QueueEvent(Quit);
    return Polycount;
  }

  int QuitDuringFrame = 0;  // 1-based; 0: never
  Event Quit{Event::Kind::KeyDown, KeyEscape, false};
  std::vector<int> Times;   // timeline time of every frame rendered

 private:
  FakePlatform& Machine;
  uint32_t FrameMs;
  int Polycount;
};
