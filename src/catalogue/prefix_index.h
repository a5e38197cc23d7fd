#pragma once
// The first record of each key prefix of one length, in a hash table: the search's answer in
// one or two memory reads instead of sixteen.
//
// Built only from records whose prefixes of that length stand in ascending order. There the
// first record that carries a prefix is the first record whose prefix is not smaller than it,
// so the table gives exactly what the lower-bound halving search gives, for every key.
//
// A slot holds a record number (never 0, which marks an empty slot) and 16 bits of the
// prefix's hash in one word, so that a lookup reads one place of the table for each slot it
// probes: for each slot whose check bits match it fetches the record and compares its prefix
// with the key, so a collision costs a fetch but never gives a wrong record. Nearly every key
// that the catalogue does not hold is told by the check bits alone.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/read_hint.h"
#include "bytes/byte_words.h"

namespace merv {

class PrefixIndex {
 public:
  // Takes the prefixes of `length` bytes of records 1 to recordCount; stops, not ordered, at
  // the first prefix smaller than the one before it. The records are held in memory: a
  // prefix fetched stays as it is over the next fetch.
  template <typename Records>
  PrefixIndex(Records& records, int length) : PrefixIndex(length, records.recordCount()) {
    addRecords(records, 1, records.recordCount());
  }
  // An index of the prefixes of `length` bytes of `recordCount` records, which addRecords
  // takes a part at a time, as they come.
  PrefixIndex(int length, int recordCount)
      : length_(length),
        seed_(mix(0, static_cast<std::size_t>(length))),
        slots_(tableSizeFor(recordCount)),
        mask_(slots_.size() - 1) {}

  // Records `first` to `last`, the next after those taken before. The slots of a batch of
  // prefixes are prefetched before they are filled.
  template <typename Records>
  void addRecords(Records& records, int first, int last) {
    if (!ordered_) return;
    std::array<Insert, kInsertsAtOnce> inserts;
    std::size_t pending = 0;
    std::string_view previous;
    if (first > 1) previous = records.fetchKeyPrefix(first - 1, length_);
    for (int record = first; record <= last; ++record) {
      const std::string_view prefix = records.fetchKeyPrefix(record, length_);
      const int order = record == 1 ? 1 : byte_words::compareBytes(prefix, previous);
      previous = prefix;
      if (order < 0) {
        holdNothing();
        return;
      }
      if (order == 0) continue;  // a later record of the same prefix
      inserts[pending++] = Insert{hashOf(prefix), record};
      hintRead(&slots_[inserts[pending - 1].hash & mask_]);
      if (pending == kInsertsAtOnce) {
        insertEach(inserts);
        pending = 0;
      }
    }
    insertEach(std::span(inserts).first(pending));
  }

  int length() const { return length_; }
  // The prefixes of the records it was built from stood in order; if not, it holds nothing
  // and finds nothing.
  bool ordered() const { return ordered_; }

  // The start of a lookup: the slot the key's hash picks, which is prefetched, and the check
  // bits a slot for the key holds.
  struct Probe {
    std::size_t slot;
    std::uint32_t check;
  };
  Probe probe(std::string_view key) const {
    const std::uint64_t hash = hashOf(key);
    const std::size_t slot = hash & mask_;
    hintRead(&slots_[slot]);
    return Probe{slot, checkBits(hash)};
  }
  // The record of the probe's slot when its check bits are the key's (most likely the first
  // record that carries the key); 0 for none.
  int likelyRecord(const Probe& probe) const {
    const std::uint32_t entry = slots_[probe.slot];
    // Whether the check bits match is as good as random for a listing's names: no branch.
    const auto matches = static_cast<std::uint32_t>((entry & kCheckMask) == probe.check);
    return recordOf(entry & (0 - matches));
  }

  // The first record whose prefix equals `key`, a key of the index's length; 0 for none.
  template <typename Records>
  int firstRecord(std::string_view key, Records& records) const {
    return firstRecord(probe(key), key, records);
  }
  // The same from the key's probe, made a while before.
  template <typename Records>
  int firstRecord(const Probe& probe, std::string_view key, Records& records) const {
    for (std::size_t slot = probe.slot; slots_[slot] != kEmpty; slot = (slot + 1) & mask_) {
      const std::uint32_t entry = slots_[slot];
      if ((entry & kCheckMask) == probe.check &&
          byte_words::sameBytes(records.fetchKeyPrefix(recordOf(entry), length_), key)) {
        return recordOf(entry);
      }
    }
    return 0;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0;
  static constexpr int kRecordBits = 16;  // record numbers end at 32767
  static constexpr std::uint32_t kCheckMask = ~std::uint32_t{0} << kRecordBits;

  // A table at most half full, so that probes stay short.
  static std::size_t tableSizeFor(int count) {
    return std::bit_ceil(2 * static_cast<std::size_t>(count) + 2);
  }

  struct Insert {
    std::uint64_t hash;
    int record;
  };
  static constexpr std::size_t kInsertsAtOnce = 16;

  // The text, of the index's length, in words of 8 bytes, the last one overlapping the one
  // before it (a text shorter than a word byte by byte), each mixed in by a multiplication
  // and its high half folded down, after the length: the low bits pick the slot, the top 16
  // bits check it.
  std::uint64_t hashOf(std::string_view text) const {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    std::uint64_t hash = seed_;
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
  // The top 16 bits, where a slot keeps them.
  static std::uint32_t checkBits(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 48) << kRecordBits;
  }
  static int recordOf(std::uint32_t entry) { return static_cast<int>(entry & ~kCheckMask); }

  // One empty slot: every lookup gives 0.
  void holdNothing() {
    ordered_ = false;
    slots_.assign(1, kEmpty);
    mask_ = 0;
  }

  void insertEach(std::span<const Insert> inserts) {
    for (const Insert& insert : inserts) {
      std::size_t slot = insert.hash & mask_;
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = checkBits(insert.hash) | static_cast<std::uint32_t>(insert.record);
    }
  }

  int length_;
  std::uint64_t seed_;  // the hash of the length
  bool ordered_ = true;
  std::vector<std::uint32_t> slots_;  // check bits above, record number below
  std::size_t mask_;
};

}  // namespace merv
