/*
 * Turns bytes into keys one at a time, carrying a half-read character from call to call. push
 * either extends the UTF-8 character in progress or hands the byte to startCharacter, which
 * settles it at once or sets how many continuation bytes must follow. finish has to come after the
 * last byte, or a character cut short there would vanish without a key.
 */
#include "platform/console/pipe_key_decoder.h"

#include "bytes/cp437.h"
#include "bytes/line_ends.h"

namespace merv {

namespace {
using line_ends::kCarriageReturn;
using line_ends::kLineFeed;

Key keyForCharacter(char32_t c) {
  if (auto byte = unicodeToCp437(c)) return Key::character(*byte);
  return Key::refused();
}

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

void PipeKeyDecoder::push(std::uint8_t byte, std::deque<Key>& keys) {
  if (missing_ > 0) {
    if (isContinuation(byte)) {
      // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives E9.
      pending_ = (pending_ << 6) | (byte & 0x3F);
      if (--missing_ == 0) keys.push_back(keyForCharacter(pending_));
      return;
    }
    missing_ = 0;
    keys.push_back(Key::refused());  // a character cut short; this byte starts afresh
  }
  startCharacter(byte, keys);
}

void PipeKeyDecoder::startCharacter(std::uint8_t byte, std::deque<Key>& keys) {
  // Read before the next line overwrites it with the state for the byte to come.
  bool followsCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = byte == kCarriageReturn;
  if (byte < 0x80) {
    // CR LF is one Enter (the line ends of every reader: bytes/line_ends.h)
    if (byte == kLineFeed && followsCarriageReturn) return;
    bool lineEnd = (byte == kLineFeed && lineFeedIsEnter_) || byte == kCarriageReturn;
    keys.push_back(Key::character(lineEnd ? key::kEnter : byte));
  } else if ((byte & 0xE0) == 0xC0) {
    pending_ = byte & 0x1F;
    missing_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    pending_ = byte & 0x0F;
    missing_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    pending_ = byte & 0x07;
    missing_ = 3;
  } else {
    keys.push_back(Key::refused());  // a stray continuation byte or an invalid lead byte
  }
}

void PipeKeyDecoder::finish(std::deque<Key>& keys) {
  if (missing_ == 0) return;
  missing_ = 0;
  keys.push_back(Key::refused());
}

}  // namespace merv
