#pragma once
// merv started as `merv &` starts it from an interactive shell: on a pseudo-terminal that is
// its controlling terminal and its standard input and output, in a process group of its own
// that is not the terminal's foreground. A stand-in for the shell leads the terminal's session
// and holds its foreground; as a shell does, it hands the foreground to merv for `fg` and
// takes it back whenever merv stops or ends. Every wait is bounded; merv is killed if it
// outlives the test.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/terminal_session.h"

namespace merv::testing {

struct JobSetup {
  std::vector<std::string> arguments{};
  bool stopBackgroundWrites = false;  // the terminal's TOSTOP (stty tostop)
  bool startInForeground = false;     // started without the &, to be sent to the background
};

class BackgroundJob {
 public:
  explicit BackgroundJob(const std::filesystem::path& directory, const JobSetup& setup = {}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    if (setup.stopBackgroundWrites) {
      termios attributes{};
      tcgetattr(slave_, &attributes);
      attributes.c_lflag |= TOSTOP;
      tcsetattr(slave_, TCSANOW, &attributes);
    }
    tcgetattr(slave_, &initial_);
    int commands[2], reports[2];
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) return;
    std::string program = MERV_EXECUTABLE;
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : setup.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::string where = directory.string();
    shell_ = fork();
    if (shell_ == 0) {
      close(master_);
      close(commands[1]);
      close(reports[0]);
      runShell(commands[0], reports[1], where.c_str(), argv.data(), setup.startInForeground);
    }
    close(commands[0]);
    close(reports[1]);
    commands_ = commands[1];
    reports_ = reports[0];
    int job = 0;
    if (shell_ > 0 && readReport(job)) merv_ = job;
  }
  ~BackgroundJob() {
    if (merv_ > 0 && !ended_) kill(-merv_, SIGKILL);
    if (commands_ >= 0) close(commands_);
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    for (int fd : {reports_, master_, slave_}) {
      if (fd >= 0) close(fd);
    }
  }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  bool started() const { return merv_ > 0; }
  pid_t pid() const { return merv_; }

  // The signal that stopped merv (SIGTTOU, SIGTTIN, SIGTSTP); 0 when it did not stop in time.
  int waitUntilStopped() {
    int status = 0;
    while (!ended_ && readReport(status)) {
      if (WIFSTOPPED(status)) return WSTOPSIG(status);
      ended_ = true;
      status_ = status;
    }
    return 0;
  }
  // merv's wait status once it has ended; nothing when it did not end in time.
  std::optional<int> waitStatus() {
    int status = 0;
    while (!ended_ && readReport(status)) {
      if (WIFSTOPPED(status)) continue;
      ended_ = true;
      status_ = status;
    }
    drain(0);
    if (!ended_) return std::nullopt;
    return status_;
  }
  // As `fg`: the terminal's foreground to merv's process group, then SIGCONT.
  void foreground() { command(kForeground); }
  // As `bg`: SIGCONT, merv left in the background.
  void background() { command(kBackground); }
  // As `kill %1`: SIGTERM to the job, then SIGCONT, without which a stopped job would not act.
  void terminate() {
    kill(-merv_, SIGTERM);
    kill(-merv_, SIGCONT);
  }

  void type(std::string_view keys) {
    [[maybe_unused]] ssize_t written = write(master_, keys.data(), keys.size());
  }
  // Reads the output until the terminal received `text`.
  bool waitFor(std::string_view text) {
    auto deadline = SteadyClock::now() + kPatience;
    while (output_.find(text) == std::string::npos) {
      if (SteadyClock::now() > deadline) return false;
      drain(kPollMs);
    }
    return true;
  }
  bool waitUntilRaw() {
    auto deadline = SteadyClock::now() + kPatience;
    termios now{};
    while (tcgetattr(slave_, &now) != 0 || (now.c_lflag & ICANON)) {
      if (SteadyClock::now() > deadline) return false;
      drain(kPollMs);
    }
    return true;
  }
  bool attributesAsAtStart() const {
    termios now{};
    return tcgetattr(slave_, &now) == 0 && sameAttributes(now, initial_);
  }
  // The bytes the terminal received so far.
  const std::string& output() {
    drain(0);
    return output_;
  }

 private:
  static constexpr char kForeground = 'f';
  static constexpr char kBackground = 'b';

  // The shell's side, in the child: it leads the terminal's session, starts merv in a process
  // group of its own and reports merv's id, then every stop and the end of merv.
  [[noreturn]] void runShell(int commands, int reports, const char* directory, char** argv,
                            bool inForeground) {
    if (login_tty(slave_) != 0) _exit(127);
    signal(SIGTTOU, SIG_IGN);  // so that it can take the terminal back from the background
    pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      if (inForeground) tcsetpgrp(0, getpgrp());
      signal(SIGTTOU, SIG_DFL);
      if (chdir(directory) == 0) execv(argv[0], argv);
      _exit(127);
    }
    setpgid(job, job);
    int id = job;
    report(reports, id);
    for (;;) {
      pollfd asked{commands, POLLIN, 0};
      if (poll(&asked, 1, kShellTurnMs) > 0) {
        char what = 0;
        if (read(commands, &what, 1) != 1) {
          kill(-job, SIGKILL);  // the test has ended
          _exit(0);
        }
        if (what == kForeground) tcsetpgrp(0, job);
        kill(-job, SIGCONT);
      }
      int status = 0;
      if (waitpid(job, &status, WNOHANG | WUNTRACED) != job) continue;
      tcsetpgrp(0, getpgrp());
      report(reports, status);
      if (!WIFSTOPPED(status)) _exit(0);
    }
  }
  static void report(int fd, int value) {
    [[maybe_unused]] ssize_t written = write(fd, &value, sizeof value);
  }

  void command(char what) {
    [[maybe_unused]] ssize_t written = write(commands_, &what, 1);
  }
  // The next report of the shell, the terminal's output read meanwhile.
  bool readReport(int& value) {
    auto deadline = SteadyClock::now() + kPatience;
    for (;;) {
      pollfd ready{reports_, POLLIN, 0};
      if (poll(&ready, 1, 0) > 0) {
        return read(reports_, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
      }
      if (SteadyClock::now() > deadline) return false;
      drain(kPollMs);
    }
  }
  void drain(int waitMs) {
    pollfd readable{master_, POLLIN, 0};
    while (poll(&readable, 1, waitMs) > 0) {
      char buffer[4096];
      ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) return;
      output_.append(buffer, static_cast<std::size_t>(count));
      waitMs = 0;
    }
  }

  static constexpr int kShellTurnMs = 10;

  int master_ = -1;
  int slave_ = -1;  // kept open, to read the terminal's attributes after merv ends
  termios initial_{};
  pid_t shell_ = -1;
  pid_t merv_ = -1;
  int commands_ = -1;
  int reports_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::string output_;
};

}  // namespace merv::testing
