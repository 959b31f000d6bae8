// ScriptedSdlPlatform: queued events first, then SDL's; recorded titles and swaps.
#include "support/ScriptedSdlPlatform.h"


bool ScriptedSdlPlatform::PollEvent(Event& event) {
  // Queued events are handed out in order, and SDL is asked only once the queue is empty.
  if (!Queue.empty()) {
    event = Queue.front();
    Queue.pop_front();
    return true;
  }
  return SdlPlatform::PollEvent(event);
}

void ScriptedSdlPlatform::SetTitle(WindowHandle window, const char* title) {
  Titles.emplace_back(title);
  SdlPlatform::SetTitle(window, title);
}

void ScriptedSdlPlatform::Swap(WindowHandle window) {
  ++Swaps;
  SdlPlatform::Swap(window);
}

// Nothing is passed to SDL, so no real time passes. The total grows, and so does the clock Ticks
// reads.
void ScriptedSdlPlatform::Sleep(uint32_t milliseconds) {
  SleptMs += milliseconds;
  Clock += milliseconds;
}
