// The headless-tool helper: the offscreen video driver is chosen only when no
// driver is named and no display exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/SdlPlatform.h"

namespace {

struct EnvCase {
  const char* Driver;  // null: unset
  const char* Display;
  const char* Wayland;
  bool Chosen;
  const char* DriverAfter;
};

void SetOrUnset(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

TEST(OffscreenChoice, OnlyWithoutDriverOrDisplay) {
  const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(names[i]);
    had[i] = value != nullptr;
    if (value) saved[i] = value;
  }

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
    SetOrUnset("SDL_VIDEODRIVER", c.Driver);
    SetOrUnset("DISPLAY", c.Display);
    SetOrUnset("WAYLAND_DISPLAY", c.Wayland);
    EXPECT_EQ(SdlPlatform::UseOffscreenDriverWithoutDisplay(), c.Chosen);
    const char* after = std::getenv("SDL_VIDEODRIVER");
    if (c.DriverAfter) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.DriverAfter);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }

  for (int i = 0; i < 3; ++i) SetOrUnset(names[i], had[i] ? saved[i].c_str() : nullptr);
}

}  // namespace
