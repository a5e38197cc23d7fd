// The line editor over any key stream, and the reply parser over every line it gives: lines
// of at most 255 characters, text items no longer than their line, whole numbers in range.
// The first byte chooses a terminal or a pipe and the screen's width; in the keys that follow
// FEh is the break key and FFh a key the editor refuses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/console/ansi_display.h"
#include "platform/console/plain_display.h"
#include "platform/fakes/fake_keyboard.h"
#include "platform/console/screen.h"
#include "textio/line_editor.h"
#include "textio/reply_parser.h"
#include "failure/run_end.h"
#include "numbers/whole_number.h"

namespace merv::fuzz {
namespace {

constexpr std::uint8_t kBreakByte = 0xFE;
constexpr std::uint8_t kRefusedByte = 0xFF;

std::vector<Key> keysOf(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == kBreakByte) {
      keys.push_back(Key::breakKey());
    } else if (data[i] == kRefusedByte) {
      keys.push_back(Key::refused());
    } else {
      keys.push_back(Key::character(data[i]));
    }
  }
  return keys;
}

std::unique_ptr<Display> displayFor(std::uint8_t choice) {
  int columns = (choice & 2) != 0 ? 40 : 80;
  auto discard = [](std::string_view) {};
  if ((choice & 1) != 0) return std::make_unique<AnsiDisplay>(columns, discard);
  return std::make_unique<PlainDisplay>(columns, discard);
}

void checkReplies(std::string_view line) {
  require(line.size() <= kMaxReplyLength, "a reply line has at most 255 characters");
  TextReply text = parseTextReply(line);
  if (text.outcome == ReplyOutcome::Accepted) {
    require(text.text.size() <= line.size(), "a text item is no longer than its line");
  }
  require(text.outcome != ReplyOutcome::OutOfRange, "a text is never out of range");
  WholeNumberReply number = parseWholeNumberReply(line);
  if (number.outcome == ReplyOutcome::Accepted) {
    require(number.value >= kWholeNumberMin && number.value <= kWholeNumberMax,
            "a whole number lies in -32768 to 32767");
  }
}

}  // namespace
}  // namespace merv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merv;
  if (size < 1) return 0;
  std::unique_ptr<Display> display = fuzz::displayFor(data[0]);
  Screen screen(*display);
  FakeKeyboard keyboard(fuzz::keysOf(data + 1, size - 1), display->interactive());
  LineEditor editor(screen, keyboard);
  // Lines until the keys run out, which reads as the break; a break key before that ends one
  // reply, and the next reply starts with the keys after it.
  while (keyboard.keysRead() < size - 1) {
    try {
      fuzz::checkReplies(editor.readLine());
    } catch (const BreakRequested&) {
    }
    fuzz::require(screen.column() >= 0 && screen.column() < screen.width(),
                  "the cursor stays on the screen");
    screen.lineEnd();
  }
  return 0;
}
