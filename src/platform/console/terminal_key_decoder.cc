#include "platform/console/terminal_key_decoder.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace merv {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDeleteByte = 0x7F;
constexpr std::uint8_t kControlSequence = '[';
constexpr std::uint8_t kSingleShift = 'O';
constexpr std::uint8_t kTilde = '~';
constexpr std::uint8_t kCtrlTilde = '^';  // rxvt: a tilde key with Ctrl held
constexpr std::size_t kMaxParameters = 16;
constexpr int kNoModifier = 1;
constexpr int kCtrlModifier = 5;
constexpr int kNumberLimit = 10000;  // above every key number and modifier

bool isParameterOrIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool isFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The sequences of the keys that the line editor takes: the final byte, the key number
// (the first parameter; 1 when there is none), the key's code alone and with Ctrl (0: that
// combination is refused). Every other sequence (Up, Down, Home, PgUp, PgDn, the function
// keys, unknown ones) is refused.
struct Spelling {
  std::uint8_t final;
  int number;
  std::uint8_t code;
  std::uint8_t ctrlCode;
};

constexpr Spelling kSpellings[] = {
    {'D', 1, key::kLeft, 0},
    {'C', 1, key::kRight, 0},
    {'F', 1, key::kEnd, key::kCtrlEnd},      // ESC [ F, ESC O F, ESC [ 1 ; 5 F
    {kTilde, 4, key::kEnd, key::kCtrlEnd},   // ESC [ 4 ~ (VT220, Linux console)
    {kTilde, 8, key::kEnd, key::kCtrlEnd},   // ESC [ 8 ~ (rxvt)
    {kTilde, 2, key::kIns, 0},
    {kTilde, 3, key::kDel, 0},
};

// The numbers of "1;5" and the like; nothing when the parameters are of another form.
std::optional<std::vector<int>> parseNumbers(const std::string& parameters) {
  std::vector<int> numbers{0};
  bool digits = false;
  for (char c : parameters) {
    if (c == ';') {
      if (!digits) numbers.back() = 1;
      numbers.push_back(0);
      digits = false;
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), kNumberLimit);
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) numbers.back() = 1;
  return numbers;
}

Key decodeSequence(std::uint8_t final, const std::string& parameters) {
  auto numbers = parseNumbers(parameters);
  if (!numbers || numbers->size() > 2) return Key::refused();
  int number = (*numbers)[0];
  int modifier = numbers->size() == 2 ? (*numbers)[1] : kNoModifier;
  if (final == kCtrlTilde && numbers->size() == 1) {
    final = kTilde;
    modifier = kCtrlModifier;
  }
  for (const Spelling& spelling : kSpellings) {
    if (spelling.final != final || spelling.number != number) continue;
    if (modifier == kNoModifier) return Key::character(spelling.code);
    if (modifier == kCtrlModifier && spelling.ctrlCode != 0) {
      return Key::character(spelling.ctrlCode);
    }
    return Key::refused();
  }
  return Key::refused();
}

}  // namespace

void TerminalKeyDecoder::expectTypeahead(std::size_t bytes) {
  typeahead_ = bytes;
  text_.setLineFeedIsEnter(typeahead_ > 0);
}

void TerminalKeyDecoder::push(std::uint8_t byte, std::deque<Key>& keys) {
  pushByState(byte, keys);
  if (typeahead_ > 0 && --typeahead_ == 0) text_.setLineFeedIsEnter(false);
}

void TerminalKeyDecoder::pushByState(std::uint8_t byte, std::deque<Key>& keys) {
  switch (state_) {
    case State::Text: return pushText(byte, keys);
    case State::Escape: return pushEscape(byte, keys);
    case State::Sequence: return pushSequence(byte, keys);
    case State::ConsoleFunction:
      state_ = State::Text;
      keys.push_back(Key::refused());
      return;
  }
}

void TerminalKeyDecoder::pushText(std::uint8_t byte, std::deque<Key>& keys) {
  if (byte == kEscape) {
    text_.finish(keys);
    state_ = State::Escape;
  } else if (byte == kDeleteByte) {
    text_.finish(keys);
    keys.push_back(Key::character(key::kBackspace));
  } else {
    text_.push(byte, keys);
  }
}

void TerminalKeyDecoder::pushEscape(std::uint8_t byte, std::deque<Key>& keys) {
  if (byte == kControlSequence || byte == kSingleShift) {
    startSequence(byte);
    return;
  }
  keys.push_back(Key::character(key::kEsc));
  state_ = State::Text;
  pushByState(byte, keys);
}

void TerminalKeyDecoder::startSequence(std::uint8_t introducer) {
  state_ = State::Sequence;
  introducer_ = introducer;
  parameters_.clear();
  overlong_ = false;
}

void TerminalKeyDecoder::pushSequence(std::uint8_t byte, std::deque<Key>& keys) {
  if (isParameterOrIntermediate(byte)) {
    if (parameters_.size() < kMaxParameters) {
      parameters_ += static_cast<char>(byte);
    } else {
      overlong_ = true;
    }
    return;
  }
  state_ = State::Text;
  if (!isFinal(byte)) {
    // A sequence broken off by another key: dropped, and the key taken as it is.
    keys.push_back(Key::refused());
    pushByState(byte, keys);
  } else if (introducer_ == kControlSequence && byte == '[' && parameters_.empty()) {
    state_ = State::ConsoleFunction;
  } else {
    keys.push_back(overlong_ ? Key::refused() : decodeSequence(byte, parameters_));
  }
}

void TerminalKeyDecoder::timeout(std::deque<Key>& keys) {
  if (state_ == State::Escape) {
    keys.push_back(Key::character(key::kEsc));
  } else if (state_ != State::Text) {
    keys.push_back(Key::refused());
  }
  state_ = State::Text;
}

void TerminalKeyDecoder::finish(std::deque<Key>& keys) {
  timeout(keys);
  text_.finish(keys);
}

}  // namespace merv
