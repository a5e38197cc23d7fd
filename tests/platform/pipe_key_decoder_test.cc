// Keys from piped input: the bytes as they stand, a line end as Enter, UTF-8 in code page 437.

#include "platform/console/pipe_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_test_support.h"

namespace merv {
namespace {

using testing::k;
using testing::kRefused;

// Runs each row's bytes through a fresh decoder, one at a time, and compares the whole key list,
// so an extra or missing key fails too. The finish call must follow the last byte: only then is it
// known that an open sequence such as E2 94 stays incomplete and is refused.
std::vector<Key> keysOf(const std::string& bytes) {
  PipeKeyDecoder decoder;
  std::deque<Key> keys;
  for (char c : bytes) decoder.push(static_cast<std::uint8_t>(c), keys);
  decoder.finish(keys);
  return {keys.begin(), keys.end()};
}

TEST(PipeKeyDecoder, BytesAreTheKeysAndLineEndsAreEnter) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
  };
  // C3 A9 is U+00E9, which code page 437 has at 82h, and E2 94 82 is U+2502, at B3h. Literals are
  // split before "a" because a hex escape would take that letter as another digit.
  const std::vector<Case> cases = {
      {"CR", "a\r", {k('a'), k(key::kEnter)}},
      {"LF", "a\n", {k('a'), k(key::kEnter)}},
      {"CR LF is one Enter", "a\r\nb", {k('a'), k(key::kEnter), k('b')}},
      {"two CRs are two Enters", "\r\r", {k(key::kEnter), k(key::kEnter)}},
      {"LF CR is two Enters", "\n\r", {k(key::kEnter), k(key::kEnter)}},
      {"empty lines", "\r\n\r\n", {k(key::kEnter), k(key::kEnter)}},
      {"7Fh is Del", "\x7F", {k(key::kDel)}},
      {"08h is Backspace", "\x08", {k(key::kBackspace)}},
      {"ESC is Esc", "\x1B[D", {k(key::kEsc), k('['), k('D')}},
      {"UTF-8 in code page 437", "\xC3\xA9\xE2\x94\x82", {k(0x82), k(0xB3)}},
      {"no code-page-437 form", "\xE2\x82\xAC" "a", {kRefused, k('a')}},
      {"cut short, then LF", "\xC3\n", {kRefused, k(key::kEnter)}},
      {"cut short at the end", "a\xE2\x94", {k('a'), kRefused}},
      {"stray continuation byte", "\x94" "a", {kRefused, k('a')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keysOf(c.bytes), c.keys);
  }
}

}  // namespace
}  // namespace merv
