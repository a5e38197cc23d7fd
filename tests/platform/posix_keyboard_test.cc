// The real keyboard over a pseudo-terminal and over a pipe: raw mode and its restoring,
// typeahead, escape sequences and their timeout, the break, and the end of input.

#include "platform/console/posix_keyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string_view>

#include "key_test_support.h"

namespace merv {
namespace {

using testing::k;
using namespace std::chrono_literals;

// How long readKey() lets a read go on before it counts as stuck.
constexpr auto kPatience = 5s;

// Compares field by field, so padding in the structure cannot make equal settings look different.
bool sameAttributes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The keyboard under test reads slave_, while the test plays the person typing on master_. The
// fixture owns both descriptors and closes them after the keyboard is gone.
class KeyboardOnPseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // Taken before a keyboard exists, so before_ holds the cooked settings that must be back once
    // the keyboard is destroyed.
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    closeMaster();
    close(slave_);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeMaster() {
    if (master_ >= 0) close(master_);
    // The -1 keeps TearDown() from closing the descriptor again after a test that hung up the
    // terminal itself.
    master_ = -1;
  }
  termios attributes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  // Reads one key on a thread of its own, after `meanwhile` has been given that thread: a
  // read that does not return fails the test instead of hanging it.
  Key readKey(PosixKeyboard& keyboard, const std::function<void(pthread_t)>& meanwhile = {}) {
    // The promise is fulfilled before the read starts, so `meanwhile` may send its signal either
    // before the read waits or during the wait; the break has to come out in both cases.
    std::promise<pthread_t> reader;
    auto readerThread = reader.get_future();
    auto key = std::async(std::launch::async, [&] {
      reader.set_value(pthread_self());
      return keyboard.readKey();
    });
    if (meanwhile) meanwhile(readerThread.get());
    if (key.wait_for(kPatience) != std::future_status::ready) {
      ADD_FAILURE() << "the keyboard still waits";
      // The typed key releases the stuck read; without it get() below would block and the failure
      // would turn into a hang.
      type("?");
    }
    return key.get();
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

TEST_F(KeyboardOnPseudoTerminal, RawModeHoldsWhileTheKeyboardLivesAndIsUndoneAfter) {
  {
    // The inner block ends the keyboard's life before the attributes are compared with before_.
    PosixKeyboard keyboard(slave_);
    EXPECT_TRUE(keyboard.interactive());
    termios raw = attributes();
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C must still raise SIGINT";
    EXPECT_FALSE(raw.c_iflag & IXON);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VMIN], 0) << "a read must never wait for keys that were flushed";
    EXPECT_EQ(raw.c_cc[VTIME], 0);
  }
  EXPECT_TRUE(sameAttributes(attributes(), before_));
}

// The terminal's cooked mode turned the typed Enter into LF; an LF typed in raw mode is Ctrl-J.
TEST_F(KeyboardOnPseudoTerminal, KeysTypedBeforeRawModeAreReadInOrderWithTheirEnter) {
  type("ab\x1B[D\r");
  // In cooked mode the terminal becomes readable only when a line is complete, so this poll proves
  // that the Enter was translated before the keyboard switches to raw mode.
  pollfd waiting{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "the typed line never reached the terminal";
  PosixKeyboard keyboard(slave_);
  type("c\n\r");
  for (Key expected : {k('a'), k('b'), k(key::kLeft), k(key::kEnter), k('c'), k(10),
                       k(key::kEnter)}) {
    EXPECT_EQ(readKey(keyboard), expected);
  }
}

TEST_F(KeyboardOnPseudoTerminal, SequencesAndControlKeysArriveDecoded) {
  PosixKeyboard keyboard(slave_);
  // Seven keys come out of these bytes: 7Fh is Backspace on a terminal, though Del on a pipe, and
  // the two UTF-8 bytes C3h A9h become the single code 82h.
  type("\x1B[D\x1B[2~\x7F\r\x16\x1C\xC3\xA9");
  for (Key expected : {k(key::kLeft), k(key::kIns), k(key::kBackspace), k(key::kEnter), k(0x16),
                       k(0x1C), k(0x82)}) {
    EXPECT_EQ(readKey(keyboard), expected);
  }
}

TEST_F(KeyboardOnPseudoTerminal, ALoneEscIsTheEscKeyWhenNothingFollowsSoon) {
  PosixKeyboard keyboard(slave_);
  type("\x1B");
  EXPECT_EQ(readKey(keyboard), k(key::kEsc));
  // Typed only after Esc has been returned, so it cannot be taken for the rest of an escape
  // sequence.
  type("a");
  EXPECT_EQ(readKey(keyboard), k('a'));
}

TEST_F(KeyboardOnPseudoTerminal, ARememberedBreakComesBeforeTypeahead) {
  PosixKeyboard keyboard(slave_);
  type("x");
  // No read is in progress here, so the break has to be kept until the next one; it is delivered
  // once and the typed x survives it.
  raise(SIGINT);
  EXPECT_EQ(readKey(keyboard), Key::breakKey());
  EXPECT_EQ(readKey(keyboard), k('x'));
}

TEST_F(KeyboardOnPseudoTerminal, ABreakWhileWaitingForAKeyEndsTheWait) {
  PosixKeyboard keyboard(slave_);
  // The signal goes to the reading thread itself, so it is that thread's wait that is interrupted.
  EXPECT_EQ(readKey(keyboard, [](pthread_t reader) { pthread_kill(reader, SIGINT); }),
            Key::breakKey());
}

TEST_F(KeyboardOnPseudoTerminal, ATerminalThatHangsUpEndsInputAsTheBreak) {
  PosixKeyboard keyboard(slave_);
  type("q");
  EXPECT_EQ(readKey(keyboard), k('q'));
  closeMaster();
  EXPECT_EQ(readKey(keyboard), Key::breakKey());
  // The second read shows that the end of input is lasting: each further read gives the break
  // again instead of waiting.
  EXPECT_EQ(readKey(keyboard), Key::breakKey());
}

TEST(KeyboardOnPipe, BytesAreKeysAndTheEndOfInputIsTheBreak) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // CR LF counts as one Enter, and C3h, the start of a UTF-8 character that never gets its second
  // byte, is refused.
  std::string_view input = "a\x7F\r\n\xC3";
  ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Without this close the pipe would never report its end, and the reads after the last byte
  // would wait forever.
  close(ends[1]);
  {
    PosixKeyboard keyboard(ends[0]);
    EXPECT_FALSE(keyboard.interactive());
    for (Key expected : {k('a'), k(key::kDel), k(key::kEnter), testing::kRefused,
                         Key::breakKey(), Key::breakKey()}) {
      EXPECT_EQ(keyboard.readKey(), expected);
    }
  }
  close(ends[0]);
}

}  // namespace
}  // namespace merv
