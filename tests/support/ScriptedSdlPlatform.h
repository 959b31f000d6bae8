// ScriptedSdlPlatform: the real SDL platform (windows and GL, on the offscreen driver in
// tests) with input and time a test scripts, for code that draws for real and is steered
// by keys and time, such as the player. Queued events are handed out before SDL's own;
// Ticks reads a clock that only Sleep and AdvanceClock move, so a sleep costs no time;
// titles and swaps are recorded on their way to SDL.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/SdlPlatform.h"

class ScriptedSdlPlatform : public SdlPlatform {
 public:
  // Message boxes go to standard error: a test never waits for a click.
  ScriptedSdlPlatform() : SdlPlatform(MessageBoxes::StandardError) {}

  void QueueEvent(const Event& event) { Queue.push_back(event); }
  void QueueKey(int key, bool repeat = false, bool shift = false) {
    Queue.push_back(Event{Event::Kind::KeyDown, key, repeat, shift});
  }
  void AdvanceClock(uint32_t ms) { Clock += ms; }

  std::vector<std::string> Titles;  // every title set, in order
  int Swaps = 0;
  uint32_t SleptMs = 0;  // the sum of all Sleep calls

  bool PollEvent(Event& event) override;
  void SetTitle(WindowHandle window, const char* title) override;
  void Swap(WindowHandle window) override;
  uint32_t Ticks() override { return Clock; }
  void Sleep(uint32_t milliseconds) override;

 private:
  std::deque<Event> Queue;
  uint32_t Clock = 0;
};
