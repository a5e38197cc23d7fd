#pragma once
// The keyboard on standard input. A terminal is put into raw mode for the whole life of the
// keyboard and its keys are decoded from the terminal's sequences; any other input gives its
// bytes as the keys, a line end as Enter. The end of input is the break, and so is a SIGINT
// (remembered until the next read) or a SIGTERM, SIGHUP or SIGQUIT.

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/console/keyboard.h"
#include "platform/console/pipe_key_decoder.h"
#include "platform/console/terminal_key_decoder.h"

namespace merv {

class PosixKeyboard final : public Keyboard {
 public:
  explicit PosixKeyboard(int fd = 0);
  ~PosixKeyboard() override;
  PosixKeyboard(const PosixKeyboard&) = delete;
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;

  Key readKey() override;
  bool interactive() const override { return terminal_; }
  bool terminationRequested() const override;

 private:
  void waitForKeys();
  void readAvailable();
  void decode(std::string_view bytes);
  void endOfInput();

  int fd_;
  bool terminal_ = false;
  TerminalKeyDecoder terminalKeys_;
  PipeKeyDecoder pipedKeys_;
  std::deque<Key> keys_;
  bool ended_ = false;
};

}  // namespace merv
