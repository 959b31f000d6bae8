// The demo's entry point: the real platform and music handed to the demo's run, which plays
// the built-in production once. Built twice, as `demo` (fullscreen) and `demo-windowed`; the
// builds differ only in NOCTURNE_FULLSCREEN. Exit status: 1 after a run, 0 when start-up
// failed.
#include <iostream>

#include "driver/Demo.h"
#include "platform/SdlPlatform.h"
#include "sound/LibraryVersion.h"
#include "sound/StreamMusic.h"

#ifndef NOCTURNE_FULLSCREEN
#error "NOCTURNE_FULLSCREEN must be defined as 0 or 1 by the build"
#endif

int main() {
  constexpr bool Fullscreen = NOCTURNE_FULLSCREEN != 0;
  SdlPlatform platform;
  sound::StreamMusic music;
  return RunDemo(DemoParts{platform, music, std::cout, Fullscreen, sound::SoundLibrariesSupported, {}});
}
