#pragma once
// What a test's child process is given besides its terminal or pipes: limits as `ulimit` sets
// them, and standard descriptors left closed. Applied between fork and exec, so it only makes
// async-signal-safe calls.

#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace merv::testing {

struct ChildSetup {
  std::optional<rlim_t> addressSpaceBytes{};  // ulimit -v
  std::optional<rlim_t> fileSizeBytes{};      // ulimit -f
  std::optional<rlim_t> coreFileBytes{};      // ulimit -c
  std::vector<int> closedDescriptors{};       // of 0, 1 and 2

  void apply() const {
    limit(RLIMIT_AS, addressSpaceBytes);
    limit(RLIMIT_FSIZE, fileSizeBytes);
    limit(RLIMIT_CORE, coreFileBytes);
    for (int fd : closedDescriptors) close(fd);
  }

 private:
  static void limit(int resource, std::optional<rlim_t> bytes) {
    if (!bytes) return;
    rlimit value{*bytes, *bytes};
    setrlimit(resource, &value);
  }
};

}  // namespace merv::testing
