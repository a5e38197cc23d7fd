#include "catalogue/catalogue.h"

#include <algorithm>
#include <utility>

#include "textio/failure.h"
#include "textio/whole_number.h"

namespace merv {

namespace {

// Runs `work`, naming `step` in any failure it raises that names no step yet.
template <typename Work>
auto withinStep(int step, Work&& work) {
  try {
    return work();
  } catch (Failure& failure) {
    failure.stampStep(step);
    throw;
  }
}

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
      record_(static_cast<std::size_t>(recordSize_), '\0') {}

void Catalogue::layKeyField(double keyFieldWidth) {
  int width = roundToWhole(keyFieldWidth);
  if (width < 0) raiseFailure(kIllegalFunctionCall);
  if (width > recordSize_) raiseFailure(kFieldOverflow);
  keyFieldBytes_ = width;
}

int Catalogue::countRecords(OutputChannel& screen) {
  return withinStep(step::kCountRecords, [&] {
    fileLength_ = file_->length();
    recordCount_ = recordsIn(fileLength_);
    screen.writeTextLine("");
    screen.writeText("    Number of records in file:");
    screen.writeWholeNumberLine(recordCount_);
    return recordCount_;
  });
}

// The file length in records, a part record counting when it holds at least half a record.
int Catalogue::recordsIn(std::uint64_t length) const {
  if (recordLength_ == 0) raiseFailure(kDivisionByZero);
  auto recordLength = static_cast<std::uint64_t>(recordLength_);
  std::uint64_t records = length / recordLength;
  if (2 * (length % recordLength) >= recordLength) ++records;
  if (records > static_cast<std::uint64_t>(kWholeNumberMax)) raiseFailure(kOverflow);
  return static_cast<int>(records);
}

std::string_view Catalogue::fetchKeyPrefix(int record, int length) {
  return withinStep(step::kFetchRecord, [&] {
    if (record < 1) raiseFailure(kBadRecordNumber);
    if (length < 0) raiseFailure(kIllegalFunctionCall);
    std::uint64_t start =
        static_cast<std::uint64_t>(record - 1) * static_cast<std::uint64_t>(recordSize_);
    if (start >= kCatalogueByteLimit) raiseFailure(kIllegalFunctionCall);
    readRecord(start);
    return std::string_view(record_).substr(0, std::min(length, keyFieldBytes_));
  });
}

// Every fetch reads its record from the file afresh; the bytes beyond the end read as 00h.
void Catalogue::readRecord(std::uint64_t start) {
  file_->readAt(start, record_.data(), record_.size());
}

}  // namespace merv
