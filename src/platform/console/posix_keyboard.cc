#include "platform/console/posix_keyboard.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/signals.h"

namespace merv {

namespace {

// How long the rest of an escape sequence may take after its ESC; after that the ESC was the
// Esc key.
constexpr int kSequenceWaitMs = 40;
constexpr int kNoLimit = -1;
constexpr std::size_t kReadSize = 256;

// Keys one by one, without echo; Ctrl-C still raises SIGINT and Ctrl-Z SIGTSTP, Ctrl-\ is an
// ordinary key, and Ctrl-S, Ctrl-Q, Ctrl-V and CR arrive as they are typed. A read takes what
// is there and never waits (VMIN and VTIME 0): Ctrl-C flushes the input, so what woke the
// wait for a key may be gone by the time it is read.
termios rawAttributes(termios attributes) {
  attributes.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  attributes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  attributes.c_cc[VQUIT] = _POSIX_VDISABLE;
  attributes.c_cc[VMIN] = 0;
  attributes.c_cc[VTIME] = 0;
  return attributes;
}

// A terminal that hung up reads as nothing for ever, and says so to poll.
bool hungUp(int fd) {
  pollfd target{fd, POLLIN, 0};
  return poll(&target, 1, 0) > 0 && (target.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

PosixKeyboard::PosixKeyboard(int fd) : fd_(fd) {
  signals::install();
  termios saved{};
  terminal_ = isatty(fd) && tcgetattr(fd, &saved) == 0;
  if (!terminal_) return;
  signals::holdTerminal(fd, saved, rawAttributes(saved));
  // What waits now was typed before raw mode, its line ends turned into LF by the terminal.
  int typedAhead = 0;
  if (ioctl(fd, FIONREAD, &typedAhead) == 0 && typedAhead > 0) {
    terminalKeys_.expectTypeahead(static_cast<std::size_t>(typedAhead));
  }
}

PosixKeyboard::~PosixKeyboard() {
  if (terminal_) signals::releaseTerminal();
}

Key PosixKeyboard::readKey() {
  for (;;) {
    if (signals::takeBreak() || signals::terminationRequested()) return Key::breakKey();
    if (!keys_.empty()) {
      Key next = keys_.front();
      keys_.pop_front();
      return next;
    }
    if (ended_) return Key::breakKey();
    waitForKeys();
  }
}

bool PosixKeyboard::terminationRequested() const { return signals::terminationRequested(); }

void PosixKeyboard::waitForKeys() {
  bool briefly = terminal_ && terminalKeys_.awaitingRest();
  switch (signals::waitForInput(fd_, briefly ? kSequenceWaitMs : kNoLimit)) {
    case signals::Wait::Ready: return readAvailable();
    case signals::Wait::TimedOut: return terminalKeys_.timeout(keys_);
    case signals::Wait::Interrupted: return;
  }
}

// A terminal is read only in its foreground: in the background merv stops until it is
// brought back, or until a signal ends the run.
void PosixKeyboard::readAvailable() {
  if (terminal_ && signals::awaitForeground(fd_, SIGTTIN) == signals::Foreground::EndingCame) {
    return;
  }
  char buffer[kReadSize];
  ssize_t count = read(fd_, buffer, sizeof buffer);
  if (count > 0) {
    decode(std::string_view(buffer, static_cast<std::size_t>(count)));
  } else if (count == 0 && terminal_ && !hungUp(fd_)) {
    return;  // the keys that woke the wait were flushed: back to the wait
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    endOfInput();  // the end of a file or pipe, or a terminal that hung up
  }
}

void PosixKeyboard::decode(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    if (terminal_) {
      terminalKeys_.push(byte, keys_);
    } else {
      pipedKeys_.push(byte, keys_);
    }
  }
}

void PosixKeyboard::endOfInput() {
  ended_ = true;
  if (terminal_) {
    terminalKeys_.finish(keys_);
  } else {
    pipedKeys_.finish(keys_);
  }
}

}  // namespace merv
