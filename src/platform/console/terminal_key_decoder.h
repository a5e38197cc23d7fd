#pragma once
// Keys from a terminal in raw mode: UTF-8 characters in code page 437, and the escape
// sequences of the editing keys in their xterm, VT220 and Linux-console spellings. 7Fh and
// 08h are both Backspace; CR (and CR LF) is Enter, a lone LF is the key Ctrl-J, except in the
// typeahead: the bytes typed before raw mode, whose Enter the terminal turned into LF.
//
// A lone ESC is told from the start of a sequence only by time: when nothing follows it
// within a short wait, the caller says so with timeout().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/console/keyboard.h"
#include "platform/console/pipe_key_decoder.h"

namespace merv {

class TerminalKeyDecoder {
 public:
  TerminalKeyDecoder() { text_.setLineFeedIsEnter(false); }

  // The next `bytes` bytes were typed before raw mode was set: an LF among them is Enter.
  void expectTypeahead(std::size_t bytes);
  // Takes the next byte from the terminal; appends the keys it completes.
  void push(std::uint8_t byte, std::deque<Key>& keys);
  // Nothing followed within the wait: a lone ESC is the Esc key, a sequence cut short is
  // refused.
  void timeout(std::deque<Key>& keys);
  // The input ended: whatever is cut short is given as at a timeout, or refused.
  void finish(std::deque<Key>& keys);
  // An ESC or part of a sequence waits for its rest: wait only briefly, then timeout().
  bool awaitingRest() const { return state_ != State::Text; }

 private:
  enum class State {
    Text,
    Escape,          // after ESC
    Sequence,        // after ESC [ or ESC O: parameters, then the final byte
    ConsoleFunction  // after ESC [ [ : one byte names a function key
  };

  void pushByState(std::uint8_t byte, std::deque<Key>& keys);
  void pushText(std::uint8_t byte, std::deque<Key>& keys);
  void pushEscape(std::uint8_t byte, std::deque<Key>& keys);
  void pushSequence(std::uint8_t byte, std::deque<Key>& keys);
  void startSequence(std::uint8_t introducer);

  State state_ = State::Text;
  PipeKeyDecoder text_;
  std::size_t typeahead_ = 0;  // bytes of the typeahead still to come
  std::uint8_t introducer_ = 0;
  std::string parameters_;  // parameter and intermediate bytes of the sequence
  bool overlong_ = false;   // more of them than any key sends: dropped with the sequence
};

}  // namespace merv
