// RunGuarded: fork, wait, and a crash or an interruption turned into a cause.
#include "tools/vx8-import/ReaderGuard.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile std::sig_atomic_t Interrupted = 0;
// The child's status for a failure it has reported itself. Any other non-zero end
// (a signal, or a status a crash handler such as AddressSanitizer's chose) is a crash.
constexpr int ReportedFailure = 64;

void OnInterrupt(int) { Interrupted = 1; }

}  // namespace

int RunGuarded(const std::function<int()>& work, std::string& cause) {
  std::fflush(stdout);
  std::fflush(stderr);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait returns to look at the flag
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const pid_t child = fork();
  if (child < 0) return work();  // no process to spare: the work runs here, unguarded
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const int status = work();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status == 0 ? 0 : ReportedFailure);  // the parent owns every file; nothing is torn down here
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      cause = std::string("the import process was lost (") + std::strerror(errno) + ")";
      return -1;
    }
    if (Interrupted) kill(child, SIGKILL);
  }
  if (WIFEXITED(status) && !Interrupted) {
    if (WEXITSTATUS(status) == 0) return 0;
    if (WEXITSTATUS(status) == ReportedFailure) return 1;
  }
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (Interrupted || signal == SIGINT || signal == SIGTERM) {
    cause = "interrupted";
    return -1;
  }
  const std::string how = signal != 0 ? strsignal(signal) : "it ended with status " + std::to_string(WEXITSTATUS(status));
  cause = "the model reader crashed on it (" + how + "); the file is damaged or uses something the reader mishandles";
  return -1;
}
