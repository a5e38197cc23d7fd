#pragma once
// Runs a program with piped standard input and output, for the tests of the real executable.
// Bounded: a child still running after the time limit is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_setup.h"

extern char** environ;

namespace merv::testing {

struct ProcessResult {
  int exitStatus = -1;  // -1 when killed or not started
  int signal = 0;       // the signal that killed the child, if one did
  long maxResidentKb = 0;  // the child's peak resident memory
  std::string out;
  std::string err;
};

// Called with the child's id and its standard output so far at every turn of the wait while
// the child runs (about every 100 ms, and whenever it writes), to act on it from outside.
using WhileRunning = std::function<void(pid_t, const std::string& out)>;

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, const std::filesystem::path& directory,
                                std::chrono::seconds limit = std::chrono::seconds(20),
                                const WhileRunning& whileRunning = {},
                                const ChildSetup& setup = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(directory.c_str()) == 0) {
      setup.apply();
      execve(program.c_str(), argv.data(), environ);
    }
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ProcessResult result;
  if (pid < 0) {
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
    if (whileRunning) whileRunning(pid, result.out);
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
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

// The state of the process `pid` as /proc shows it: 'R' running, 'S' sleeping, 'T' stopped;
// 0 once it is gone.
inline char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : 0;
}

// What /proc/PID/io counts for the process `pid` so far: "rchar" the bytes it read, "wchar"
// the bytes it wrote; 0 once it is gone.
inline std::uint64_t processIo(pid_t pid, const std::string& field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    std::uint64_t value = 0;
    io >> value;
    if (name == field + ":") return value;
  }
  return 0;
}

// Sends `signals` while the process is stopped, then continues it: it handles them one right
// after the other, before it does anything else. False when it did not stop.
inline bool signalWhileStopped(pid_t pid, std::initializer_list<int> signals) {
  kill(pid, SIGSTOP);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (processState(pid) != 'T') {
    if (std::chrono::steady_clock::now() > deadline) return false;
    poll(nullptr, 0, 1);
  }
  for (int signal : signals) kill(pid, signal);
  kill(pid, SIGCONT);
  return true;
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

// The commands of `tools` that this machine lacks, each after a blank; empty when it has them
// all. A test that needs them fails with this, never skips.
inline std::string missingCommands(std::initializer_list<const char*> tools) {
  std::string missing;
  for (const char* tool : tools) {
    ProcessResult found = runProcess("/bin/sh", {"-c", std::string("command -v ") + tool}, "", ".");
    if (found.exitStatus != 0) missing += std::string(" ") + tool;
  }
  return missing;
}

}  // namespace merv::testing
