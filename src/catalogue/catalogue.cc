#include "catalogue/catalogue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "catalogue/record_count.h"
#include "failure/failure.h"
#include "numbers/whole_number.h"

namespace merv {

namespace {

// The cache is read in chunks of whole records of about this size. Where threads beside the
// count share the reading of a file of kSharedFrom bytes or more, it is read in parts of about
// kSharedPart: there copying the records from the system's cache takes longer than the
// parts' buffers and hand-overs (a file of short records, whose key fields are most of it,
// is read faster in turn).
constexpr std::size_t kCacheChunk = 256 * 1024;
constexpr std::size_t kSharedPart = 64 * 1024;
constexpr std::uint64_t kSharedFrom = 2 * 1024 * 1024;

}  // namespace

std::unique_ptr<Catalogue> Catalogue::open(FileSystem& files, const std::string& name,
                                           int recordLength) {
  if (recordLength < 0) raiseFailure(kIllegalFunctionCall);
  return std::make_unique<Catalogue>(files.openRecordFile(name), name, recordLength);
}

Catalogue::Catalogue(std::unique_ptr<InputFile> file, std::string name, int recordLength)
    : file_(std::move(file)),
      name_(std::move(name)),
      recordLength_(recordLength),
      recordSize_(recordLength == 0 ? kDefaultRecordSize : recordLength),
      record_(static_cast<std::size_t>(recordSize_), '\0'),
      zeroRecord_(static_cast<std::size_t>(recordSize_), '\0') {}

// The cache, laid out by the key field, waits for the next count.
void Catalogue::layKeyField(double keyFieldWidth) {
  int width = roundToWhole(keyFieldWidth);
  if (width < 0) raiseFailure(kIllegalFunctionCall);
  if (width > recordSize_) raiseFailure(kFieldOverflow);
  keyFieldBytes_ = width;
  heldRecords_ = 0;
  cacheHoldsAll_ = false;
  indexable_ = false;
  dropIndexes();
}

void showRecordCount(OutputChannel& screen, int recordCount) {
  screen.writeTextLine("");
  screen.writeText("    Number of records in file:");
  screen.writeWholeNumberLine(recordCount);
}

int Catalogue::countRecords(IndexBuild* build, SharedReads* reads) {
  return withinStep(step::kCountRecords, [&] {
    fileLength_ = file_->length();
    recordCount_ = recordsIn(fileLength_);
    cacheKeyFields(build, reads);
    return recordCount_;
  });
}

// The file length in records, refused when the record length is 0 or the count leaves the
// whole numbers.
int Catalogue::recordsIn(std::uint64_t length) const {
  if (recordLength_ == 0) raiseFailure(kDivisionByZero);
  const std::uint64_t records =
      recordsInLength(length, static_cast<std::uint64_t>(recordLength_));
  if (records > static_cast<std::uint64_t>(kWholeNumberMax)) raiseFailure(kOverflow);
  return static_cast<int>(records);
}

// The fetches of records that the cache does not hold, and the failures of bad arguments.
std::string_view Catalogue::fetchFromFile(int record, int length) {
  return withinStep(step::kFetchRecord, [&] {
    if (record < 1) raiseFailure(kBadRecordNumber);
    if (length < 0) raiseFailure(kIllegalFunctionCall);
    std::uint64_t start =
        static_cast<std::uint64_t>(record - 1) * static_cast<std::uint64_t>(recordSize_);
    if (start >= kCatalogueByteLimit) raiseFailure(kIllegalFunctionCall);
    return readRecord(start).substr(0, static_cast<std::size_t>(std::min(length, keyFieldBytes_)));
  });
}

// Nothing writes the catalogue during a run, so the file as it is at the count is what every
// fetch up to the next count would read: of each record that begins within the file and
// below 8 MiB, the key field, read in chunks of whole records (bytes beyond the end of the
// file read as 00h). A read error stops the cache at the chunk that failed.
void Catalogue::cacheKeyFields(IndexBuild* build, SharedReads* reads) {
  const auto size = static_cast<std::uint64_t>(recordSize_);
  const std::uint64_t reach = std::min(fileLength_, kCatalogueByteLimit);
  const auto records = static_cast<int>((reach + size - 1) / size);
  const int chunkRecords = std::max(1, static_cast<int>(kCacheChunk / size));
  const bool shared = reads != nullptr && file_->seekable() && reach >= kSharedFrom;
  // Each chunk read in turn is read where its key fields go, so the cache has room for the
  // bytes of one chunk's records beyond their key fields; parts read at once have buffers of
  // their own.
  const auto keyField = static_cast<std::size_t>(keyFieldBytes_);
  const auto chunkBeyondKeyFields =
      shared ? 0
             : static_cast<std::size_t>(std::min(chunkRecords, records)) *
                   (static_cast<std::size_t>(size) - keyField);
  placeCache(static_cast<std::size_t>(records) * keyField + chunkBeyondKeyFields);
  heldRecords_ = 0;
  cacheHoldsAll_ = true;
  if (build) build->begin(keyFields_, keyField, recordCount_);
  if (shared) {
    readKeyFieldsSharing(records, *reads, build);
  } else {
    for (int first = 0; first < records; first += chunkRecords) {
      if (!readKeyFields(first, std::min(chunkRecords, records - first))) {
        cacheHoldsAll_ = false;
        break;
      }
      if (build) build->held(heldRecords_);
    }
  }
  useCache();
  if (build) build->end(indexable_);
}

// The records read in parts of their own, all at once by `reads`: each part into a buffer of
// its own, whose key fields are then copied into the cache. The cache holds the records
// before the first part that failed, as the chunks read in turn would, and `build` hears of
// the records held as the parts before them are all read.
void Catalogue::readKeyFieldsSharing(int records, SharedReads& reads, IndexBuild* build) {
  const int partRecords =
      std::max(1, static_cast<int>(kSharedPart / static_cast<std::size_t>(recordSize_)));
  const auto parts = static_cast<std::size_t>((records + partRecords - 1) / partRecords);
  enum : char { kPending, kRead, kFailed };
  std::vector<char> outcome(parts, kPending);
  std::mutex progress;
  std::size_t partsHeld = 0;
  const auto heldOf = [&](std::size_t held) {
    return static_cast<int>(std::min(static_cast<std::size_t>(records),
                                     held * static_cast<std::size_t>(partRecords)));
  };
  reads.runEach(parts, [&](std::size_t part) {
    const int first = static_cast<int>(part) * partRecords;
    const bool read = readKeyFieldsApart(first, std::min(partRecords, records - first));
    std::lock_guard<std::mutex> lock(progress);
    outcome[part] = read ? kRead : kFailed;
    const std::size_t before = partsHeld;
    while (partsHeld < parts && outcome[partsHeld] == kRead) ++partsHeld;
    if (build && partsHeld != before) build->held(heldOf(partsHeld));
  });
  heldRecords_ = heldOf(partsHeld);
  cacheHoldsAll_ = partsHeld == parts;
}

// Records first + 1 to first + records, read into a buffer of their own and their key fields
// copied into place; false when the read fails (or no buffer can be had).
bool Catalogue::readKeyFieldsApart(int first, int records) noexcept {
  const auto size = static_cast<std::size_t>(recordSize_);
  const auto keyField = static_cast<std::size_t>(keyFieldBytes_);
  try {
    const auto bytes = static_cast<std::size_t>(records) * size;
    const auto part = std::make_unique_for_overwrite<char[]>(bytes);
    file_->readAt(static_cast<std::uint64_t>(first) * size, part.get(), bytes);
    char* fields = keyFields_ + static_cast<std::size_t>(first) * keyField;
    for (std::size_t record = 0; record < static_cast<std::size_t>(records); ++record) {
      std::memcpy(fields + record * keyField, part.get() + record * size, keyField);
    }
    return true;
  } catch (...) {
    return false;
  }
}

void Catalogue::placeCache(std::size_t bytes) {
  constexpr std::size_t kCacheLine = 64;
  // Left unfilled: every read fills what it reads, and the cache is read only as far as the
  // records it holds.
  if (bytes + kCacheLine - 1 > cacheSize_) {
    cacheSize_ = bytes + kCacheLine - 1;
    cacheBytes_ = std::make_unique_for_overwrite<char[]>(cacheSize_);
  }
  const auto address = reinterpret_cast<std::uintptr_t>(cacheBytes_.get());
  keyFields_ = cacheBytes_.get() + (kCacheLine - address % kCacheLine) % kCacheLine;
}

// Records first + 1 to first + records into the cache; false when the read fails. They are
// read whole from the place of the first one's key field on, and each key field is then moved
// up behind the one before it (the first is in place already): no copy of the chunk is kept
// besides the cache.
bool Catalogue::readKeyFields(int first, int records) {
  const auto size = static_cast<std::size_t>(recordSize_);
  const auto keyField = static_cast<std::size_t>(keyFieldBytes_);
  char* fields = keyFields_ + static_cast<std::size_t>(first) * keyField;
  try {
    file_->readAt(static_cast<std::uint64_t>(first) * size, fields,
                  static_cast<std::size_t>(records) * size);
  } catch (const Failure&) {
    return false;
  }
  if (keyField != size) {
    for (std::size_t record = 1; record < static_cast<std::size_t>(records); ++record) {
      std::memmove(fields + record * keyField, fields + record * size, keyField);
    }
  }
  heldRecords_ = first + records;
  return true;
}

// Every record of the count, the part record included, is then served from the cache
// without a failure when the cache holds all and each record begins below 8 MiB.
void Catalogue::useCache() {
  dropIndexes();
  indexable_ = cacheHoldsAll_ &&
               (recordCount_ == 0 || static_cast<std::uint64_t>(recordCount_ - 1) *
                                             static_cast<std::uint64_t>(recordSize_) <
                                         kCatalogueByteLimit);
}

// A search that finds another thread building the index halves meanwhile rather than wait.
const PrefixIndex* Catalogue::buildIndex(int length) {
  std::unique_lock<std::mutex> lock(indexBuild_, std::try_to_lock);
  if (!lock.owns_lock()) return nullptr;
  std::atomic<const PrefixIndex*>& slot = indexOfLength_[static_cast<std::size_t>(length)];
  const PrefixIndex* index = slot.load(std::memory_order_acquire);
  if (index == nullptr) {
    index = indexes_.emplace_back(std::make_unique<PrefixIndex>(*this, length)).get();
    slot.store(index, std::memory_order_release);
  }
  return index->ordered() ? index : nullptr;
}

bool Catalogue::buildWantedIndex() {
  if (wantedCount_.load() == 0) return false;
  for (std::size_t length = 0; length < wanted_.size(); ++length) {
    if (wanted_[length].exchange(false)) {
      wantedCount_.fetch_sub(1);
      prefixIndex(static_cast<int>(length));
      return true;
    }
  }
  return false;
}

void Catalogue::adoptIndex(std::unique_ptr<PrefixIndex> index) {
  if (index->length() < 0 || index->length() >= kIndexedKeyLengths) return;
  std::lock_guard<std::mutex> lock(indexBuild_);
  std::atomic<const PrefixIndex*>& slot = indexOfLength_[static_cast<std::size_t>(index->length())];
  if (slot.load() != nullptr) return;
  slot.store(indexes_.emplace_back(std::move(index)).get());
}

void Catalogue::dropIndexes() {
  for (auto& slot : indexOfLength_) slot.store(nullptr, std::memory_order_relaxed);
  for (auto& length : wanted_) length.store(false, std::memory_order_relaxed);
  wantedCount_.store(0, std::memory_order_relaxed);
  indexes_.clear();
}

// The record that begins at byte `start`, which the cache does not hold: 00h bytes when the
// cache holds all the file has, else read from the file.
std::string_view Catalogue::readRecord(std::uint64_t start) {
  if (cacheHoldsAll_) return zeroRecord_;
  file_->readAt(start, record_.data(), record_.size());
  return record_;
}

}  // namespace merv
