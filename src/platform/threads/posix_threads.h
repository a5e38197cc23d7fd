#pragma once
// Threads of the system: the CPUs of the affinity mask, threads with every signal blocked.

#include "platform/threads/threads.h"

namespace merv {

class PosixThreads final : public Threads {
 public:
  int usableCpus() override;
  std::unique_ptr<StartedThread> start(std::function<void()> work) override;
};

}  // namespace merv
