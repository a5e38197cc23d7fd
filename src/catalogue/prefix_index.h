#pragma once
// The first record of each key prefix of one length, in a hash table: the search's answer in
// one or two memory reads instead of sixteen.
//
// Built only from records whose prefixes of that length stand in ascending order. There the
// first record that carries a prefix is the first record whose prefix is not smaller than it,
// so the table gives exactly what the lower-bound halving search gives, for every key.
//
// A slot holds 8 bits of the prefix's hash (never 0, which marks an empty slot) and, in a
// table of its own, a record number: a lookup reads the small table of check bits, which
// mostly stays in the cache, and for each slot whose bits match fetches the record and
// compares its prefix with the key, so a collision costs a fetch but never gives a wrong
// record. Most keys that the catalogue does not hold are told by the check bits alone.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/byte_words.h"

namespace merv {

class PrefixIndex {
 public:
  // Takes the prefixes of `length` bytes of records 1 to recordCount; stops, not ordered, at
  // the first prefix smaller than the one before it.
  template <typename Records>
  PrefixIndex(Records& records, int length)
      : length_(length),
        checks_(tableSizeFor(records.recordCount())),
        records_(checks_.size()),
        mask_(checks_.size() - 1) {
    std::string previous;
    for (int record = 1; record <= records.recordCount(); ++record) {
      std::string_view prefix = records.fetchKeyPrefix(record, length_);
      const int order = record == 1 ? 1 : prefix.compare(previous);  // bytes as unsigned
      if (order < 0) {
        holdNothing();
        return;
      }
      if (order == 0) continue;  // a later record of the same prefix
      insert(prefix, record);
      previous.assign(prefix);
    }
  }

  int length() const { return length_; }
  // The prefixes of the records it was built from stood in order; if not, it holds nothing
  // and finds nothing.
  bool ordered() const { return ordered_; }

  // The first record whose prefix equals `key`, a key of the index's length; 0 for none.
  template <typename Records>
  int firstRecord(std::string_view key, Records& records) const {
    const std::uint64_t hash = hashOf(key);
    const std::uint8_t check = checkBits(hash);
    for (std::size_t slot = hash & mask_; checks_[slot] != kEmpty; slot = (slot + 1) & mask_) {
      if (checks_[slot] == check && records.fetchKeyPrefix(records_[slot], length_) == key) {
        return records_[slot];
      }
    }
    return 0;
  }

 private:
  static constexpr std::uint8_t kEmpty = 0;

  // A table at most half full, so that probes stay short.
  static std::size_t tableSizeFor(int count) {
    return std::bit_ceil(2 * static_cast<std::size_t>(count) + 2);
  }

  // The text in words of 8 bytes, the last one overlapping the one before it (a text shorter
  // than a word byte by byte), each mixed in by a multiplication and its high half folded
  // down: the low bits pick the slot, the top 8 bits check it.
  static std::uint64_t hashOf(std::string_view text) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    std::uint64_t hash = mix(0, text.size());
    if (text.size() < kWord) {
      std::uint64_t word = 0;
      for (char c : text) word = word << 8 | static_cast<unsigned char>(c);
      return mix(hash, word);
    }
    for (std::size_t offset = 0; text.size() - offset > kWord; offset += kWord) {
      hash = mix(hash, byte_words::wordAt(text.data() + offset));
    }
    return mix(hash, byte_words::wordAt(text.data() + text.size() - kWord));
  }
  static std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15;
    hash = (hash ^ word) * kMultiplier;
    return hash ^ hash >> 32;
  }
  // The top 8 bits, 0 taken as 1.
  static std::uint8_t checkBits(std::uint64_t hash) {
    return static_cast<std::uint8_t>(std::max<std::uint64_t>(hash >> 56, 1));
  }

  // One empty slot: every lookup gives 0.
  void holdNothing() {
    ordered_ = false;
    checks_.assign(1, kEmpty);
    records_.assign(1, 0);
    mask_ = 0;
  }

  void insert(std::string_view prefix, int record) {
    const std::uint64_t hash = hashOf(prefix);
    std::size_t slot = hash & mask_;
    while (checks_[slot] != kEmpty) slot = (slot + 1) & mask_;
    checks_[slot] = checkBits(hash);
    records_[slot] = static_cast<std::uint16_t>(record);
  }

  int length_;
  bool ordered_ = true;
  std::vector<std::uint8_t> checks_;
  std::vector<std::uint16_t> records_;  // record numbers end at 32767
  std::size_t mask_;
};

}  // namespace merv
