#pragma once
// What a test's child process is given besides its terminal or pipes: limits as `ulimit` sets
// them, and standard descriptors left closed. Applied between fork and exec, so it only makes
// async-signal-safe calls.

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace merv::testing {

struct ChildSetup {
  std::optional<rlim_t> addressSpaceBytes{};  // ulimit -v
  std::optional<rlim_t> fileSizeBytes{};      // ulimit -f
  std::vector<int> closedDescriptors{};       // of 0, 1 and 2
  // Run as this user and group, with no other groups (a test run as root gives them up).
  std::optional<uid_t> user{};
  std::optional<gid_t> group{};

  void apply() const {
    limit(RLIMIT_AS, addressSpaceBytes);
    limit(RLIMIT_FSIZE, fileSizeBytes);
    for (int fd : closedDescriptors) close(fd);
    if (group && (setgroups(0, nullptr) != 0 || setgid(*group) != 0)) _exit(126);
    if (user && setuid(*user) != 0) _exit(126);
  }

 private:
  static void limit(int resource, std::optional<rlim_t> bytes) {
    if (!bytes) return;
    rlimit value{*bytes, *bytes};
    setrlimit(resource, &value);
  }
};

}  // namespace merv::testing
