#pragma once
// The catalogue: a file of fixed-length records without header, in ascending order of their
// key fields, opened for reading only (a missing one is created empty).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/keyed_records.h"
#include "platform/file_system.h"
#include "textio/output_channel.h"

namespace merv {

namespace step {
inline constexpr int kCountRecords = 1300;
inline constexpr int kFetchRecord = 1540;
}  // namespace step

// A record must begin before this byte of the file.
inline constexpr std::uint64_t kCatalogueByteLimit = 8 * 1024 * 1024;
// The record size when the record length is 0.
inline constexpr int kDefaultRecordSize = 128;

class Catalogue final : public KeyedRecords {
 public:
  // Opens `name` for access by record number with record length `recordLength`; a missing
  // file is created empty. A negative record length is refused with 5.
  static std::unique_ptr<Catalogue> open(FileSystem& files, const std::string& name,
                                         int recordLength);
  Catalogue(std::unique_ptr<InputFile> file, std::string name, int recordLength);

  // The key field is the first `keyFieldWidth` (rounded) bytes of a record: 6 when that
  // rounds outside the whole numbers, 5 when negative, 50 when beyond the record size.
  void layKeyField(double keyFieldWidth);
  // Counts the records (halves up: a part record of at least half a record counts) and shows
  // an empty line and "    Number of records in file:" with the count. 11 for a record
  // length of 0, 6 for 32767.5 records or more; failures name step 1300. Reads the file
  // afresh into the image that the fetches until the next count are served from.
  int countRecords(OutputChannel& screen);
  // Record `record`'s key prefix of `length` bytes as the file holds it; bytes beyond its end
  // read as 00h. 63 for record 0, 5 for a record that begins at 8 MiB or beyond; failures
  // name step 1540, a read error of the file too, at the first fetch that reads its bytes.
  // The text stays valid until the next fetch or count.
  std::string_view fetchKeyPrefix(int record, int length) override {
    if (record >= 1 && record <= indexedRecords_ && length >= 0) {
      auto prefix = static_cast<std::size_t>(std::min(length, keyFieldBytes_));
      if (prefix <= kIndexedPrefix) {
        return {prefixes_.data() + static_cast<std::size_t>(record - 1) * kIndexedPrefix, prefix};
      }
    }
    return fetchFromImage(record, length);
  }

  int recordCount() const override { return recordCount_; }
  int keyFieldBytes() const { return keyFieldBytes_; }
  int recordSize() const { return recordSize_; }
  int recordLength() const { return recordLength_; }
  std::uint64_t fileLength() const { return fileLength_; }
  const std::string& name() const { return name_; }
  FileIdentity identity() const { return file_->identity(); }

 private:
  // Prefixes up to this long (the 8, 10 or 12 bytes of a file name) are served from the
  // packed first bytes of the records, the rest from the image or the file.
  static constexpr std::size_t kIndexedPrefix = 16;

  std::string_view fetchFromImage(int record, int length);
  int recordsIn(std::uint64_t length) const;
  void readImage();
  void indexPrefixes();
  std::string_view readRecord(std::uint64_t start);

  std::unique_ptr<InputFile> file_;
  std::string name_;
  int recordLength_;
  int recordSize_;
  int keyFieldBytes_ = 0;
  int recordCount_ = 0;
  std::uint64_t fileLength_ = 0;
  std::string record_;  // the record last fetched, when the image does not hold it whole
  // The file as the last count found it, from byte 0: up to its end, or up to the last byte
  // a record may reach, or up to the chunk whose read failed. `imageHoldsAll_` says that
  // nothing beyond the image is ever fetched but 00h bytes; otherwise such fetches read the
  // file (before the first count, and after a read error, which they then raise).
  std::string image_;
  bool imageHoldsAll_ = false;
  // The first 16 bytes of every record the image holds whole, side by side: the short
  // prefixes that the search compares, packed so that its probes touch half the memory.
  std::string prefixes_;
  int indexedRecords_ = 0;
};

}  // namespace merv
