#pragma once
// The catalogue: a file of fixed-length records without header, in ascending order of their
// key fields, opened for reading only (a missing one is created empty).

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/index_build.h"
#include "catalogue/keyed_records.h"
#include "catalogue/prefix_index.h"
#include "catalogue/shared_reads.h"
#include "platform/files/file_system.h"
#include "textio/output_channel.h"
#include "failure/steps.h"

namespace merv {

// A record must begin before this byte of the file.
inline constexpr std::uint64_t kCatalogueByteLimit = 8 * 1024 * 1024;
// The record size when the record length is 0.
inline constexpr int kDefaultRecordSize = 128;
// Keys shorter than this have an index of their length (no key is longer than a compare line).
inline constexpr int kIndexedKeyLengths = 256;

// The record count on the screen, as every compare file shows it: an empty line, then
// "    Number of records in file:" and the count as a whole-number item.
void showRecordCount(OutputChannel& screen, int recordCount);

class Catalogue final : public KeyedRecords {
 public:
  // Opens `name` for access by record number with record length `recordLength`; a missing
  // file is created empty. A negative record length is an illegal function call (5).
  static std::unique_ptr<Catalogue> open(FileSystem& files, const std::string& name,
                                         int recordLength);
  Catalogue(std::unique_ptr<InputFile> file, std::string name, int recordLength);

  // The key field is the first `keyFieldWidth` (rounded) bytes of a record: an overflow (6)
  // when that rounds outside the whole numbers, an illegal function call (5) when negative,
  // a field overflow (50) when beyond the record size.
  void layKeyField(double keyFieldWidth);
  // Counts the records (halves up: a part record of at least half a record counts): a
  // division by zero (11) for a record length of 0, an overflow (6) for 32767.5 records or
  // more; failures name the count's step (1300). Nothing writes the catalogue during a run,
  // so the count also reads the file afresh into the cache that the fetches until the next
  // count are served from; `build`, where given, takes each part into an index as it comes,
  // and `reads`, where given, read the parts of a large catalogue at once.
  int countRecords(IndexBuild* build = nullptr, SharedReads* reads = nullptr);
  // Record `record`'s key prefix of `length` bytes as the file holds it; bytes beyond its end
  // read as 00h. A bad record number (63) for record 0, an illegal function call (5) for a
  // record that begins at 8 MiB or beyond; failures name the fetch's step (1540), a read
  // error of the file too, at the first fetch that reads its bytes.
  // The text stays valid until the next fetch or count; while the catalogue is held in
  // memory, until the next count, and fetches on several threads at once are safe.
  std::string_view fetchKeyPrefix(int record, int length) override {
    if (record >= 1 && record <= heldRecords_ && length >= 0) {
      const auto keyField = static_cast<std::size_t>(keyFieldBytes_);
      return {keyFields_ + static_cast<std::size_t>(record - 1) * keyField,
              std::min(static_cast<std::size_t>(length), keyField)};
    }
    return fetchFromFile(record, length);
  }
  // The index of the prefixes of `length` bytes, built from the cache at the first search of
  // that length after a count. None when they are out of order, or when a fetch of the
  // search could fail (a read error stopped the cache, or records begin at 8 MiB or beyond):
  // the search then fetches as it always did. Searches on several threads may ask for
  // them at once while the catalogue is held in memory: an index is built once, under a lock,
  // and a search that finds another thread building it is answered without it meanwhile.
  const PrefixIndex* prefixIndex(int length) override {
    return indexOf(length, [this](int missing) { return buildIndex(missing); });
  }
  // The index of `length` where it is built; where it is not, none, and the index is wanted:
  // a line worker between batches builds it (buildWantedIndex), so that no batch waits for
  // a build while the batches after it are written in order.
  const PrefixIndex* builtPrefixIndex(int length) override {
    return indexOf(length, [this](int missing) { return wantIndex(missing); });
  }
  // Builds one index that a search wanted and no thread builds yet; false when there is none.
  bool buildWantedIndex();
  // The index a build beside the count made, for the searches from here on; dropped where one
  // of its length is in use already.
  void adoptIndex(std::unique_ptr<PrefixIndex> index);

