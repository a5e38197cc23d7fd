#include "run/parameter_file.h"

#include "bytes/line_ends.h"
#include "failure/failure.h"
#include "numbers/number_text.h"
#include "numbers/whole_number.h"

namespace merv {

namespace {
using line_ends::kCarriageReturn;
using line_ends::kEndMark;
using line_ends::kLineFeed;
constexpr char kQuote = '"';
constexpr std::size_t kChunkSize = 4096;

bool isPassedOverInNumber(char c) { return c == '\t' || c == kLineFeed; }
}  // namespace

int ParameterFile::peek() {
  for (;;) {
    if (endOfData_) return -1;
    if (offset_ - chunkOffset_ >= chunk_.size()) {
      chunkOffset_ = offset_;
      chunk_.resize(kChunkSize);
      chunk_.resize(file_->readAt(offset_, chunk_.data(), kChunkSize));
      if (chunk_.empty()) {
        endOfData_ = true;
        return -1;
      }
    }
    int byte = static_cast<unsigned char>(chunk_[offset_ - chunkOffset_]);
    if (byte == kEndMark) {
      endOfData_ = true;
      return -1;
    }
    if (byte != 0) return byte;
    take();  // bytes 00h are dropped wherever they stand
  }
}

bool ParameterFile::dataRemain() { return peek() != -1; }

void ParameterFile::skipLeadingBlanks() {
  while (peek() == ' ' || peek() == '\t') take();
}

// Collects an unquoted item up to its end: a comma or a line end (used up), or for a number
// also a blank (left for takeSeparatorAfter). A lone LF never ends an item and is dropped
// (why each reader takes line ends as it does: bytes/line_ends.h).
ParameterFile::Ending ParameterFile::readRaw(std::string& item, bool number) {
  for (;;) {
    if (item.size() == kMaxItemLength) return Ending::Cut;
    int c = peek();
    if (c == -1) return Ending::EndOfData;
    if (number && c == ' ') return Ending::Blank;
    take();
    if (c == ',') return Ending::Separator;
    if (c == kCarriageReturn) {
      if (peek() == kLineFeed) take();
      return Ending::Separator;
    }
    if (c != kLineFeed) item += static_cast<char>(c);
  }
}

// A text from after its opening quote to the closing quote or the end of the data; commas,
// blanks and line ends belong to it.
ParameterFile::Ending ParameterFile::readQuoted(std::string& item) {
  bool afterCarriageReturn = false;
  for (;;) {
    if (item.size() == kMaxItemLength) return Ending::Cut;
    int c = peek();
    if (c == -1) return Ending::EndOfData;
    take();
    if (c == kQuote) return Ending::Quote;
    if (c != kLineFeed || afterCarriageReturn) item += static_cast<char>(c);
    afterCarriageReturn = c == kCarriageReturn;
  }
}

// After an item that ended at a blank or its closing quote: blanks, then one comma or one
// line end as its separator; any other character begins the next item.
void ParameterFile::takeSeparatorAfter(Ending ending) {
  if (ending != Ending::Blank && ending != Ending::Quote) return;
  while (peek() == ' ') take();
  int c = peek();
  if (c == ',') {
    take();
  } else if (c == kCarriageReturn) {
    take();
    if (peek() == kLineFeed) take();
  }
}

double ParameterFile::readNumber() {
  if (!dataRemain()) raiseFailure(kInputPastEnd);
  skipLeadingBlanks();
  std::string item;
  takeSeparatorAfter(readRaw(item, true));
  ScannedNumber number = scanNumber(item, isPassedOverInNumber);
  if (number.outOfRange) raiseFailure(kOverflow);
  return number.value;
}

std::string ParameterFile::readText() {
  skipLeadingBlanks();
  std::string item;
  if (peek() == kQuote) {
    take();
    takeSeparatorAfter(readQuoted(item));
    return item;
  }
  readRaw(item, false);
  while (!item.empty() && item.back() == ' ') item.pop_back();
  return item;
}

void readParameterItems(ParameterFile& file, Settings& settings) {
  if (!file.dataRemain()) return;
  int recordLength = roundToWhole(file.readNumber());
  double keyFieldWidth = static_cast<float>(file.readNumber());
  double lineWidth = static_cast<float>(file.readNumber());
  settings.recordLength = recordLength;
  settings.keyFieldWidth = keyFieldWidth;
  settings.lineWidth = lineWidth;

  for (std::string* text : {&settings.defaultCatalogueName, &settings.defaultReportName,
                            &settings.openingText, &settings.closingText}) {
    if (!file.dataRemain()) return;
    *text = file.readText();
  }
}

ParameterFileReading previewParameterFile(FileSystem& files) {
  ParameterFileReading reading;
  reading.found = files.identify(kParameterFileName).has_value();
  if (!reading.found) return reading;
  try {
    ParameterFile file(files.openForReading(kParameterFileName));
    readParameterItems(file, reading.settings);
  } catch (const Failure& failure) {
    reading.failure = failure;
  }
  return reading;
}

}  // namespace merv
