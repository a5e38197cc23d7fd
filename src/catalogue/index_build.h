#pragma once
// The prefix index of one key length, built on another thread while the record count reads
// the catalogue into memory: each part of the file is taken into the index as soon as the
// cache holds it, so that the index is ready soon after the count, not a whole build later.
//
// The count begins the build once the cache is placed, says how many records it holds after
// each part, and ends it; the builder advances until the build is over. Only the count
// writes the cache, and only before it says the records are held.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string_view>

#include "catalogue/prefix_index.h"

namespace merv {

class IndexBuild {
 public:
  // `wake` is called after each change the count makes, for a builder that waits for one.
  IndexBuild(int length, std::function<void()> wake) : length_(length), wake_(std::move(wake)) {}

  int length() const { return length_; }

  // The count's side: the key fields of `recordCount` records, `keyFieldBytes` apart, at
  // `keyFields`; then the records held so far; then whether every record is held and the
  // search may use an index of them.
  void begin(const char* keyFields, std::size_t keyFieldBytes, int recordCount) {
    fields_ = HeldKeyFields{keyFields, keyFieldBytes};
    recordCount_ = recordCount;
    begun_.store(true);
    wake_();
  }
  void held(int records) {
    held_.store(records);
    wake_();
  }
  void end(bool usable) {
    ended_.store(usable ? kUsable : kUnusable);
    wake_();
  }

  // The builder's side: true where advance has something to do.
  bool due() const {
    if (!begun_.load()) return false;
    return ended_.load() != kCounting || std::min(held_.load(), recordCount_) > added_;
  }
  enum class Progress { Going, Built, GivenUp };
  // Takes the records held since into the index; Built once the count has ended with every
  // record taken, GivenUp where it ended otherwise or memory is short for the index.
  Progress advance() {
    if (!begun_.load()) return Progress::Going;
    const int ended = ended_.load();  // before the count of records held, which it follows
    const int held = std::min(held_.load(), recordCount_);
    if (!index_) {
      try {
        index_ = std::make_unique<PrefixIndex>(length_, recordCount_);
      } catch (const std::bad_alloc&) {
        return Progress::GivenUp;
      }
    }
    if (held > added_) {
      index_->addRecords(fields_, added_ + 1, held);
      added_ = held;
      return Progress::Going;
    }
    if (ended == kCounting) return Progress::Going;
    return ended == kUsable && added_ == recordCount_ ? Progress::Built : Progress::GivenUp;
  }
  std::unique_ptr<PrefixIndex> takeIndex() { return std::move(index_); }

 private:
  // The records as the cache holds them, for the index.
  struct HeldKeyFields {
    const char* fields = nullptr;
    std::size_t width = 0;
    std::string_view fetchKeyPrefix(int record, int length) const {
      return {fields + static_cast<std::size_t>(record - 1) * width,
              std::min(static_cast<std::size_t>(length), width)};
    }
  };
  static constexpr int kCounting = 0;
  static constexpr int kUsable = 1;
  static constexpr int kUnusable = 2;

  int length_;
  std::function<void()> wake_;
  HeldKeyFields fields_;
  int recordCount_ = 0;
  std::atomic<bool> begun_{false};
  std::atomic<int> held_{0};
  std::atomic<int> ended_{kCounting};
  // The builder's own.
  std::unique_ptr<PrefixIndex> index_;
  int added_ = 0;
};

}  // namespace merv
