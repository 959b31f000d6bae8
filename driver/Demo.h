// The demo's run: the session over the built-in production on the music clock, with the
// start-up order and console log of the original demo: window and GL context, then sound,
// then the production, the frames, and teardown in reverse. main() hands it the platform
// and the music; tests hand it a scripted platform, music and build.
#pragma once

#include <functional>
#include <iosfwd>

#include "driver/Session.h"

class Platform;
namespace sound {
class Music;
}

constexpr int ExitAfterRun = 1;     // after a normal run or an early quit (1, not 0, means success)
constexpr int ExitStartFailed = 0;  // when start-up failed

struct DemoParts {
  Platform& platform;
  sound::Music& music;
  std::ostream& console;
  bool fullscreen;                       // the only difference between the two builds
  std::function<bool()> soundSupported;  // the sound libraries' version check; empty: none
  ScriptBuilder build;                   // empty: BuildScript; tests script the production
};

// The whole run: start-up, frame loop, shutdown. Returns the process exit status
// (ExitAfterRun or ExitStartFailed).
int RunDemo(const DemoParts& parts);
