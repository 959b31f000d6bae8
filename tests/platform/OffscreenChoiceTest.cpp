// The headless-tool helper: the offscreen video driver is chosen only when no
// driver is named and no display is reachable.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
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

// A listening X socket for display :N, removed again at the end of the test.
struct FakeXSocket {
  explicit FakeXSocket(int number) {
    mkdir("/tmp/.X11-unix", 01777);
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "/tmp/.X11-unix/X%d", number);
    unlink(Address.sun_path);
    Address.sun_family = AF_UNIX;
    Socket = socket(AF_UNIX, SOCK_STREAM, 0);
    Bound = Socket >= 0 && bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
  }
  ~FakeXSocket() {
    if (Bound) unlink(Address.sun_path);
    if (Socket >= 0) close(Socket);
  }
  sockaddr_un Address{};
  int Socket = -1;
  bool Bound = false;
};

TEST(OffscreenChoice, OnlyWithoutDriverOrDisplay) {
  ScopedEnvironment environment({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
  FakeXSocket live(977);
  ASSERT_TRUE(live.Bound) << "cannot make a socket for display :977";
  const EnvCase cases[] = {
      {nullptr, nullptr, nullptr, true, "offscreen"},
      {"", nullptr, nullptr, true, "offscreen"},
      {"x11", nullptr, nullptr, false, "x11"},
      {nullptr, ":977", nullptr, false, nullptr},       // a local display whose socket exists
      {nullptr, ":977.0", nullptr, false, nullptr},
      {nullptr, ":976", nullptr, true, "offscreen"},    // left over from a closed session
      {nullptr, "otherhost:0", nullptr, false, nullptr},  // remote: SDL tries it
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
