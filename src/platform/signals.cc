#include "platform/signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/ansi_display.h"

namespace merv::signals {

namespace {

// The exit status of a break: the process ends before the run reached a safe point.
constexpr int kExitBreak = 130;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

volatile std::sig_atomic_t breakPending = 0;
volatile std::sig_atomic_t terminationPending = 0;
volatile std::sig_atomic_t terminalHeld = 0;
volatile std::sig_atomic_t cursorFd = -1;
int terminalFd = -1;
termios savedAttributes{};
termios rawAttributes{};
bool installed = false;
volatile std::sig_atomic_t stopSignal = 0;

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
  if (cursorFd >= 0) {
    [[maybe_unused]] ssize_t ignored =
        write(cursorFd, kDefaultCursorShape.data(), kDefaultCursorShape.size());
  }
  errno = saved;
}

bool inForeground() { return tcgetpgrp(terminalFd) == getpgrp(); }

extern "C" void onBreak(int) { breakPending = 1; }

extern "C" void onTermination(int) {
  if (terminationPending) {
    restoreTerminal();
    _exit(kExitBreak);
  }
  terminationPending = 1;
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

extern "C" void onStopRequest(int signal) {
  if (stopSignal == 0) {
    stopSignal = signal;
    return;
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep other writes whole; the wait for a key uses ppoll, which a
  // signal always interrupts.
  action.sa_flags = SA_RESTART | flags;
  sigaction(signal, &action, nullptr);
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void install() {
  if (installed) return;
  installed = true;
  handle(SIGINT, onBreak, 0);
  handle(SIGTERM, onTermination, 0);
  handle(SIGHUP, onTermination, 0);
  handle(SIGTSTP, onSuspend, 0);
  handle(SIGCONT, onContinue, 0);
  for (int signal : kFatalSignals) handle(signal, onFatal, SA_RESETHAND | SA_NODEFER);
  std::signal(SIGPIPE, SIG_IGN);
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

void resetCursorShapeOnExit(int fd) { cursorFd = fd; }

Wait waitForInput(int fd, int timeoutMs) {
  // The ending signals are blocked from the check of their flags until ppoll waits, so one
  // that comes in between still interrupts the wait.
  sigset_t ending = endingSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &ending, &previous);
  Wait result = Wait::Interrupted;
  if (!breakPending && !terminationPending) {
    pollfd input{fd, POLLIN, 0};
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    int ready = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &previous);
    if (ready > 0 || (ready < 0 && errno != EINTR)) {
      result = Wait::Readable;  // the read that follows gives the data, the end or the error
    } else if (ready == 0) {
      result = Wait::TimedOut;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

void installStopRequests() {
  for (int signal : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = onStopRequest;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int stopRequested() { return stopSignal; }

}  // namespace merv::signals
