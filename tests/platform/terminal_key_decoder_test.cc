// The terminal's bytes and escape sequences, turned into the key codes of the line editor.

#include "platform/console/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_test_support.h"

namespace merv {
namespace {

using testing::k;
using testing::kRefused;

// The keys of a burst of bytes, after which nothing comes within the wait.
std::vector<Key> keysOf(const std::string& bytes) {
  // A new decoder for each call, so nothing pending carries over from one case to the next.
  TerminalKeyDecoder decoder;
  std::deque<Key> keys;
  for (char c : bytes) decoder.push(static_cast<std::uint8_t>(c), keys);
  // Plays the part of the wait running out. Without it a lone ESC or a sequence cut short would
  // stay in the decoder and be missing from the result.
  if (decoder.awaitingRest()) decoder.timeout(keys);
  return {keys.begin(), keys.end()};
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
};

void checkAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keysOf(c.bytes), c.keys);
  }
}

// A character outside the code page gives one refusal, not one for each of its bytes. A byte that
// interrupts a character is not lost: the ESC after C3h still begins the Left sequence. The LF of
// a CR LF pair is swallowed, while an LF without a CR before it comes through as code 10.
TEST(TerminalKeyDecoder, PlainBytesAndUtf8BecomeCodePage437Keys) {
  checkAll({
      {"letter", "a", {k('a')}},
      {"e acute", "\xC3\xA9", {k(0x82)}},
      {"box bar", "\xE2\x94\x82", {k(0xB3)}},
      {"euro sign has no code-page-437 form", "\xE2\x82\xAC", {kRefused}},
      {"character cut short by ESC", "\xC3\x1B[D", {kRefused, k(key::kLeft)}},
      {"7Fh is Backspace", "\x7F", {k(key::kBackspace)}},
      {"08h is Backspace", "\x08", {k(key::kBackspace)}},
      {"CR is Enter", "\r", {k(key::kEnter)}},
      {"CR LF is one Enter", "\r\n", {k(key::kEnter)}},
      {"a lone LF is Ctrl-J, which the editor refuses", "a\n", {k('a'), k(10)}},
      {"Tab", "\t", {k(key::kTab)}},
      {"Ctrl-C stays code 3", "\x03", {k(key::kCtrlC)}},
      {"other control bytes as their codes", "\x01\x0B\x1C", {k(1), k(11), k(28)}},
  });
}

// Terminals differ in how they spell a key, so each editing key has to come out the same from all
// the forms listed. In the second parameter 5 means Ctrl, as in 1;5F and 4;5~, whereas rxvt marks
// Ctrl by ending with ^ in place of ~.
TEST(TerminalKeyDecoder, EditingKeysInEverySpelling) {
  checkAll({
      {"Left", "\x1B[D", {k(key::kLeft)}},
      {"Right", "\x1B[C", {k(key::kRight)}},
      {"Left, application mode", "\x1BOD", {k(key::kLeft)}},
      {"Right, application mode", "\x1BOC", {k(key::kRight)}},
      {"End, xterm", "\x1B[F", {k(key::kEnd)}},
      {"End, application mode", "\x1BOF", {k(key::kEnd)}},
      {"End, VT220 and Linux console", "\x1B[4~", {k(key::kEnd)}},
      {"End, rxvt", "\x1B[8~", {k(key::kEnd)}},
      {"Ctrl-End, xterm", "\x1B[1;5F", {k(key::kCtrlEnd)}},
      {"Ctrl-End, VT220 form", "\x1B[4;5~", {k(key::kCtrlEnd)}},
      {"Ctrl-End, rxvt with modifier", "\x1B[8;5~", {k(key::kCtrlEnd)}},
      {"Ctrl-End, rxvt", "\x1B[8^", {k(key::kCtrlEnd)}},
      {"Del", "\x1B[3~", {k(key::kDel)}},
      {"Ins", "\x1B[2~", {k(key::kIns)}},
  });
}

