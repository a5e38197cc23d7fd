#pragma once
// Texts looked over eight bytes at a time for the few byte values that need a decision (a
// compare line's 00h, CR and 1Ah, a report's control bytes, a name's lower-case letters),
// which most texts do not hold.
//
// A test takes a 64-bit word of eight bytes and gives a word with the high bit set in exactly
// the bytes it marks. The exact tests carry nothing from one byte into the next; the quicker
// ones borrow, and are sure only of the first byte they mark. Short texts are compared a word
// at a time too.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace merv::byte_words {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = kEachByte * 0x80;
inline constexpr std::uint64_t kLowBits = kEachByte * 0x7F;

// The bytes that are 00h.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
  return ~(((word & kLowBits) + kLowBits) | word | kLowBits);
}

constexpr std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char value) {
  return zeroBytes(word ^ (kEachByte * value));
}

// The bytes below 32: their top three bits are 0.
constexpr std::uint64_t bytesBelow32(std::uint64_t word) {
  return zeroBytes(word & (kEachByte * 0xE0));
}

// The bytes above `value`, which is below 128.
constexpr std::uint64_t bytesAbove(std::uint64_t word, unsigned char value) {
  return (((word & kLowBits) + kEachByte * (0x7F - value)) | word) & kHighBits;
}

// Quicker tests that are sure of the first byte they mark, in memory order, and may mark bytes
// after it as well: a marked byte borrows from the byte after it. Enough to find the first
// byte, or to tell whether there is any. (Where the first byte of a word is its highest, the
// borrow runs the other way, and the exact tests stand in.)
constexpr std::uint64_t zeroBytesFromFirst(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return (word - kEachByte) & ~word & kHighBits;
  }
  return zeroBytes(word);
}

constexpr std::uint64_t bytesBelow32FromFirst(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return (word - kEachByte * 0x20) & ~word & kHighBits;
  }
  return bytesBelow32(word);
}

inline std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The place in its word of the first byte (in memory order) that `marks` holds: any bit of
// it.
inline std::size_t firstMarkedByte(std::uint64_t marks) {
  int bits = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                         : std::countl_zero(marks);
  return static_cast<std::size_t>(bits) / 8;
}

// The index of the first byte of `bytes` that `test` marks, or bytes.size() when it marks
// none. Whole words first, then a last word that overlaps the one before it (whose bytes
// it has found unmarked); texts shorter than a word byte by byte.
template <typename Test>
std::size_t firstMarked(std::string_view bytes, Test test) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if (bytes.size() < kWord) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if ((test(static_cast<unsigned char>(bytes[i])) & 0x80) != 0) return i;
    }
    return bytes.size();
  }
  std::size_t offset = 0;
  for (; bytes.size() - offset > kWord; offset += kWord) {
    if (std::uint64_t marks = test(wordAt(bytes.data() + offset))) {
      return offset + firstMarkedByte(marks);
    }
  }
  offset = bytes.size() - kWord;
  std::uint64_t marks = test(wordAt(bytes.data() + offset));
  return marks != 0 ? offset + firstMarkedByte(marks) : bytes.size();
}

// Whether `test` marks any byte of `bytes`. Every word is tested, the first and the last
// (which overlaps the one before it) first: for the short texts it is used on, that costs
// less than a stop at the first mark.
template <typename Test>
bool anyMarked(std::string_view bytes, Test test) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if (bytes.size() < kWord) return firstMarked(bytes, test) != bytes.size();
  const std::size_t last = bytes.size() - kWord;
  std::uint64_t marks = test(wordAt(bytes.data())) | test(wordAt(bytes.data() + last));
  if (last <= kWord) return marks != 0;
  for (std::size_t offset = kWord; offset < last; offset += kWord) {
    marks |= test(wordAt(bytes.data() + offset));
  }
  return marks != 0;
}

// Whether the texts are equal, a word at a time, the first and the last word (which overlaps
// the one before it) first: keys and key fields are a few words long, and for them a look at
// every word decides with one branch, where a call to memcmp or a stop at the first word that
// differs would take several that the processor cannot foresee.
inline bool sameBytes(std::string_view a, std::string_view b) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  if (size < kWord) {
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  const std::size_t last = size - kWord;
  std::uint64_t differ = (wordAt(a.data()) ^ wordAt(b.data())) |
                         (wordAt(a.data() + last) ^ wordAt(b.data() + last));
  for (std::size_t offset = kWord; offset < last; offset += kWord) {
    differ |= wordAt(a.data() + offset) ^ wordAt(b.data() + offset);
  }
  return differ == 0;
}

// The order of the texts, bytes as unsigned values and a text before a longer one it begins:
// negative, 0 or positive, as std::string_view::compare gives it. This is the one comparison
// of texts in merv: the catalogue's key order, its search and merv-catalogue's sort use it. A word at a time, the last
// one overlapping the one before it (whose bytes it has found equal); in the first word that
// differs, its first byte that differs decides.
inline int compareBytes(std::string_view a, std::string_view b) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const std::size_t common = std::min(a.size(), b.size());
  const auto byteOrder = [&](std::size_t place) {
    return static_cast<unsigned char>(a[place]) < static_cast<unsigned char>(b[place]) ? -1 : 1;
  };
  if (common < kWord) {
    for (std::size_t place = 0; place < common; ++place) {
      if (a[place] != b[place]) return byteOrder(place);
    }
  } else {
    for (std::size_t offset = 0;; offset = std::min(offset + kWord, common - kWord)) {
      if (const std::uint64_t differ = wordAt(a.data() + offset) ^ wordAt(b.data() + offset)) {
        return byteOrder(offset + firstMarkedByte(differ));
      }
      if (offset == common - kWord) break;
    }
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace merv::byte_words
