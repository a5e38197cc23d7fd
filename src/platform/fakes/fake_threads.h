#pragma once
// Threads for tests: a CPU count of the test's choosing, and a limit on the threads that
// start (those beyond it fail to start, as under a process limit). The threads are real.

#include <memory>

#include "platform/threads/posix_threads.h"

namespace merv {

class FakeThreads final : public Threads {
 public:
  explicit FakeThreads(int cpus, int startable = 1000) : cpus_(cpus), startable_(startable) {}

  int usableCpus() override { return cpus_; }
  std::unique_ptr<StartedThread> start(std::function<void()> work) override {
    if (startable_ <= 0) return nullptr;
    --startable_;
    ++started_;
    return real_.start(std::move(work));
  }
  int started() const { return started_; }

 private:
  PosixThreads real_;
  int cpus_;
  int startable_;
  int started_ = 0;
};

}  // namespace merv
