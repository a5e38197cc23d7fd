#include "platform/process/signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "failure/exit_status.h"
#include "failure/run_end.h"

namespace merv::signals {

namespace {

// The signals that end the run the break's way, with its exit status; SIGINT is the break.
constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The other catchable signals whose default action ends a process (real-time signals aside):
// the run ends as at the break, and then the process ends by the signal itself.
constexpr int kOtherEndingSignals[] = {
    SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS, SIGTRAP, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults: the process cannot go on, the report is left alone.
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// The exit status of a shell for a process that a signal ended: 128 and the signal's number.
constexpr int kExitSignalBase = 128;

// How long a wait that may never come lasts before a further ending signal takes it as
// blocked: longer than any write to a working terminal or pipe.
constexpr std::int64_t kBlockedAfterNs = 250'000'000;

volatile std::sig_atomic_t breakPending = 0;
volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t interruptEndsWork = 0;
volatile std::sig_atomic_t continues = 0;  // SIGCONT so far: tells a stop that did not happen
volatile std::sig_atomic_t terminalHeld = 0;
volatile std::sig_atomic_t rawInEffect = 0;
volatile std::sig_atomic_t restoreFd = -1;
std::string_view restoreBytes;
int terminalFd = -1;
termios savedAttributes{};
termios rawAttributes{};
bool installed = false;
// When the outermost UnboundedWait began (monotonic clock, ns), or 0.
std::atomic<std::int64_t> unboundedSince{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read by a signal handler");

template <typename Visit>
void forEachEndingSignal(Visit visit) {
  for (int signal : kBreakSignals) visit(signal);
  for (int signal : kOtherEndingSignals) visit(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
}

bool endsTheBreakWay(int signal) {
  for (int breakSignal : kBreakSignals) {
    if (signal == breakSignal) return true;
  }
  return false;
}

// The signals whose handlers set the flags or hold the terminal: none of them interrupts
// another's handler, and each is blocked where the flags are checked before a wait.
sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEachEndingSignal([&set](int signal) { sigaddset(&set, signal); });
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// Safe in a signal handler.
std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool blockedForAMoment() {
  std::int64_t since = unboundedSince.load();
  return since != 0 && monotonicNs() - since >= kBlockedAfterNs;
}

bool inForeground(int fd) {
  pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();  // not a controlling terminal: no job control
}

// The attributes are changed with the handled signals and SIGTTOU blocked: the flag that says
// whether raw mode is in effect always tells the truth to a handler, and a restore from the
// background is made instead of stopping the process.
void setAttributes(const termios& attributes, bool raw) {
  sigset_t blocked = handledSignals();
  sigaddset(&blocked, SIGTTOU);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  tcsetattr(terminalFd, TCSANOW, &attributes);
  rawInEffect = raw ? 1 : 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Only when the terminal takes the bytes at once: a terminal stopped with Ctrl-S would keep
// a handler waiting for ever.
void writeRestoreBytes() {
  if (restoreFd < 0) return;
  pollfd target{restoreFd, POLLOUT, 0};
  if (poll(&target, 1, 0) != 1 || (target.revents & POLLOUT) == 0) return;
  [[maybe_unused]] ssize_t ignored = write(restoreFd, restoreBytes.data(), restoreBytes.size());
}

// Safe in a signal handler.
void restoreTerminal() {
  if (!rawInEffect) return;
  int saved = errno;
  setAttributes(savedAttributes, false);
  writeRestoreBytes();
  errno = saved;
}

// Safe in a signal handler.
[[noreturn]] void dieBy(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(kExitSignalBase + signal);  // a signal whose default action does not end the process
}

// A further ending signal while the process is blocked: the run cannot end of itself.
[[noreturn]] void endNow(int signal) {
  restoreTerminal();
  if (!endsTheBreakWay(signal)) dieBy(signal);
  _exit(kExitBreak);
}

// The first ending signal is remembered by its number; a further one ends the process at
// once only where it is blocked on something that may never come.
extern "C" void onEnding(int signal) {
  if (endingSignal == 0) {
    endingSignal = signal;
  } else if (blockedForAMoment()) {
    endNow(signal);
  }
}

// The break is remembered until the next key read; pressed again before it, the break acts
// at once, as an ending signal does.
extern "C" void onInterrupt(int signal) {
  if (interruptEndsWork || breakPending) {
    onEnding(signal);
  } else {
    breakPending = 1;
  }
}

extern "C" void onSuspend(int) {
  restoreTerminal();
  raise(SIGSTOP);
}

// Back in the foreground after a suspension: raw mode again. In the background the terminal
// is left to the shell; the next key read waits for the foreground.
extern "C" void onContinue(int) {
  continues = continues + 1;
  if (!terminalHeld) return;
  int saved = errno;
  if (inForeground(terminalFd)) setAttributes(rawAttributes, true);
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
  action.sa_mask = handledSignals();
  // Restarted system calls keep other writes whole; the waits (for a key, a file, a printer)
  // use ppoll, which a signal always interrupts.
  action.sa_flags = SA_RESTART | flags;
  sigaction(signal, &action, nullptr);
}

bool endsWait(EndedBy endedBy) {
  switch (endedBy) {
    case EndedBy::Nothing: return false;
    case EndedBy::Termination: return endingSignal != 0;
    case EndedBy::BreakOrTermination: return endingSignal != 0 || breakPending != 0;
  }
  return false;
}

bool stopsBackgroundWrites(int fd) {
  termios attributes{};
  return tcgetattr(fd, &attributes) == 0 && (attributes.c_lflag & TOSTOP) != 0;
}

[[noreturn]] void endTheWork() {
  breakEndsTheRun();
  throw TerminationRequested(terminationSignalName());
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
  handle(SIGINT, onInterrupt, 0);
  forEachEndingSignal([](int signal) {
    if (signal != SIGINT) handle(signal, onEnding, 0);
  });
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

bool terminationRequested() { return endingSignal != 0; }

void holdTerminal(int fd, const termios& saved, const termios& raw) {
  terminalFd = fd;
  savedAttributes = saved;
  rawAttributes = raw;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // a handler sees them all or none
  terminalHeld = 1;
  if (awaitForeground(fd, SIGTTOU) == Foreground::Reached) setAttributes(rawAttributes, true);
}

// The terminal is let go first, so that no SIGCONT sets raw mode again behind the restore.
void releaseTerminal() {
  if (!terminalHeld) return;
  terminalHeld = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (rawInEffect) setAttributes(savedAttributes, false);
}

void writeWhenRestoringTerminal(int fd, std::string_view bytes) {
  restoreBytes = bytes;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // a handler sees the bytes before the fd
  restoreFd = fd;
}

// The stop is sent to the process group, as the terminal sends it. A stop that happened has
// been followed by a SIGCONT by the time kill() returns.
Foreground awaitForeground(int fd, int stopSignal) {
  while (!inForeground(fd)) {
    if (endingSignal != 0) return Foreground::EndingCame;
    std::sig_atomic_t before = continues;
    kill(0, stopSignal);
    if (continues == before && !inForeground(fd)) {
      return endingSignal != 0 ? Foreground::EndingCame : Foreground::Unreachable;
    }
  }
  return Foreground::Reached;
}

bool mayWriteTerminal(int fd) {
  if (inForeground(fd)) return true;
  if (endingSignal != 0) return false;
  if (!terminalHeld && !stopsBackgroundWrites(fd)) return true;
  return awaitForeground(fd, SIGTTOU) == Foreground::Reached;
}

UnboundedWait::UnboundedWait() {
  std::int64_t none = 0;
  outermost_ = unboundedSince.compare_exchange_strong(none, monotonicNs());
}

UnboundedWait::~UnboundedWait() {
  if (outermost_) unboundedSince.store(0);
}

Wait waitFor(int fd, short events, int timeoutMs, EndedBy endedBy) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The signals that set the flags are blocked from the check of the flags until ppoll waits,
  // so one that comes in between still interrupts the wait.
  sigset_t flags = handledSignals();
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

bool awaitUnlessEnding(int fd, short events, int timeoutMs) {
  // What is ready at once is taken even with a break pending: a printer that takes its bytes
  // is not waited for.
  switch (waitFor(fd, events, 0, EndedBy::Termination)) {
    case Wait::Ready: return true;
    case Wait::TimedOut:
      if (timeoutMs == 0) return false;
      break;
    case Wait::Interrupted: endTheWork();
  }
  switch (waitFor(fd, events, timeoutMs, EndedBy::BreakOrTermination)) {
    case Wait::Ready: return true;
    case Wait::TimedOut: return false;
    case Wait::Interrupted: break;
  }
  endTheWork();
}

void endWorkOnInterrupt() { interruptEndsWork = 1; }

const char* terminationSignalName() {
  return endingSignal != 0 ? strsignal(endingSignal) : "";
}

void endIfRequested(EndedBy endedBy) {
  if (endsWait(endedBy)) endTheWork();
}

void breakEndsTheRun() {
  sigset_t blocked = handledSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  if (breakPending && endingSignal == 0) endingSignal = SIGINT;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int signalToEndBy() {
  return endingSignal != 0 && !endsTheBreakWay(endingSignal) ? endingSignal : 0;
}

void endBySignal(int signal) {
  std::fflush(nullptr);
  restoreTerminal();
  dieBy(signal);
}

}  // namespace merv::signals
