#include "platform/process/signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "failure/exit_status.h"
#include "failure/run_end.h"

namespace merv::signals {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// The exit status of a shell for a process that a signal ended: 128 and the signal's number.
constexpr int kExitSignalBase = 128;

volatile std::sig_atomic_t breakPending = 0;
volatile std::sig_atomic_t terminationPending = 0;
volatile std::sig_atomic_t terminalHeld = 0;
volatile std::sig_atomic_t restoreFd = -1;
std::string_view restoreBytes;
int terminalFd = -1;
termios savedAttributes{};
termios rawAttributes{};
bool installed = false;

// Changing the attributes from the background would stop the process with SIGTTOU; with it
// blocked the change is made.
void setAttributes(const termios& attributes) {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &previous);
  tcsetattr(terminalFd, TCSANOW, &attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Safe in a signal handler.
void restoreTerminal() {
  if (!terminalHeld) return;
  int saved = errno;
  setAttributes(savedAttributes);
  if (restoreFd >= 0) {
    [[maybe_unused]] ssize_t ignored = write(restoreFd, restoreBytes.data(), restoreBytes.size());
  }
  errno = saved;
}

bool inForeground() { return tcgetpgrp(terminalFd) == getpgrp(); }

extern "C" void onBreak(int) { breakPending = 1; }

// The first ending signal is remembered by its number; a second ends the process at once.
extern "C" void onTermination(int signal) {
  if (terminationPending) {
    restoreTerminal();
    _exit(kExitBreak);
  }
  terminationPending = signal;
}

extern "C" void onSuspend(int) {
  restoreTerminal();
  raise(SIGSTOP);
}

// Back in the foreground after a suspension: raw mode again. In the background the terminal
// is left to the shell; the next key read stops the process until it is brought back.
extern "C" void onContinue(int) {
  if (!terminalHeld) return;
  int saved = errno;
  if (inForeground()) setAttributes(rawAttributes);
  errno = saved;
}

extern "C" void onFatal(int signal) {
  restoreTerminal();
  raise(signal);  // the default action again, by SA_RESETHAND
}

extern "C" void restoreAtExit() { restoreTerminal(); }

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep other writes whole; the waits (for a key, a file, a printer)
  // use ppoll, which a signal always interrupts.
  action.sa_flags = SA_RESTART | flags;
  sigaction(signal, &action, nullptr);
}

// The signals whose handlers set the flags that end a wait.
sigset_t flagSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  for (int signal : kTerminationSignals) sigaddset(&set, signal);
  return set;
}

bool endsWait(EndedBy endedBy) {
  switch (endedBy) {
    case EndedBy::Nothing: return false;
    case EndedBy::Termination: return terminationPending != 0;
    case EndedBy::BreakOrTermination: return terminationPending != 0 || breakPending != 0;
  }
  return false;
}

timespec timespecOf(std::chrono::nanoseconds left) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>((left - seconds).count())};
}

}  // namespace

void install() {
  if (installed) return;
  installed = true;
  handle(SIGINT, onBreak, 0);
  for (int signal : kTerminationSignals) handle(signal, onTermination, 0);
  handle(SIGTSTP, onSuspend, 0);
  handle(SIGCONT, onContinue, 0);
  for (int signal : kFatalSignals) handle(signal, onFatal, SA_RESETHAND | SA_NODEFER);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::atexit(restoreAtExit);
}

bool takeBreak() {
  if (!breakPending) return false;
  breakPending = 0;
  return true;
}

bool breakRemembered() { return breakPending != 0; }

bool terminationRequested() { return terminationPending != 0; }

void holdTerminal(int fd, const termios& saved, const termios& raw) {
  terminalFd = fd;
  savedAttributes = saved;
  rawAttributes = raw;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // a handler sees them all or none
  terminalHeld = 1;
  setAttributes(rawAttributes);
}

void releaseTerminal() {
  if (!terminalHeld) return;
  setAttributes(savedAttributes);
  terminalHeld = 0;
}

void writeWhenRestoringTerminal(int fd, std::string_view bytes) {
  restoreBytes = bytes;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // a handler sees the bytes before the fd
  restoreFd = fd;
}

Wait waitFor(int fd, short events, int timeoutMs, EndedBy endedBy) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The signals that set the flags are blocked from the check of the flags until ppoll waits,
  // so one that comes in between still interrupts the wait.
  sigset_t flags = flagSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &flags, &previous);
  Wait result = Wait::Interrupted;
  while (!endsWait(endedBy)) {
    std::chrono::nanoseconds left = deadline - Clock::now();
    if (timeoutMs >= 0 && left.count() < 0) left = left.zero();
    timespec limit = timespecOf(left);
    pollfd target{fd, events, 0};
    int ready = ppoll(&target, fd < 0 ? 0 : 1, timeoutMs < 0 ? nullptr : &limit, &previous);
    if (ready > 0 || (ready < 0 && errno != EINTR)) {
      result = Wait::Ready;  // the call that follows gives the data, the end or the error
      break;
    }
    if (ready == 0) {
      result = Wait::TimedOut;
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

void endBySignal(int signal) {
  restoreTerminal();
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(kExitSignalBase + signal);  // a signal whose default action does not end the process
}

void endWorkOnInterrupt() { handle(SIGINT, onTermination, 0); }

const char* terminationSignalName() {
  return terminationPending != 0 ? strsignal(terminationPending) : "";
}

void endIfTerminationRequested() {
  if (terminationPending != 0) throw TerminationRequested(terminationSignalName());
}

bool awaitUnlessEnding(int fd, short events, int timeoutMs) {
  switch (waitFor(fd, events, timeoutMs, EndedBy::Termination)) {
    case Wait::Ready: return true;
    case Wait::TimedOut: return false;
    case Wait::Interrupted: break;
  }
  throw TerminationRequested(terminationSignalName());
}

}  // namespace merv::signals
