#include "platform/console/answer_keyboard.h"

#include "platform/console/pipe_key_decoder.h"
#include "platform/process/signals.h"

namespace merv {

AnswerKeyboard::AnswerKeyboard(std::string_view pipedInput) {
  signals::install();
  PipeKeyDecoder decoder;
  for (char c : pipedInput) decoder.push(static_cast<std::uint8_t>(c), keys_);
  decoder.finish(keys_);
}

Key AnswerKeyboard::readKey() {
  if (terminationRequested() || keys_.empty()) return Key::breakKey();
  Key next = keys_.front();
  keys_.pop_front();
  return next;
}

// No one types at a scripted run, so a break does not wait for a key read to be noticed.
bool AnswerKeyboard::terminationRequested() const {
  return signals::breakRemembered() || signals::terminationRequested();
}

}  // namespace merv
