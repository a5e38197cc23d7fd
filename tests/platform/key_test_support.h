#pragma once
// Short spellings of keys for the tables of the key decoder tests, and how a key prints in a
// failing check.

#include <ostream>
#include <string>

#include "platform/console/keyboard.h"

namespace merv {

inline std::ostream& operator<<(std::ostream& out, const Key& key) {
  switch (key.kind) {
    case Key::Kind::Character: return out << "key " << int(key.code);
    case Key::Kind::Refused: return out << "refused";
    case Key::Kind::Break: return out << "break";
  }
  return out;
}

namespace testing {
inline Key k(std::uint8_t code) { return Key::character(code); }
inline const Key kRefused = Key::refused();
}  // namespace testing

}  // namespace merv
