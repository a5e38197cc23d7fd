#pragma once
// Runs a program with piped standard input and output, for the tests of the real executable.
// Bounded: a child still running after the time limit is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace merv::testing {

struct ProcessResult {
  int exitStatus = -1;  // -1 when killed
  long maxResidentKb = 0;  // the child's peak resident memory
  std::string out;
  std::string err;
};

// Called with the child's id at every turn of the wait while the child runs (about every
// 100 ms, and whenever it writes), to act on it from outside.
using WhileRunning = std::function<void(pid_t)>;

// A soft limit the child starts with, as `ulimit` sets it: RLIMIT_FSIZE in bytes, say.
struct ResourceLimit {
  int resource;
  rlim_t value;
};

// Sets the limits in this process for the moment of the spawn, so that the child inherits
// them from its first instruction on, and puts the old ones back.
class SpawnLimits {
 public:
  explicit SpawnLimits(const std::vector<ResourceLimit>& limits) {
    for (const ResourceLimit& limit : limits) {
      rlimit old{};
      if (getrlimit(limit.resource, &old) != 0) continue;
      saved_.push_back({limit.resource, old});
      rlimit lowered = old;
      lowered.rlim_cur = limit.value;
      setrlimit(limit.resource, &lowered);
    }
  }
  ~SpawnLimits() {
    for (const Saved& saved : saved_) setrlimit(saved.resource, &saved.limit);
  }
  SpawnLimits(const SpawnLimits&) = delete;
  SpawnLimits& operator=(const SpawnLimits&) = delete;

 private:
  struct Saved {
    int resource;
    rlimit limit;
  };
  std::vector<Saved> saved_;
};

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, const std::filesystem::path& directory,
                                std::chrono::seconds limit = std::chrono::seconds(20),
                                const WhileRunning& whileRunning = {},
                                const std::vector<ResourceLimit>& resourceLimits = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = 0;
  {
    SpawnLimits limits(resourceLimits);
    spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ProcessResult result;
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return result;
  }
  signal(SIGPIPE, SIG_IGN);
  std::size_t sent = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    if (whileRunning) whileRunning(pid);
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (poll(fds, inFd >= 0 ? 3 : 2, 100) < 0) continue;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      bool& open = i == 0 ? outOpen : errOpen;
      if (!open || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        open = false;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (n < 0 || sent == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.maxResidentKb = usage.ru_maxrss;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A fresh temporary directory, removed with its contents at the end of the test.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "merv-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace merv::testing
