#pragma once
// Threads beside the record count that take parts of its reading of the catalogue, so that
// the parts of a large catalogue are read at once instead of one after the other.

#include <cstddef>
#include <functional>

namespace merv {

class SharedReads {
 public:
  virtual ~SharedReads() = default;
  // Runs read(0) to read(count - 1), each once, on the calling thread and the threads beside
  // it at once; returns when every one has returned. `read` must not throw.
  virtual void runEach(std::size_t count, const std::function<void(std::size_t)>& read) = 0;
};

}  // namespace merv
