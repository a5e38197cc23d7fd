#pragma once
// Keys, in the key codes of the line editor: a character's code-page-437 code, or one of the
// codes of the editing keys (Left 29, Right 28, End 14, Ctrl-End 5, Del 127, Ins 18,
// Backspace 8, Esc 27, Tab 9, Enter 13, Ctrl-C 3).

#include <cstdint>

namespace merv {

namespace key {
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kCtrlEnd = 5;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEnd = 14;
inline constexpr std::uint8_t kIns = 18;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kRight = 28;
inline constexpr std::uint8_t kLeft = 29;
inline constexpr std::uint8_t kDel = 127;
}  // namespace key

struct Key {
  enum class Kind {
    Character,   // `code` is the key's code
    Refused,     // a key the editor refuses with the beep (Up, Home, F1, a character without
                 // a code-page-437 form, an unknown sequence)
    Break,       // the break key, a signal that ends the run, or the end of keyboard input
  };
  Kind kind = Kind::Character;
  std::uint8_t code = 0;

  static Key character(std::uint8_t c) { return {Kind::Character, c}; }
  static Key refused() { return {Kind::Refused, 0}; }
  static Key breakKey() { return {Kind::Break, 0}; }
  friend bool operator==(const Key&, const Key&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key; blocks until there is one. A break remembered since the last read comes
  // first, before any key typed ahead.
  virtual Key readKey() = 0;
  // True for a terminal; false when keys come from a pipe or file.
  virtual bool interactive() const = 0;
  // A signal asked the process to end (SIGTERM, SIGHUP, SIGQUIT): the run ends as at the
  // break, at the next compare line, chunk of a compare file or key read.
  virtual bool terminationRequested() const = 0;
};

}  // namespace merv
