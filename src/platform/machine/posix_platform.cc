#include "platform/machine/posix_platform.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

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
constexpr int kPlainWidth = 80;

// Writes everything, across short writes and interrupts. Output that can no longer be written
// (a closed pipe, a terminal that hung up) is dropped; the run still ends as it should.
void writeOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(kStandardOutput, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

// The terminal's own output processing is asked at every write, so a change of it while merv
// was suspended is followed.
void writeToTerminal(std::string_view bytes) {
  writeForTerminal(bytes, terminalAddsCarriageReturn(kStandardOutput), writeOut);
}

std::unique_ptr<Display> makeDisplay(bool terminal, bool quiet) {
  if (quiet) return std::make_unique<PlainDisplay>(kPlainWidth, [](std::string_view) {});
  if (!terminal) return std::make_unique<PlainDisplay>(kPlainWidth, writeOut);
  signals::writeWhenRestoringTerminal(kStandardOutput, kDefaultCursorShape);
  return std::make_unique<AnsiDisplay>(terminalTextWidth(kStandardOutput), writeToTerminal);
}

std::unique_ptr<Keyboard> makeKeyboard(const std::optional<std::string>& answers) {
  if (answers) return std::make_unique<AnswerKeyboard>(*answers);
  return std::make_unique<PosixKeyboard>(kStandardInput);
}

}  // namespace

PosixPlatform::PosixPlatform(const PlatformOptions& options)
    : terminalOutput_(!options.quiet && isatty(kStandardOutput) != 0),
      display_(makeDisplay(terminalOutput_, options.quiet)),
      keyboard_(makeKeyboard(options.answers)),
      files_([this] { display_->flush(); }),
      platform_{files_, *display_, *keyboard_, {&printer1_, &printer2_, &printer3_}, clock_} {}

// Allocates nothing, so that it also ends a run that ran out of memory.
PosixPlatform::~PosixPlatform() {
  if (!terminalOutput_) return;
  display_->flush();
  writeOut(kDefaultCursorShape);
}

}  // namespace merv
