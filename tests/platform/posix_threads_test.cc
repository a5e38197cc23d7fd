// Threads beside the run: the work runs and is waited for, the signals the run acts on never
// reach it, and a machine that cannot give one (one core, no room for a stack) gives none.

#include "platform/process/posix_threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "support/sanitizers.h"

namespace merv {
namespace {

// A thread is given only where the process may run on two cores or more.
bool twoCoresToRunOn() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) >= 2;
}

TEST(PosixThreads, RunTheWorkWithTheRunsSignalsBlockedAndAreWaitedFor) {
  ASSERT_TRUE(twoCoresToRunOn()) << "the test needs two cores to run on";
  sigset_t mask;
  sigemptyset(&mask);
  std::atomic<bool> done = false;
  PosixThreads threads;
  std::unique_ptr<Thread> thread = threads.start([&] {
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    done = true;
  });
  ASSERT_NE(thread, nullptr);
  thread.reset();
  EXPECT_TRUE(done);
  const std::map<int, bool> blocked = {
      {SIGINT, true},   {SIGTERM, true},  {SIGHUP, true},   {SIGQUIT, true},  {SIGTSTP, true},
      {SIGCONT, true},  {SIGPIPE, true},  {SIGSEGV, false}, {SIGBUS, false},  {SIGFPE, false},
      {SIGILL, false},  {SIGABRT, false},
  };
  for (const auto& [signal, expected] : blocked) {
    EXPECT_EQ(sigismember(&mask, signal) == 1, expected) << strsignal(signal);
  }
}

// In a child, so that the limits stay there.
int startedInChild(void (*limit)()) {
  pid_t child = fork();
  if (child == 0) {
    limit();
    PosixThreads threads;
    std::unique_ptr<Thread> thread = threads.start([] {});
    _exit(thread ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void oneCore() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
}

TEST(PosixThreads, GiveNoneOnOneCore) {
  ASSERT_TRUE(twoCoresToRunOn()) << "the test needs two cores to run on";
  EXPECT_EQ(startedInChild([] {}), 1) << "no thread without a limit";
  EXPECT_EQ(startedInChild(oneCore), 0);
}

// Left out of a sanitized build (support/sanitizers.h).
#ifndef MERV_UNDER_SANITIZERS
// Just what the process uses now: no room for another stack. A stack that the C library kept
// from an ended thread is taken first, by a thread that stays.
void noAddressSpaceLeft() {
  static std::unique_ptr<Thread> staying = PosixThreads().start([] { pause(); });  // to _exit
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  rlimit limit{used + 4096, used + 4096};
  setrlimit(RLIMIT_AS, &limit);
}

TEST(PosixThreads, GiveNoneWithoutRoomForTheStack) {
  ASSERT_TRUE(twoCoresToRunOn()) << "the test needs two cores to run on";
  EXPECT_EQ(startedInChild(noAddressSpaceLeft), 0);
}
#endif

}  // namespace
}  // namespace merv
