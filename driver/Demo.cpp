// The demo's run (see Demo.h). Console lines are flushed one by one so the log stays in
// order with the production's own lines and is complete even if the process is killed.
#include "driver/Demo.h"

#include <ostream>

#include "platform/Platform.h"
#include "production/Script.h"
#include "sound/Music.h"

int RunDemo(const DemoParts& parts) {
  constexpr bool MusicLoops = true;
  constexpr uint32_t PauseBeforeMusicMs = 10;
  const ProductionDescription production = BuiltInProduction();

  Session session(parts.platform, parts.console);
  // A start-up step that cannot go on says why, then leaves nothing behind (the
  // fullscreen build gets its desktop mode back).
  const auto abandon = [&](const char* reason) {
    parts.console << reason << std::endl;
    parts.music.Stop();
    session.CloseWindow();
    return ExitStartFailed;
  };

  if (!session.OpenWindow(production, parts.fullscreen ? Session::Show::Fullscreen : Session::Show::Window)) {
    return ExitStartFailed;
  }
  if (parts.soundSupported && !parts.soundSupported()) return abandon("Old version of FMOD");
  parts.music.Open(production.Music.c_str(), MusicLoops);
  if (!(parts.build ? session.Build(parts.build) : session.Build())) return abandon("Production could not be built");

  parts.platform.Sleep(PauseBeforeMusicMs);
  parts.music.Play();
  session.UseClock(parts.music, Session::Clock::RunsOut);
  session.Run();

  // Reverse order: the production refers to the window and its contexts.
  session.ReleaseScript();
  parts.music.Stop();
  session.CloseWindow();
  return ExitAfterRun;
}
