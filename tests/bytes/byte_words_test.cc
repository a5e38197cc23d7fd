// The word tests must mark exactly the bytes they name, wherever they stand, whatever stands
// beside them: every byte value in every place of texts of every length up to three words.
#include "bytes/byte_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace merv {
namespace {

using byte_words::firstMarked;

struct WordTest {
  const char* name;
  std::function<std::uint64_t(std::uint64_t)> test;
  std::function<bool(unsigned char)> marks;
};

const WordTest kTests[] = {
    {"00h", byte_words::zeroBytes, [](unsigned char c) { return c == 0; }},
    {"1Ah", [](std::uint64_t w) { return byte_words::bytesEqualTo(w, 0x1A); },
     [](unsigned char c) { return c == 0x1A; }},
    {"below 32", byte_words::bytesBelow32, [](unsigned char c) { return c < 32; }},
    {"above 95", [](std::uint64_t w) { return byte_words::bytesAbove(w, 95); },
     [](unsigned char c) { return c > 95; }},
};

// Backgrounds the tests could trip over: borrows from 00h, carries from FFh, the byte one
// past the value.
const char kBackgrounds[] = {'A', '\0', '\xFF', '\x1B', '`', ' '};

std::size_t firstMarkedByteByByte(const std::string& text, const WordTest& t) {
  std::size_t i = 0;
  while (i < text.size() && !t.marks(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

TEST(ByteWords, FindTheFirstMarkedByteWhereverItStands) {
  for (const WordTest& t : kTests) {
    SCOPED_TRACE(t.name);
    for (char background : kBackgrounds) {
      for (std::size_t length = 0; length <= 24; ++length) {
        const std::string plain(length, background);
        ASSERT_EQ(firstMarked(plain, t.test), firstMarkedByteByByte(plain, t)) << length;
        for (std::size_t place = 0; place < length; ++place) {
          for (int value = 0; value < 256; ++value) {
            std::string text = plain;
            text[place] = static_cast<char>(value);
            ASSERT_EQ(firstMarked(text, t.test), firstMarkedByteByByte(text, t))
                << "value " << value << " at " << place << " of " << length << " bytes on "
                << static_cast<int>(static_cast<unsigned char>(background));
          }
        }
      }
    }
  }
}

// The quicker tests may mark bytes after the first they name, never before it.
const WordTest kFromFirstTests[] = {
    {"00h from the first", byte_words::zeroBytesFromFirst, [](unsigned char c) { return c == 0; }},
    {"below 32 from the first", byte_words::bytesBelow32FromFirst,
     [](unsigned char c) { return c < 32; }},
};

// Whether any byte is marked, by every test, and the first mark of the quicker tests, wherever
// the bytes stand.
TEST(ByteWords, TellWhetherAnyByteIsMarkedAndTheQuickerTestsFindTheFirst) {
  std::vector<const WordTest*> tests;
  for (const WordTest& t : kTests) tests.push_back(&t);
  for (const WordTest& t : kFromFirstTests) tests.push_back(&t);
  for (const WordTest* t : tests) {
    SCOPED_TRACE(t->name);
    for (char background : kBackgrounds) {
      for (std::size_t length = 0; length <= 24; ++length) {
        std::string text(length, background);
        for (std::size_t place = 0; place <= length; ++place) {
          for (int value = 0; value < 256; ++value) {
            if (place < length) text[place] = static_cast<char>(value);
            const std::size_t first = firstMarkedByteByByte(text, *t);
            ASSERT_EQ(firstMarked(text, t->test), first)
                << "value " << value << " at " << place << " of " << length;
            ASSERT_EQ(byte_words::anyMarked(text, t->test), first != text.size());
          }
          if (place < length) text[place] = background;
        }
      }
    }
  }
}

int sign(int order) { return (order > 0) - (order < 0); }

TEST(ByteWords, CompareTextsAsStringViewsDo) {
  const unsigned char kValues[] = {0x00, 0x01, 0x20, 0x41, 0x7F, 0x80, 0xFE, 0xFF};
  for (std::size_t length = 0; length <= 24; ++length) {
    for (std::size_t otherLength : {length, length + 1, length / 2}) {
      const std::string a(length, 'K');
      for (std::size_t place = 0; place <= std::min(length, otherLength); ++place) {
        for (unsigned char value : kValues) {
          std::string b(otherLength, 'K');
          if (place < otherLength) b[place] = static_cast<char>(value);
          SCOPED_TRACE(::testing::Message() << length << " and " << otherLength << " bytes, "
                                            << static_cast<int>(value) << " at " << place);
          ASSERT_EQ(byte_words::sameBytes(a, b), a == b);
          ASSERT_EQ(sign(byte_words::compareBytes(a, b)), sign(std::string_view(a).compare(b)));
          ASSERT_EQ(sign(byte_words::compareBytes(b, a)), sign(std::string_view(b).compare(a)));
        }
      }
    }
  }
}

}  // namespace
}  // namespace merv
