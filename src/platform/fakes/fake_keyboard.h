#pragma once
// A keyboard for tests: the keys it is given, then the end of input (a break).

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/console/keyboard.h"
#include "platform/console/pipe_key_decoder.h"

namespace merv {

class FakeKeyboard final : public Keyboard {
 public:
  explicit FakeKeyboard(std::vector<Key> keys, bool interactive = false)
      : keys_(std::move(keys)), interactive_(interactive) {}

  // The keys that piped input of these bytes gives (line ends as Enter, UTF-8 decoded).
  static FakeKeyboard fromPipedInput(std::string_view bytes) {
    PipeKeyDecoder decoder;
    std::deque<Key> keys;
    for (char c : bytes) decoder.push(static_cast<std::uint8_t>(c), keys);
    decoder.finish(keys);
    return FakeKeyboard(std::vector<Key>(keys.begin(), keys.end()));
  }

  Key readKey() override {
    if (next_ >= keys_.size()) return Key::breakKey();
    return keys_[next_++];
  }
  bool interactive() const override { return interactive_; }
  bool terminationRequested() const override {
    if (looksBeforeTermination_ == 0) return true;
    --looksBeforeTermination_;
    return false;
  }

  void requestTermination() { looksBeforeTermination_ = 0; }
  // A termination that comes once the run has looked for one `looks` times.
  void requestTerminationAfter(std::size_t looks) { looksBeforeTermination_ = looks; }
  std::size_t keysRead() const { return next_; }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  bool interactive_;
  mutable std::size_t looksBeforeTermination_ = static_cast<std::size_t>(-1);
};

}  // namespace merv
