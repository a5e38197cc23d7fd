#include "platform/threads/posix_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <utility>

namespace merv {

namespace {
// The work of a line worker needs little: a small stack keeps the address space small too.
constexpr std::size_t kStackSize = 256 * 1024;

class PosixThread final : public StartedThread {
 public:
  explicit PosixThread(std::function<void()> work) : work_(std::move(work)) {}
  ~PosixThread() override { join(); }

  bool start() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, kStackSize);
    // The new thread takes the signal mask of the thread that starts it: all blocked.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    started_ = pthread_create(&thread_, &attributes, &PosixThread::run, this) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    return started_;
  }
  void join() override {
    if (!started_) return;
    started_ = false;
    pthread_join(thread_, nullptr);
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

int PosixThreads::usableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) return 1;
  const int count = CPU_COUNT(&cpus);
  return count > 0 ? count : 1;
}

std::unique_ptr<StartedThread> PosixThreads::start(std::function<void()> work) {
  auto thread = std::make_unique<PosixThread>(std::move(work));
  if (!thread->start()) return nullptr;
  return thread;
}

}  // namespace merv
