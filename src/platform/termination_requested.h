#pragma once
// A signal that ends the run (SIGTERM, SIGHUP, SIGQUIT) came while the machine waited for a
// file or a device that did not answer: the open of a FIFO without its other end, a read that
// has no data yet, a printer that does not take bytes. The run ends as at the break.

#include <exception>

namespace merv {

class TerminationRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "termination requested"; }
};

}  // namespace merv
