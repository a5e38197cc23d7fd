#pragma once
// Keys from standard input that is not a terminal: its bytes are the keys as they stand,
// except that a line end (LF, CR or CR LF) is Enter. The text is UTF-8, turned into code
// page 437; a character without a code-page-437 form is a refused key.

#include <cstdint>
#include <deque>

#include "platform/console/keyboard.h"

namespace merv {

class PipeKeyDecoder {
 public:
  // Takes the next input byte; appends the keys it completes (none, one, or a refused
  // character cut short and the key of this byte).
  void push(std::uint8_t byte, std::deque<Key>& keys);
  // The input ended: a character cut short is refused.
  void finish(std::deque<Key>& keys);
  // Whether a lone LF is Enter (the default) or the key Ctrl-J (10). An LF right after a CR
  // is part of the CR LF line end either way.
  void setLineFeedIsEnter(bool enter) { lineFeedIsEnter_ = enter; }

 private:
  void startCharacter(std::uint8_t byte, std::deque<Key>& keys);

  bool lineFeedIsEnter_ = true;
  bool afterCarriageReturn_ = false;
  char32_t pending_ = 0;   // UTF-8 character being assembled
  int missing_ = 0;        // continuation bytes still to come
};

}  // namespace merv
