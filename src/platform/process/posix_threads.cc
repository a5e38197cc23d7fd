#include "platform/process/posix_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <new>
#include <utility>

namespace merv {

namespace {

// The signals a fault of the thread itself raises: they must reach the thread that caused
// them, so they stay open.
constexpr int kSynchronousSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

bool severalCoresToRunOn() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return false;
  return CPU_COUNT(&cores) > 1;
}

sigset_t asynchronousSignals() {
  sigset_t set;
  sigfillset(&set);
  for (int signal : kSynchronousSignals) sigdelset(&set, signal);
  return set;
}

class PosixThread final : public Thread {
 public:
  explicit PosixThread(std::function<void()> work) : work_(std::move(work)) {}
  ~PosixThread() override {
    if (started_) pthread_join(thread_, nullptr);
  }
  PosixThread(const PosixThread&) = delete;
  PosixThread& operator=(const PosixThread&) = delete;

  // A new thread takes the signal mask of the one that makes it: the signals are blocked for
  // the moment of the create, so none can reach it before it runs.
  bool start() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const std::size_t stack =
        std::max<std::size_t>(kThreadStackBytes, static_cast<std::size_t>(PTHREAD_STACK_MIN));
    if (pthread_attr_setstacksize(&attributes, stack) == 0) {
      sigset_t blocked = asynchronousSignals(), previous;
      pthread_sigmask(SIG_BLOCK, &blocked, &previous);
      started_ = pthread_create(&thread_, &attributes, &PosixThread::run, this) == 0;
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    pthread_attr_destroy(&attributes);
    return started_;
  }

 private:
  static void* run(void* self) {
    static_cast<PosixThread*>(self)->work_();
    return nullptr;
  }

  std::function<void()> work_;
  pthread_t thread_{};
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Thread> PosixThreads::start(std::function<void()> work) {
  if (!severalCoresToRunOn()) return nullptr;
  try {
    auto thread = std::make_unique<PosixThread>(std::move(work));
    if (!thread->start()) return nullptr;
    return thread;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace merv
