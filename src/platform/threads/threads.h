#pragma once
// Threads for work that runs beside the run: how many CPUs merv may use, and the start of a
// thread that takes no signal (every signal stays with the main thread, which ends the run).

#include <functional>
#include <memory>

namespace merv {

class StartedThread {
 public:
  virtual ~StartedThread() = default;
  // Waits until the thread's work has returned.
  virtual void join() = 0;
};

class Threads {
 public:
  virtual ~Threads() = default;
  // The CPUs that merv's threads may run on (its affinity mask), at least 1.
  virtual int usableCpus() = 0;
  // `work` on a new thread with every signal blocked and a small stack; none where no thread
  // can be started (a process limit, too little memory). `work` must not throw.
  virtual std::unique_ptr<StartedThread> start(std::function<void()> work) = 0;
};

}  // namespace merv
