#pragma once
// The signals that end, break or suspend a run, and the terminal that every way out of the
// process puts back as it was. This is the only state a signal handler touches.

#include <poll.h>
#include <termios.h>

#include <string_view>

namespace merv::signals {

// Installs the handlers, once a process: SIGINT remembers a break; SIGTERM, SIGHUP and SIGQUIT
// ask the run to end, and a second one ends the process at once; SIGTSTP suspends with the
// terminal restored and SIGCONT takes raw mode up again; a signal that kills the process
// restores the terminal first. SIGPIPE is ignored: a write to a closed pipe fails with EPIPE
// instead; so is SIGXFSZ: a write beyond the file-size limit fails with EFBIG.
void install();

// Whether a break was remembered since the last call; forgets it.
bool takeBreak();
// Whether a break was remembered since the last takeBreak(); keeps it.
bool breakRemembered();
// A SIGTERM, SIGHUP or SIGQUIT came: the run is to end as at the break.
bool terminationRequested();

// Sets the terminal `fd` to `raw` and remembers `saved`, which releaseTerminal() restores, and
// so do exit() and every signal that ends or stops the process.
void holdTerminal(int fd, const termios& saved, const termios& raw);
void releaseTerminal();
// `bytes` (the terminal's default cursor shape) are written to `fd` (standard output) when a
// signal or exit() ends the process with the terminal still held. They must outlive the
// process's handlers: a constant.
void writeWhenRestoringTerminal(int fd, std::string_view bytes);

enum class Wait { Ready, TimedOut, Interrupted };
// What ends a wait before its time: nothing, a termination, or a break or a termination.
enum class EndedBy { Nothing, Termination, BreakOrTermination };

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), or `timeoutMs` milliseconds
// passed (negative: no limit); a negative `fd` only waits out the time. What `endedBy` names,
// when it is pending or arrives meanwhile, ends the wait at once; other signals do not.
Wait waitFor(int fd, short events, int timeoutMs, EndedBy endedBy);
// The wait for a file or a device: true when `fd` is ready, false when the time passed. A
// termination ends it with TerminationRequested.
bool awaitUnlessEnding(int fd, short events, int timeoutMs);
// The keyboard's wait for input: a break or a termination ends it.
inline Wait waitForInput(int fd, int timeoutMs) {
  return waitFor(fd, POLLIN, timeoutMs, EndedBy::BreakOrTermination);
}

// Ends the process by `signal` with its default action, once the terminal is restored: for
// a process that is to end as that signal ends it (a closed pipe on standard output ends by
// SIGPIPE, once the report is closed).
[[noreturn]] void endBySignal(int signal);

// SIGINT from now on ends the work as SIGTERM does: for a run that asks no questions (a
// scripted run), since no key read would notice a remembered break.
void endWorkOnInterrupt();
// The system's name of the signal that asked the run to end ("Terminated"), or "".
const char* terminationSignalName();
// Ends the work with TerminationRequested when an ending signal came.
void endIfTerminationRequested();

}  // namespace merv::signals
