#include "platform/machine/posix_platform.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "failure/exit_status.h"
#include "platform/console/ansi_display.h"
#include "platform/console/answer_keyboard.h"
#include "platform/console/plain_display.h"
#include "platform/console/posix_keyboard.h"
#include "platform/process/signals.h"
#include "platform/console/terminal_line_ends.h"

namespace merv {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;
constexpr int kPlainWidth = 80;
constexpr int kNoLimit = -1;

// Writes everything, across short writes and interrupts, and waits for room where the
// descriptor was left non-blocking by another program; gives the errno of a write that
// failed, or 0. A terminal stopped with Ctrl-S or a pipe that nobody reads may keep a write
// waiting for ever.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    signals::UnboundedWait mayNeverReturn;
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      return ENOSPC;  // a write that takes nothing without an error has no room left
    } else if (errno == EAGAIN) {
      using signals::Wait;
      if (signals::waitFor(fd, POLLOUT, kNoLimit, signals::EndedBy::Termination) != Wait::Ready) {
        return EAGAIN;
      }
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

std::unique_ptr<Display> makeDisplay(bool terminal, bool quiet, StandardOutput& output) {
  if (quiet) return std::make_unique<PlainDisplay>(kPlainWidth, [](std::string_view) {});
  if (!terminal) {
    return std::make_unique<PlainDisplay>(
        kPlainWidth, [&output](std::string_view bytes) { output.write(bytes); });
  }
  signals::writeWhenRestoringTerminal(kStandardOutput, kDefaultCursorShape);
  return std::make_unique<AnsiDisplay>(
      terminalTextWidth(kStandardOutput),
      [&output](std::string_view bytes) { output.writeToTerminal(bytes); });
}

std::unique_ptr<Keyboard> makeKeyboard(const std::optional<std::string>& answers) {
  if (answers) return std::make_unique<AnswerKeyboard>(*answers);
  return std::make_unique<PosixKeyboard>(kStandardInput);
}

}  // namespace

void StandardOutput::write(std::string_view bytes) {
  if (lost_) return;
  int error = writeAll(kStandardOutput, bytes);
  if (error == 0) return;
  lost_ = true;
  if (signals::terminationRequested()) return;
  throw ScreenLost(std::strerror(error), error == EPIPE);
}

// The terminal's own output processing is asked at every write, so a change of it while merv
// was suspended is followed. From the background merv writes only as the terminal allows.
void StandardOutput::writeToTerminal(std::string_view bytes) {
  if (!signals::mayWriteTerminal(kStandardOutput)) return;
  writeForTerminal(bytes, terminalAddsCarriageReturn(kStandardOutput),
                   [this](std::string_view piece) { write(piece); });
}

int endAfterLostOutput(const ScreenLost& lost, std::string_view program) {
  if (lost.closedPipe()) signals::endBySignal(SIGPIPE);
  std::string line =
      std::string(program) + ": standard output: cannot write: " + lost.reason() + "\n";
  writeAll(kStandardError, line);
  return kExitFailure;
}

int writeStandardOutput(std::string_view text, std::string_view program) {
  int error = writeAll(kStandardOutput, text);
  if (error == 0) return 0;
  return endAfterLostOutput(ScreenLost(std::strerror(error), error == EPIPE), program);
}

PosixPlatform::PosixPlatform(const PlatformOptions& options)
    : terminalOutput_(!options.quiet && isatty(kStandardOutput) != 0),
      display_(makeDisplay(terminalOutput_, options.quiet, output_)),
      keyboard_(makeKeyboard(options.answers)),
      files_([this] { display_->flush(); }),
      platform_{files_, *display_, *keyboard_, {&printer1_, &printer2_, &printer3_}, clock_,
                &archives_, &threads_} {}

// Allocates nothing, so that it also ends a run that ran out of memory; throws nothing, as
// the run has ended.
PosixPlatform::~PosixPlatform() {
  output_.dropFailures();
  if (!terminalOutput_) return;
  display_->flush();
  output_.writeToTerminal(kDefaultCursorShape);
}

}  // namespace merv
