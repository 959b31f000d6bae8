// The demo's entry point: wires the real window, clock and sound into the driver and runs
// the production once. Built twice, as `demo` (fullscreen) and `demo-windowed`; the builds
// differ only in NOCTURNE_FULLSCREEN. Exit status: 1 after a run, 0 when start-up failed.
#include <iostream>
#include <memory>

#include "driver/DemoBindings.h"
#include "driver/DemoDriver.h"
#include "platform/SdlPlatform.h"

#ifndef NOCTURNE_FULLSCREEN
#error "NOCTURNE_FULLSCREEN must be defined as 0 or 1 by the build"
#endif

int main() {
  constexpr bool Fullscreen = NOCTURNE_FULLSCREEN != 0;
  SdlPlatform platform;
  PlatformClock clock(platform);
  SoundMusic music;
  DemoDriver driver(DemoDriver::Parts{
      [&platform] { return std::make_unique<GLDemoWindow>(platform); },
      music,
      clock,
      BuildProductionInWindow,
      std::cout,
      Fullscreen,
  });
  return driver.Run();
}
