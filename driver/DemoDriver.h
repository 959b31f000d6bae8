// The demo driver: start-up in a fixed order (window and GL context, then sound, then the
// production), the frame loop, and teardown in reverse order, with the console log.
// It owns the window and the production; main() wires the real window, clock and sound
// (DemoBindings.h) into it, tests wire fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>

#include "driver/FrameLoop.h"
#include "driver/Production.h"

// What the driver needs of the window beyond the loop: creation, context, teardown.
class DemoWindow : public LoopWindow {
 public:
  // Opens the window with its GL context; on success it exists, hidden, no context current.
  virtual bool Create(const char* title, int x, int y, int width, int height, int samples, bool fullscreen) = 0;
  virtual bool MakeCurrent() = 0;
  virtual void Show() = 0;
  virtual void ClearToBlank() = 0;  // clears the back buffer to transparent black
  virtual void Close() = 0;         // frees what Create made; safe after a failed Create
};

// What the driver needs of the sound library: one looping music stream on one channel.
class DemoMusic : public MusicPosition {
 public:
  virtual bool Create() = 0;                  // creates the sound system object
  virtual bool LibrariesSupported() = 0;      // the sound libraries are new enough to play the production
  virtual void Init(int maxChannels, unsigned flags) = 0;
  virtual void OpenStream(const char* fileName, unsigned mode) = 0;
  virtual void Play() = 0;                    // starts the stream on a free channel, from 0 ms
  virtual void Release() = 0;                 // releases sound, closes and releases the system; safe in any state
};

constexpr int ExitAfterRun = 1;        // after a normal run or an early quit (1, not 0, means success)
constexpr int ExitStartFailed = 0;     // when start-up failed

// Builds the production in the window's (current) context; presentBlankFrame is called between stages.
using ProductionFactory =
    std::function<std::unique_ptr<Production>(DemoWindow& window, const std::function<void()>& presentBlankFrame)>;

class DemoDriver {
 public:
  struct Parts {
    std::function<std::unique_ptr<DemoWindow>()> makeWindow;  // called once by InitOpenGL
    DemoMusic& music;
    LoopClock& clock;
    ProductionFactory buildProduction;
    std::ostream& console;
    bool fullscreen;  // the only difference between the two builds
  };

  explicit DemoDriver(Parts parts);
  ~DemoDriver();  // kills the window if a run left it open

  // The whole run: start-up, frame loop, shutdown. Returns the process exit status
  // (ExitAfterRun or ExitStartFailed).
  int Run();

  // Creates and opens the window ("Init OpenGL ... ok!"/"failed!"); on failure kills it again.
  bool InitOpenGL();
  // Closes and destroys the window ("Kill OpenGL ... ok!"); prints nothing when there is none.
  bool KillOpenGL();
  // Shows one black frame and pumps messages (a quit request stays pending for the loop).
  void PresentBlankFrame();
  // Builds the production in the open window through the factory, with PresentBlankFrame
  // between its stages; null when it could not be built.
  std::unique_ptr<Production> BuildProduction();

 private:
  Parts parts_;
  std::unique_ptr<DemoWindow> window_;
};
