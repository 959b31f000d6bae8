// The demo driver: start-up in a fixed order (window and GL context, then sound, then the
// production), the frame loop, and teardown in reverse order, with the console log.
// It owns the window and the production; main() hands it the platform, the music and the
// production's build, tests hand it a scripted platform and music.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>

#include "production/Production.h"

class GLWindow;
class Platform;
namespace sound {
class Music;
}

constexpr int ExitAfterRun = 1;     // after a normal run or an early quit (1, not 0, means success)
constexpr int ExitStartFailed = 0;  // when start-up failed

// The window every production tool opens: 1024 x 768, no multisampling.
constexpr int WindowWidth = 1024;
constexpr int WindowHeight = 768;

// Opens the production's window with its GL context, titled `title`, hidden, no context
// current ("Init OpenGL ... ok!" or "failed!"). Null when it cannot be opened; then
// nothing is left open.
std::unique_ptr<GLWindow> InitOpenGL(Platform& platform, const char* title, bool fullscreen, std::ostream& console,
                                     int width = WindowWidth, int height = WindowHeight);

// Closes and destroys the window ("Kill OpenGL ... ok!"); prints nothing without one.
void KillOpenGL(std::unique_ptr<GLWindow>& window, std::ostream& console);

// Shows one black frame and pumps messages (a quit request stays pending for the loop).
void PresentBlankFrame(GLWindow& window);

// Builds the production in the window's (current) context; presentBlankFrame is called
// between stages. Null when it could not be built.
using ProductionFactory =
    std::function<std::unique_ptr<Production>(GLWindow& window, const std::function<void()>& presentBlankFrame)>;

class DemoDriver {
 public:
  struct Parts {
    Platform& platform;
    sound::Music& music;
    ProductionFactory buildProduction;
    std::ostream& console;
    bool fullscreen;                       // the only difference between the two builds
    std::function<bool()> soundSupported;  // the sound libraries' version check
  };

  explicit DemoDriver(Parts parts);
  ~DemoDriver();  // kills the window if a run left it open

  // The whole run: start-up, frame loop, shutdown. Returns the process exit status
  // (ExitAfterRun or ExitStartFailed).
  int Run();

 private:
  // A start-up step that cannot go on says why, then leaves nothing behind.
  int Abandon(const char* reason);

  Parts Setup;
  std::unique_ptr<GLWindow> Window;
};
