/*
 * Checks the record length and key width, and builds and compares records of that shape. A layout
 * from checkedLayout has a length of at least 1 and a key field no longer than the record; the
 * other functions rely on this and do not test it again. The settings read from the parameter file
 * are returned as they are, without that check.
 */
#include "tools/record_layout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "bytes/byte_words.h"
#include "bytes/line_ends.h"
#include "catalogue/catalogue.h"
#include "run/parameter_file.h"
#include "failure/failure.h"

namespace merv {

namespace {
constexpr std::string_view kRecordEnd = line_ends::kCrLf;

// A key width as the user wrote it: 32, 31.5, 1e+10.
std::string numberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}
}  // namespace

std::optional<RecordLayout> checkedLayout(int recordLength, double keyFieldWidth,
                                          std::string& problem) {
  if (recordLength < 1 || recordLength > kMaxRecordLength) {
    problem = "record length " + std::to_string(recordLength) + " is outside 1 to 32767";
    return std::nullopt;
  }
  double keyFieldBytes = std::round(keyFieldWidth);  // halves away from zero, as merv rounds
  // Written as a negation so that a NaN width, for which both comparisons are false, is refused as
  // well. The range must be settled before the cast to int below, which is undefined for a value
  // that does not fit.
  if (!(keyFieldBytes >= 0 && keyFieldBytes <= recordLength)) {
    problem = "key width " + numberText(keyFieldWidth) + " is outside 0 to the record length " +
              std::to_string(recordLength);
    return std::nullopt;
  }
  return RecordLayout{recordLength, static_cast<int>(keyFieldBytes)};
}

std::uint64_t maxCatalogueRecords(RecordLayout layout) {
  auto length = static_cast<std::uint64_t>(layout.recordLength);
  // Counts the records whose first byte lies below the limit. With a limit of 100 and a length of
  // 34, 99 / 34 + 1 gives 3, at offsets 0, 34 and 68. A length of 0 would divide by zero.
  return std::min<std::uint64_t>(kMaxCatalogueRecords, (kCatalogueByteLimit - 1) / length + 1);
}

Settings parameterFileSettings(FileSystem& files, std::string& warning) {
  ParameterFileReading reading = previewParameterFile(files);
  if (reading.failure) {
    warning = std::string(kParameterFileName) + ": " +
              std::string(failureMessage(reading.failure->number())) +
              "; as merv does, going on with the values read before it";
  }
  return reading.settings;
}

bool keyFieldBefore(std::string_view a, std::string_view b, RecordLayout layout) {
  const auto keyField = static_cast<std::size_t>(layout.keyFieldBytes);
  return byte_words::compareBytes(a.substr(0, keyField), b.substr(0, keyField)) < 0;
}

std::string layOutRecord(std::string_view fileKey, std::string_view description,
                         RecordLayout layout) {
  std::string record(fileKey);
  record += ' ';
  record += description;
  // Cuts or pads to K before the line end is added, so a long description cannot push CR LF out of
  // its place. With K 32 and a key of 12 characters, 19 are left for the description.
  record.resize(static_cast<std::size_t>(layout.keyFieldBytes), ' ');
  std::size_t rest = static_cast<std::size_t>(layout.recordLength - layout.keyFieldBytes);
  if (rest >= kRecordEnd.size()) record += kRecordEnd;
  record.resize(static_cast<std::size_t>(layout.recordLength), ' ');
  return record;
}

}  // namespace merv
