#pragma once
// Threads beside the run's own, for work that overlaps it (a report written while the next
// lines are looked up). Such a thread has a small stack and leaves the signals to the run's
// thread, which acts on them: a signal never interrupts it, and it never waits for one.

#include <functional>
#include <memory>

namespace merv {

// A running thread. Destroying it waits until its work has returned.
class Thread {
 public:
  virtual ~Thread() = default;
};

class Threads {
 public:
  virtual ~Threads() = default;
  // Starts `work` beside the caller. Nothing when a thread would not pay (the process may run
  // on one core only) or cannot be made (too little memory for its stack): the caller then
  // does the work itself.
  virtual std::unique_ptr<Thread> start(std::function<void()> work) = 0;
};

}  // namespace merv
