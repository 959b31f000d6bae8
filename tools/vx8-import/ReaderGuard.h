// The import runs in a child process: assimp crashes on some models, valid ones
// among them (a glTF skin without inverse bind matrices, in 5.2), and such a crash
// must end as a refusal with nothing left behind, not take the program down.
// Used by vx8-import's main.
#pragma once

#include <functional>
#include <string>

// Runs `work` in a child process: 0 when it returned 0, 1 when it returned
// anything else (having said why). When the child ends otherwise (a signal, or a
// crash handler's own exit), or the program is interrupted (SIGINT, SIGTERM)
// while it works, -1 is returned with the cause in `cause`.
int RunGuarded(const std::function<int()>& work, std::string& cause);