// A refused key still yields exactly one kRefused, so four function keys give four. A modifier is
// not dropped: Shift-End must not pass for End, nor Ctrl-Del for Del. In the Linux console's form
// the second [ belongs to the sequence; taken as its end, it would let the letter after it through
// as typed text.
TEST(TerminalKeyDecoder, KeysTheEditorDoesNotTakeAreRefused) {
  checkAll({
      {"Up", "\x1B[A", {kRefused}},
      {"Down", "\x1B[B", {kRefused}},
      {"Up, application mode", "\x1BOA", {kRefused}},
      {"Home, xterm", "\x1B[H", {kRefused}},
      {"Home, application mode", "\x1BOH", {kRefused}},
      {"Home, VT220", "\x1B[1~", {kRefused}},
      {"Home, rxvt", "\x1B[7~", {kRefused}},
      {"Ctrl-Home", "\x1B[1;5H", {kRefused}},
      {"Ctrl-Left", "\x1B[1;5D", {kRefused}},
      {"Ctrl-Right", "\x1B[1;5C", {kRefused}},
      {"Shift-End", "\x1B[1;2F", {kRefused}},
      {"Ctrl-Del", "\x1B[3;5~", {kRefused}},
      {"PgUp", "\x1B[5~", {kRefused}},
      {"PgDn", "\x1B[6~", {kRefused}},
      {"F1 to F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {kRefused, kRefused, kRefused, kRefused}},
      {"F5 to F12",
       "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~",
       std::vector<Key>(8, kRefused)},
      {"F1 to F5, Linux console", "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E",
       std::vector<Key>(5, kRefused)},
  });
}

// The x behind a sequence shows that the decoder stopped exactly at the final byte: taking too
// little would leak sequence bytes as keys, taking too much would lose the x. The key number of
// fourteen nines is beyond a 32-bit integer and must not turn into some known key. A CR or ESC
// that breaks a sequence off keeps its own meaning after the refusal.
TEST(TerminalKeyDecoder, UnknownOrBrokenSequencesAreDroppedWhole) {
  checkAll({
      {"private parameters", "\x1B[?25hx", {kRefused, k('x')}},
      {"too many parameters", "\x1B[1;5;7Dx", {kRefused, k('x')}},
      {"unknown final byte", "\x1B[5Zx", {kRefused, k('x')}},
      {"overlong parameters", "\x1B[" + std::string(40, '9') + "Dx", {kRefused, k('x')}},
      {"huge key number", "\x1B[99999999999999~", {kRefused}},
      {"sequence broken off by a line end", "\x1B[1\r", {kRefused, k(key::kEnter)}},
      {"sequence broken off by ESC", "\x1B[1\x1B[D", {kRefused, k(key::kLeft)}},
      {"sequence cut short", "\x1B[", {kRefused}},
  });
}

// A second ESC settles the first as the Esc key and is itself pending again, so it may stand alone
// or begin a sequence. In the third case the literal is split because a is a hex digit.
TEST(TerminalKeyDecoder, EscIsTakenAloneWhenNoSequenceFollows) {
  checkAll({
      {"lone ESC after the wait", "\x1B", {k(key::kEsc)}},
      {"two ESCs", "\x1B\x1B", {k(key::kEsc), k(key::kEsc)}},
      {"ESC then a letter", "\x1B" "a", {k(key::kEsc), k('a')}},
      {"ESC then Enter", "\x1B\r", {k(key::kEsc), k(key::kEnter)}},
      {"ESC then a sequence", "\x1B\x1B[D", {k(key::kEsc), k(key::kLeft)}},
  });
}

TEST(TerminalKeyDecoder, WaitsForTheRestOnlyAfterEscAndInsideASequence) {
  TerminalKeyDecoder decoder;
  std::deque<Key> keys;
  decoder.push(0x1B, keys);
  EXPECT_TRUE(decoder.awaitingRest());
  decoder.push('[', keys);
  decoder.push('1', keys);
  EXPECT_TRUE(decoder.awaitingRest());
  // No key may appear before the final byte, since until then the sequence could still become
  // another key.
  EXPECT_TRUE(keys.empty());
  decoder.push('F', keys);
  EXPECT_FALSE(decoder.awaitingRest());
  decoder.push('a', keys);
  EXPECT_FALSE(decoder.awaitingRest());
  decoder.timeout(keys);  // nothing pending: a timeout adds nothing
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()), (std::vector<Key>{k(key::kEnd), k('a')}));
}

TEST(TerminalKeyDecoder, KeysAroundSequencesKeepTheirOrder) {
  EXPECT_EQ(keysOf("ab\x1B[Dc\x1B[2~X\r"),
            (std::vector<Key>{k('a'), k('b'), k(key::kLeft), k('c'), k(key::kIns), k('X'),
                              k(key::kEnter)}));
}

// Keys typed before raw mode reach the terminal through its cooked mode, which turned their
// Enter into LF: there, and only there, LF is Enter.
TEST(TerminalKeyDecoder, AnLfIsEnterOnlyAmongTheBytesTypedAhead) {
  TerminalKeyDecoder decoder;
  std::deque<Key> keys;
  // Seven bytes that make five keys. The count given to expectTypeahead is in bytes, so the three
  // bytes of the Left sequence use it up too.
  const std::string typedAhead = "ab\n\x1B[D\n";
  decoder.expectTypeahead(typedAhead.size());
  // The seven announced bytes are spent before the c, so the LF behind it is code 10 again and the
  // CR is Enter as usual.
  for (char c : typedAhead + "c\n\r") decoder.push(static_cast<std::uint8_t>(c), keys);
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()),
            (std::vector<Key>{k('a'), k('b'), k(key::kEnter), k(key::kLeft), k(key::kEnter),
                              k('c'), k(10), k(key::kEnter)}));
}

TEST(TerminalKeyDecoder, EndOfInputGivesWhatWasCutShort) {
  TerminalKeyDecoder decoder;
  std::deque<Key> keys;
  decoder.push(0x1B, keys);
  // Ends a pending ESC as the Esc key. The decoder can be used again afterwards, as the cut-off
  // character C3h, refused by the second finish, shows.
  decoder.finish(keys);
  decoder.push(0xC3, keys);
  decoder.finish(keys);
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()),
            (std::vector<Key>{k(key::kEsc), kRefused}));
}

}  // namespace
}  // namespace merv
