#pragma once
// The signals that end, break or suspend a run, and the terminal that every way out of the
// process puts back as it was. This is the only state a signal handler touches.

#include <poll.h>
#include <termios.h>

#include <string_view>

namespace merv::signals {

// Installs the handlers, once a process. SIGINT remembers a break, and a second one before the
// next key read asks the run to end. SIGTERM, SIGHUP and SIGQUIT ask the run to end as at the
// break; so does every other signal whose default action ends a process (SIGUSR1, SIGALRM,
// SIGXCPU and the like), and the process then ends by that signal once the run has closed
// its files. Further ending signals are remembered only, unless the process is blocked on
// something that may never come (see UnboundedWait): then one ends it at once, the terminal
// restored. SIGTSTP suspends with the terminal restored and SIGCONT takes raw mode up again
// in the foreground; a fault (SIGSEGV and the like) restores the terminal and kills the
// process. SIGPIPE is ignored: a write to a closed pipe fails with EPIPE instead; so is
// SIGXFSZ: a write beyond the file-size limit fails with EFBIG.
void install();

// Whether a break was remembered since the last call; forgets it.
bool takeBreak();
// Whether a break was remembered since the last takeBreak(); keeps it.
bool breakRemembered();
// An ending signal came: the run is to end as at the break.
bool terminationRequested();

// The dialogue's terminal `fd`, its attributes `saved` as they were and `raw` as the keyboard
// wants them. Raw mode is set only in the terminal's foreground: in the background the
// process stops first (SIGTTOU), as full-screen programs do, and takes raw mode when it is
// continued in the foreground. releaseTerminal() restores `saved`, and so do exit() and every
// signal that ends or stops the process.
void holdTerminal(int fd, const termios& saved, const termios& raw);
void releaseTerminal();
// `bytes` (the terminal's default cursor shape) are written to `fd` (standard output) when a
// signal or exit() ends the process with the terminal still held. They must outlive the
// process's handlers: a constant.
void writeWhenRestoringTerminal(int fd, std::string_view bytes);

enum class Foreground { Reached, EndingCame, Unreachable };
// Until the process is in the foreground of its terminal `fd` (at once when it is, or when
// `fd` is not its controlling terminal). In the background it stops by `stopSignal` (SIGTTIN
// before a read, SIGTTOU before a write or a change of the modes), as the terminal would stop
// it, until it is continued in the foreground; an ending signal ends the wait (EndingCame),
// so that a job stopped in the background ends at the first `kill`. Unreachable: the
// process cannot be stopped (an orphaned process group, the signal ignored).
Foreground awaitForeground(int fd, int stopSignal);
// Whether merv may write to the terminal `fd` now, after it waited for the foreground where
// the terminal would stop a write from the background (TOSTOP) or where the dialogue holds the
// terminal. A merv that ends in the background writes nothing to the terminal.
bool mayWriteTerminal(int fd);

// A scope in which the process may wait for something that may never come: a write to a
// terminal stopped with Ctrl-S, or to a pipe or FIFO that nobody reads. Once it has waited
// there for a moment, a further ending signal ends the process at once, since the run could
// not end of itself; before that moment a signal is remembered as everywhere else, so that
// writes that go through end the run whole.
class UnboundedWait {
 public:
  UnboundedWait();
  ~UnboundedWait();
  UnboundedWait(const UnboundedWait&) = delete;
  UnboundedWait& operator=(const UnboundedWait&) = delete;

 private:
  bool outermost_;
};

enum class Wait { Ready, TimedOut, Interrupted };
// What ends a wait before its time: nothing, a termination, or a break or a termination.
enum class EndedBy { Nothing, Termination, BreakOrTermination };

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), or `timeoutMs` milliseconds
// passed (negative: no limit); a negative `fd` only waits out the time. What `endedBy` names,
// when it is pending or arrives meanwhile, ends the wait at once; other signals do not.
Wait waitFor(int fd, short events, int timeoutMs, EndedBy endedBy);
// The wait for a file or a device: true when `fd` is ready, false when the time passed. A
// termination ends it with TerminationRequested, and so does a break, which while merv waits
// for what is not a disk file acts at once instead of at the next key read.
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
// Ends the work with TerminationRequested when what `endedBy` names came; a break that ends
// it ends the run from then on (breakEndsTheRun).
void endIfRequested(EndedBy endedBy = EndedBy::Termination);
// A break that ended a wait on what is not a disk file ends the run from now on, as an
// ending signal does: so every later wait, and the next chunk of a compare file, end it too.
void breakEndsTheRun();

// The signal that the process is to end by once the run has closed its files, or 0: an
// ending signal other than the break's four (SIGINT, SIGTERM, SIGHUP, SIGQUIT).
int signalToEndBy();
// Ends the process by `signal` with its default action, so that its parent sees what ended
// it, once the run has closed its files: standard output flushed, the terminal restored. For
// the signal given by signalToEndBy(), and for SIGPIPE where standard output is a pipe whose
// reader went away.
[[noreturn]] void endBySignal(int signal);

}  // namespace merv::signals
