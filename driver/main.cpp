// The demo's entry point: wires the real platform, music and the built-in production into
// the driver and runs the production once. Built twice, as `demo` (fullscreen) and
// `demo-windowed`; the builds differ only in NOCTURNE_FULLSCREEN. Exit status: 1 after a
// run, 0 when start-up failed.
#include <iostream>

#include "driver/DemoDriver.h"
#include "platform/SdlPlatform.h"
#include "production/Production.h"
#include "sound/LibraryVersion.h"
#include "sound/StreamMusic.h"

#ifndef NOCTURNE_FULLSCREEN
#error "NOCTURNE_FULLSCREEN must be defined as 0 or 1 by the build"
#endif

int main() {
  constexpr bool Fullscreen = NOCTURNE_FULLSCREEN != 0;
  SdlPlatform platform;
  sound::StreamMusic music;
  DemoDriver driver(DemoDriver::Parts{
      platform,
      music,
      BuildProduction,
      std::cout,
      Fullscreen,
      sound::SoundLibrariesSupported,
  });
  return driver.Run();
}