  // Every fetch up to the next count is served from memory, never from the file.
  bool heldInMemory() const { return cacheHoldsAll_; }
  int recordCount() const override { return recordCount_; }
  int keyFieldBytes() const { return keyFieldBytes_; }
  int recordSize() const { return recordSize_; }
  int recordLength() const { return recordLength_; }
  std::uint64_t fileLength() const { return fileLength_; }
  const std::string& name() const { return name_; }
  FileIdentity identity() const { return file_->identity(); }

 private:
  std::string_view fetchFromFile(int record, int length);
  int recordsIn(std::uint64_t length) const;
  void cacheKeyFields(IndexBuild* build, SharedReads* reads);
  void readKeyFieldsSharing(int records, SharedReads& reads, IndexBuild* build);
  bool readKeyFieldsApart(int first, int records) noexcept;
  void placeCache(std::size_t bytes);
  bool readKeyFields(int first, int records);
  void useCache();
  const PrefixIndex* buildIndex(int length);
  void dropIndexes();
  // The index of `length` in use, or what `whereMissing` gives for a length the count allows
  // an index of and none is built of yet.
  template <typename WhereMissing>
  const PrefixIndex* indexOf(int length, WhereMissing whereMissing) {
    if (length < 0 || length >= kIndexedKeyLengths) return nullptr;
    const PrefixIndex* index = indexOfLength_[static_cast<std::size_t>(length)].load(
        std::memory_order_acquire);
    if (index == nullptr) return indexable_ ? whereMissing(length) : nullptr;
    return index->ordered() ? index : nullptr;
  }
  const PrefixIndex* wantIndex(int length) {
    std::atomic<bool>& wanted = wanted_[static_cast<std::size_t>(length)];
    if (!wanted.load(std::memory_order_relaxed) && !wanted.exchange(true)) {
      wantedCount_.fetch_add(1);
    }
    return nullptr;
  }
  std::string_view readRecord(std::uint64_t start);

  std::unique_ptr<InputFile> file_;
  std::string name_;
  int recordLength_;
  int recordSize_;
  int keyFieldBytes_ = 0;
  int recordCount_ = 0;
  std::uint64_t fileLength_ = 0;
  std::string record_;  // the record last read from the file
  const std::string zeroRecord_;  // a record of 00h bytes, as one beyond the cache reads
  // The cache of the file as the last count found it: the key fields of records 1 to
  // `heldRecords_` one after another, a part record's filled up with 00h. It holds every record
  // that begins within the file and below 8 MiB, unless a read error stopped it; then the
  // fetches of the records it lacks read the file (and meet the error), as they do before
  // the first count. Otherwise `cacheHoldsAll_`: the records it lacks are 00h bytes.
  char* keyFields_ = nullptr;
  // The cache's bytes, from a cache line on, so that no key field of 32 bytes or less that
  // starts at a multiple of its width lies across two lines.
  std::unique_ptr<char[]> cacheBytes_;
  std::size_t cacheSize_ = 0;
  int heldRecords_ = 0;
  bool cacheHoldsAll_ = false;
  // The indexes of the key lengths searched since the count, by length, and whether the
  // count allows any.
  std::vector<std::unique_ptr<PrefixIndex>> indexes_;
  std::array<std::atomic<const PrefixIndex*>, kIndexedKeyLengths> indexOfLength_{};
  // The lengths whose index a search wanted before it was built, and how many wait.
  std::array<std::atomic<bool>, kIndexedKeyLengths> wanted_{};
  std::atomic<int> wantedCount_{0};
  std::mutex indexBuild_;
  bool indexable_ = false;
};

}  // namespace merv
