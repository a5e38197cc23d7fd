#pragma once
// Threads of the process, with a stack of kThreadStackBytes and every asynchronous signal
// blocked.

#include <cstddef>

#include "platform/process/threads.h"

namespace merv {

// Enough for the work such a thread does (system calls on buffers it is handed), and little
// enough that a tight address-space limit leaves room for it or refuses it at once.
inline constexpr std::size_t kThreadStackBytes = 64 * 1024;

class PosixThreads final : public Threads {
 public:
  std::unique_ptr<Thread> start(std::function<void()> work) override;
};

}  // namespace merv
