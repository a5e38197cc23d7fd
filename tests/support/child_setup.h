#pragma once
// What a test's child process is given besides its terminal or pipes: limits as `ulimit` sets
// them, standard descriptors left closed, another user, and a standard output that cannot be
// written. Applied between fork and exec, so it only makes async-signal-safe calls.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace merv::testing {

struct ChildSetup {
  std::optional<rlim_t> addressSpaceBytes{};  // ulimit -v
  std::optional<rlim_t> fileSizeBytes{};      // ulimit -f
  std::optional<rlim_t> coreFileBytes{};      // ulimit -c
  std::optional<rlim_t> openFiles{};          // ulimit -n
  std::vector<int> closedDescriptors{};       // of 0, 1 and 2
  // Run as this user and group, with no other groups (a test run as root gives them up).
  std::optional<uid_t> user{};
  std::optional<gid_t> group{};
  const char* standardOutputFile = nullptr;   // standard output into this file (/dev/full)
  const char* standardOutputAppendsTo = nullptr;  // standard output appended to this file (>>)
  bool standardOutputClosedPipe = false;      // standard output a pipe that nobody reads
  bool standardOutputStuckPipe = false;  // standard output a pipe whose reader takes nothing

  void apply() const {
    limit(RLIMIT_AS, addressSpaceBytes);
    limit(RLIMIT_FSIZE, fileSizeBytes);
    limit(RLIMIT_CORE, coreFileBytes);
    if (openFiles) {
      // Descriptors that the test's runner passed down would take places under the limit.
      for (int fd = kFirstInherited; fd < kMostInherited; ++fd) close(fd);
      limit(RLIMIT_NOFILE, openFiles);
    }
    for (int fd : closedDescriptors) close(fd);
    if (group && (setgroups(0, nullptr) != 0 || setgid(*group) != 0)) _exit(126);
    if (user && setuid(*user) != 0) _exit(126);
    if (standardOutputFile != nullptr) {
      int fd = open(standardOutputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      close(fd);
    }
    if (standardOutputAppendsTo != nullptr) {
      int fd = open(standardOutputAppendsTo, O_WRONLY | O_APPEND);
      dup2(fd, 1);
      close(fd);
    }
    if (standardOutputClosedPipe || standardOutputStuckPipe) {
      int ends[2];
      if (pipe(ends) != 0) _exit(127);
      // The stuck pipe's reading end stays open in the program itself, which never reads it.
      if (standardOutputClosedPipe) close(ends[0]);
      dup2(ends[1], 1);
      close(ends[1]);
    }
  }

 private:
  static constexpr int kFirstInherited = 3;
  static constexpr int kMostInherited = 1024;

  static void limit(int resource, std::optional<rlim_t> bytes) {
    if (!bytes) return;
    rlimit value{*bytes, *bytes};
    setrlimit(resource, &value);
  }
};

}  // namespace merv::testing
