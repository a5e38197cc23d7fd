#include "catalogue/catalogue.h"

#include <algorithm>
#include <utility>

#include "failure/failure.h"
#include "textio/whole_number.h"

namespace merv {

namespace {

// The image is read in chunks of this size.
constexpr std::size_t kImageChunk = 1024 * 1024;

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
    readImage();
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

// The fetches that the packed prefixes do not serve, and the failures of bad arguments.
std::string_view Catalogue::fetchFromImage(int record, int length) {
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
// fetch up to the next count would read. A read error stops the image at the chunk that
// failed; the fetches beyond it read the file and meet the error themselves.
void Catalogue::readImage() {
  const std::uint64_t reach = kCatalogueByteLimit - 1 + static_cast<std::uint64_t>(recordSize_);
  const auto size = static_cast<std::size_t>(std::min(fileLength_, reach));
  image_.resize(size);
  imageHoldsAll_ = true;
  for (std::size_t offset = 0; offset < size; offset += kImageChunk) {
    try {
      file_->readAt(offset, image_.data() + offset, std::min(kImageChunk, size - offset));
    } catch (const Failure&) {
      image_.resize(offset);
      imageHoldsAll_ = false;
      break;
    }
  }
  indexPrefixes();
}

// Records too short for an indexed prefix are not indexed. The count has made sure that the
// image holds no more records than there are record numbers.
void Catalogue::indexPrefixes() {
  const auto recordSize = static_cast<std::size_t>(recordSize_);
  const std::size_t records = recordSize < kIndexedPrefix ? 0 : image_.size() / recordSize;
  prefixes_.resize(records * kIndexedPrefix);
  for (std::size_t i = 0; i < records; ++i) {
    std::copy_n(image_.data() + i * recordSize, kIndexedPrefix,
                prefixes_.data() + i * kIndexedPrefix);
  }
  indexedRecords_ = static_cast<int>(records);
}

// The record that begins at byte `start`: from the image when it holds the record whole,
// else its part in the image and 00h bytes, else read from the file.
std::string_view Catalogue::readRecord(std::uint64_t start) {
  const auto recordSize = static_cast<std::size_t>(recordSize_);
  if (start <= image_.size() && recordSize <= image_.size() - start) {
    return std::string_view(image_).substr(static_cast<std::size_t>(start), recordSize);
  }
  if (imageHoldsAll_) {
    std::size_t held = start < image_.size() ? image_.size() - static_cast<std::size_t>(start) : 0;
    std::fill(std::copy_n(image_.data() + image_.size() - held, held, record_.begin()),
              record_.end(), '\0');
  } else {
    file_->readAt(start, record_.data(), record_.size());
  }
  return record_;
}

}  // namespace merv
