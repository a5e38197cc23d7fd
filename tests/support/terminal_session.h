#pragma once
// merv on a pseudo-terminal, for the tests of the real executable: the terminal is its
// controlling terminal and its standard input and output. Every wait is bounded.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace merv::testing {

using SteadyClock = std::chrono::steady_clock;

inline constexpr auto kPatience = std::chrono::seconds(10);
inline constexpr int kPollMs = 50;

inline bool sameAttributes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// merv started in `directory` with a pseudo-terminal as its controlling terminal and as its
// standard input and output. Every wait is bounded; the child is killed if it outlives the test.
class TerminalSession {
 public:
  explicit TerminalSession(const std::filesystem::path& directory) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &initial_);
    std::string program = MERV_EXECUTABLE;
    std::string where = directory.string();
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave_) == 0 && chdir(where.c_str()) == 0) {
        execl(program.c_str(), "merv", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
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
      if (SteadyClock::now() > deadline || exited()) return false;
      drain();
    }
    seen_ = screen().find(text, seen_) + text.size();
    return true;
  }
  void type(std::string_view keys) {
    [[maybe_unused]] ssize_t written = write(master_, keys.data(), keys.size());
  }
  // The exit status, once the child has ended; -1 when it did not end in time (it is killed).
  int exitStatus() {
    auto deadline = SteadyClock::now() + kPatience;
    while (!exited()) {
      if (SteadyClock::now() > deadline) return -1;
      drain();
    }
    drain();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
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
  void drain() {
    pollfd readable{master_, POLLIN, 0};
    if (poll(&readable, 1, kPollMs) <= 0) return;
    char buffer[4096];
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) output_.append(buffer, static_cast<std::size_t>(count));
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
