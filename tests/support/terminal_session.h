#pragma once
// merv on a pseudo-terminal, for the tests of the real executable: the terminal is its
// controlling terminal and its standard input and output. Every wait is bounded.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/child_setup.h"

namespace merv::testing {

using SteadyClock = std::chrono::steady_clock;

// How long a session waits for a text before it gives up: only a hang takes this long, so it is
// generous enough for a machine loaded by parallel builds and sanitizers.
inline constexpr auto kPatience = std::chrono::seconds(30);
inline constexpr int kPollMs = 50;

inline bool sameAttributes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// How a session starts besides the terminal: merv's arguments, keys that wait on the terminal
// before merv starts (typed with the terminal's echo off, so that only merv writes to it),
// the terminal's output stopped with Ctrl-S before merv starts, standard input from a pipe of
// these bytes instead of the terminal, and the child's limits.
struct SessionSetup {
  std::vector<std::string> arguments{};  // merv's, after its name
  std::string typedAhead{};
  bool outputStopped = false;
  std::optional<std::string> pipedInput{};
  ChildSetup child{};
  // A program, with its arguments, that runs merv (its path and arguments follow them); an
  // argument kTerminalPath stands for the path of merv's terminal.
  std::vector<std::string> runner{};
};

inline constexpr std::string_view kTerminalPath = "<terminal>";

// merv started in `directory` with a pseudo-terminal as its controlling terminal and as its
// standard input and output. Every wait is bounded; the child is killed if it outlives the test.
class TerminalSession {
 public:
  explicit TerminalSession(const std::filesystem::path& directory,
                           const SessionSetup& setup = {}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    if (!typeAhead(setup.typedAhead)) return;
    if (setup.outputStopped && !stopOutput()) return;
    tcgetattr(slave_, &initial_);
    int input[2] = {-1, -1};
    if (setup.pipedInput && !fillPipe(input, *setup.pipedInput)) return;
    std::string program = setup.runner.empty() ? MERV_EXECUTABLE : setup.runner.front();
    std::string where = directory.string();
    std::vector<char*> argv{const_cast<char*>("merv")};
    std::vector<std::string> runner = setup.runner;
    for (std::string& part : runner) {
      if (part == kTerminalPath) part = ttyname(slave_) != nullptr ? ttyname(slave_) : "";
    }
    if (!runner.empty()) {
      argv.clear();
      for (const std::string& part : runner) argv.push_back(const_cast<char*>(part.c_str()));
      argv.push_back(const_cast<char*>(MERV_EXECUTABLE));
    }
    for (const std::string& argument : setup.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave_) == 0 && chdir(where.c_str()) == 0 &&
          (input[0] < 0 || dup2(input[0], 0) == 0)) {
        setup.child.apply();
        execv(program.c_str(), argv.data());
      }
      _exit(127);
    }
    if (input[0] >= 0) close(input[0]);
  }
  ~TerminalSession() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads the output until the screen shows `text` (after what was already seen).
  bool waitFor(std::string_view text) {
    auto deadline = SteadyClock::now() + kPatience;
    while (screen().find(text, seen_) == std::string::npos) {
      if (SteadyClock::now() > deadline) return false;
      if (exited()) {
        // What the child wrote just before it ended may still wait in the terminal.
        drainRest();
        if (screen().find(text, seen_) == std::string::npos) return false;
        break;
      }
      drain();
    }
    seen_ = screen().find(text, seen_) + text.size();
    return true;
  }
  // Waits for each prompt in turn and types its reply behind it.
  ::testing::AssertionResult answer(
      std::initializer_list<std::pair<std::string, std::string>> exchanges) {
    if (!started()) return ::testing::AssertionFailure() << "not started";
    for (const auto& [prompt, reply] : exchanges) {
      if (!waitFor(prompt)) return ::testing::AssertionFailure() << "no " << prompt;
      type(reply);
    }
    return ::testing::AssertionSuccess();
  }
  void type(std::string_view keys) {
    [[maybe_unused]] ssize_t written = write(master_, keys.data(), keys.size());
  }
  // The exit status, once the child has ended; -1 when it did not end in time (it is killed)
  // or a signal ended it.
  int exitStatus() { return awaitEnd() && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  // The signal that ended the child, once it has ended; 0 when it exited or did not end in time.
  int endingSignal() { return awaitEnd() && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
  // The bytes the terminal received, as they came.
  const std::string& raw() const { return output_; }
  // What merv wrote, without the carriage returns of its line ends.
  std::string screen() const {
    std::string text;
    for (char c : output_) {
      if (c != '\r') text += c;
    }
    return text;
  }
  // Waits until the child has stopped (suspended by the terminal's Ctrl-Z).
  bool waitUntilStopped() {
    auto deadline = SteadyClock::now() + kPatience;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG | WUNTRACED) != pid_ || !WIFSTOPPED(status)) {
      if (SteadyClock::now() > deadline) return false;
      drain();
    }
    return true;
  }
  // Waits until the terminal is in raw mode (no line editing by the terminal).
  bool waitUntilRaw() {
    auto deadline = SteadyClock::now() + kPatience;
    termios now{};
    while (tcgetattr(slave_, &now) != 0 || (now.c_lflag & ICANON)) {
      if (SteadyClock::now() > deadline) return false;
      drain();
    }
    return true;
  }
  bool attributesRestored() const {
    termios now{};
    return tcgetattr(slave_, &now) == 0 && sameAttributes(now, initial_);
  }

 private:
  // Keys typed into the terminal's cooked mode (which turns CR into LF) before merv starts;
  // true once they all wait to be read.
  bool typeAhead(const std::string& keys) {
    if (keys.empty()) return true;
    termios quiet{};
    tcgetattr(slave_, &quiet);
    quiet.c_lflag &= ~ECHO;
    tcsetattr(slave_, TCSANOW, &quiet);
    type(keys);
    auto deadline = SteadyClock::now() + kPatience;
    int waiting = 0;
    while (ioctl(slave_, FIONREAD, &waiting) != 0 || waiting < static_cast<int>(keys.size())) {
      if (SteadyClock::now() > deadline) return false;
      poll(nullptr, 0, 1);
    }
    return true;
  }
  // Ctrl-S typed into the terminal's flow control: true once the terminal takes no output.
  bool stopOutput() {
    type("\x13");
    auto deadline = SteadyClock::now() + kPatience;
    pollfd writable{slave_, POLLOUT, 0};
    while (poll(&writable, 1, 0) != 0) {
      if (SteadyClock::now() > deadline) return false;
      poll(nullptr, 0, 1);
    }
    return true;
  }
  // A pipe holding `bytes`, its writing end closed: the child's standard input.
  static bool fillPipe(int (&ends)[2], const std::string& bytes) {
    if (pipe(ends) != 0) return false;
    bool written = write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(ends[1]);
    return written;
  }

  void drain() {
    pollfd readable{master_, POLLIN, 0};
    if (poll(&readable, 1, kPollMs) <= 0) return;
    char buffer[4096];
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) output_.append(buffer, static_cast<std::size_t>(count));
  }
  // Everything the terminal still holds, once the child has ended.
  void drainRest() {
    for (std::size_t before = output_.size() + 1; before != output_.size();) {
      before = output_.size();
      drain();
    }
  }
  bool awaitEnd() {
    auto deadline = SteadyClock::now() + kPatience;
    while (!exited()) {
      if (SteadyClock::now() > deadline) return false;
      drain();
    }
    drainRest();
    return true;
  }
  bool exited() {
    if (status_ >= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
  }

  int master_ = -1;
  int slave_ = -1;  // kept open, to read the terminal's attributes after merv ends
  termios initial_{};
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

}  // namespace merv::testing
