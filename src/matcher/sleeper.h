#pragma once
// A thread's wait for a change that another thread makes: it looks for a short while, then
// sleeps on a condition variable, and the other thread wakes it only when it sleeps. Waking a
// sleeper takes tens of microseconds, about the time a batch takes, so the looks go on for
// a while; but they give the core up between looks and end at a bound, so a waiter whose
// core another thread needs does not hold it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace merv {

class Sleeper {
 public:
  // Until `ready()`, or `timeout` passed: true when ready. `ready` reads what the waking
  // thread changes before it calls wake().
  template <typename Ready>
  bool waitUntil(Ready ready, std::chrono::microseconds timeout) {
    if (ready()) return true;  // most waits are over at the first look, before the clock is read
    const auto lookUntil = std::chrono::steady_clock::now() + kLookingTime;
    for (int look = 1;; ++look) {
      if (ready()) return true;
      if (look < kLooksBeforeYield) continue;
      if (std::chrono::steady_clock::now() >= lookUntil) break;
      std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleeping_.store(true);
    const bool done = woken_.wait_for(lock, timeout, ready);
    sleeping_.store(false);
    return done;
  }
  bool sleeping() const { return sleeping_.load(); }
  // After the change: wakes the waiter if it sleeps. A waiter that has not yet said it
  // sleeps looks at `ready()` afterwards, under the lock, and sees the change.
  void wake() {
    if (!sleeping_.load()) return;
    { std::lock_guard<std::mutex> lock(mutex_); }
    woken_.notify_all();
  }

 private:
  static constexpr int kLooksBeforeYield = 64;
  static constexpr std::chrono::microseconds kLookingTime{100};

  std::mutex mutex_;
  std::condition_variable woken_;
  std::atomic<bool> sleeping_{false};
};

}  // namespace merv
