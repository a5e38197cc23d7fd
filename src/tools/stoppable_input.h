#pragma once
// A file read in long work (the check of a large catalogue) that ends between two reads when
// the process is asked to stop.

#include <functional>
#include <utility>

#include "platform/files/file_system.h"

namespace merv {

// Raises TerminationRequested when a stop was asked for; does nothing otherwise.
using StopPoint = std::function<void()>;

class StoppableInput final : public InputFile {
 public:
  StoppableInput(InputFile& file, StopPoint stopPoint)
      : file_(file), stopPoint_(std::move(stopPoint)) {}

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (stopPoint_) stopPoint_();
    return file_.readAt(offset, buffer, size);
  }
  std::uint64_t length() override { return file_.length(); }
  FileIdentity identity() const override { return file_.identity(); }

 private:
  InputFile& file_;
  StopPoint stopPoint_;
};

}  // namespace merv
