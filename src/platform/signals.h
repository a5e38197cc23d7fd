#pragma once
// The signals that end, break or suspend a run, and the terminal that every way out of the
// process puts back as it was. This is the only state a signal handler touches.

#include <termios.h>

namespace merv::signals {

// Installs the handlers, once a process: SIGINT remembers a break; SIGTERM and SIGHUP ask the
// run to end, and a second one ends the process at once; SIGTSTP suspends with the terminal
// restored and SIGCONT takes raw mode up again; a signal that kills the process restores the
// terminal first. SIGPIPE is ignored: a write to a closed pipe fails with EPIPE instead.
void install();

// Whether a break was remembered since the last call; forgets it.
bool takeBreak();
// Whether a break was remembered since the last takeBreak(); keeps it.
bool breakRemembered();
// A SIGTERM or SIGHUP came: the run is to end as at the break.
bool terminationRequested();

// Sets the terminal `fd` to `raw` and remembers `saved`, which releaseTerminal() restores, and
// so do exit() and every signal that ends or stops the process.
void holdTerminal(int fd, const termios& saved, const termios& raw);
void releaseTerminal();
// The terminal on `fd` (standard output) gets its default cursor shape again when a signal
// or exit() ends the process with the terminal still held.
void resetCursorShapeOnExit(int fd);

enum class Wait { Readable, TimedOut, Interrupted };
// Waits until `fd` has input or `timeoutMs` milliseconds passed (negative: no limit). A break
// or a termination that is pending, or a signal that arrives meanwhile, ends the wait at once.
Wait waitForInput(int fd, int timeoutMs);

// For a program that must stop its work cleanly instead of ending at once (merv-catalogue),
// installed instead of install(): SIGINT, SIGTERM and SIGHUP ask the work to stop and cut
// short a system call that waits (such calls are not restarted); a second one ends the
// process as the signal does by default. SIGXFSZ is ignored, so a write past a file-size
// limit fails with EFBIG instead of killing the process.
void installStopRequests();
// The signal that asked the work to stop, or 0.
int stopRequested();

}  // namespace merv::signals
