#pragma once
// The keyboard of a scripted run: the answers given on the command line, as the keys that a
// pipe holding them would give (a line end is Enter, UTF-8 becomes code page 437), then the
// end of input. A break (SIGINT) or an ending signal acts at the next key read or compare line.

#include <deque>
#include <string_view>

#include "platform/console/keyboard.h"

namespace merv {

class AnswerKeyboard final : public Keyboard {
 public:
  // `pipedInput`: the bytes a user would pipe into merv for the same answers.
  explicit AnswerKeyboard(std::string_view pipedInput);

  Key readKey() override;
  bool interactive() const override { return false; }
  bool terminationRequested() const override;

 private:
  std::deque<Key> keys_;
};

}  // namespace merv
