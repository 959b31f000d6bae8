// The headless-tool helper: the offscreen video driver is chosen only when no
// driver is named and no display exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/SdlPlatform.h"
#include "ScopedEnvironment.h"

namespace {

struct EnvCase {
  const char* Driver;  // null: unset
  const char* Display;
  const char* Wayland;
  bool Chosen;
  const char* DriverAfter;
};

TEST(OffscreenChoice, OnlyWithoutDriverOrDisplay) {
  ScopedEnvironment environment({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  const EnvCase cases[] = {
      {nullptr, nullptr, nullptr, true, "offscreen"},
      {"", nullptr, nullptr, true, "offscreen"},
      {"x11", nullptr, nullptr, false, "x11"},
      {nullptr, ":99", nullptr, false, nullptr},
      {nullptr, nullptr, "wayland-0", false, nullptr},
  };
  for (const EnvCase& c : cases) {
    SCOPED_TRACE(std::string("driver ") + (c.Driver ? c.Driver : "(unset)") + ", display " +
                 (c.Display ? c.Display : "(unset)") + ", wayland " + (c.Wayland ? c.Wayland : "(unset)"));
    ScopedEnvironment::Set("SDL_VIDEODRIVER", c.Driver);
    ScopedEnvironment::Set("DISPLAY", c.Display);
    ScopedEnvironment::Set("WAYLAND_DISPLAY", c.Wayland);
    EXPECT_EQ(SdlPlatform::UseOffscreenDriverWithoutDisplay(), c.Chosen);
    const char* after = std::getenv("SDL_VIDEODRIVER");
    if (c.DriverAfter) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.DriverAfter);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
}

}  // namespace
