#include "catalogue/record_length_fit.h"

#include <algorithm>
#include <string_view>

#include "bytes/byte_words.h"
#include "bytes/file_name_layout.h"
#include "numbers/whole_number.h"

namespace merv {

namespace {
// The file name in the key layout: 8 characters, a blank, the extension.
constexpr std::size_t kNameKeyLength = file_name::kLaidOutLength;
constexpr std::size_t kNameEnd = file_name::kNameCharacters;
constexpr unsigned char kLastNameCharacter = 95;
// The record length is one of merv's whole numbers.
constexpr std::uint64_t kMostRecordLength = kWholeNumberMax;
// Far beyond what merv reaches in any catalogue (records begin before 8 MiB).
constexpr std::uint64_t kMostCatalogueBytes = std::uint64_t{64} << 20;
constexpr std::size_t kMostFits = 3;
constexpr std::string_view kRecordEnd = "\r\n";

// A file name as merv looks names up: no blank in front, a blank after the name's 8
// characters, nothing but blanks and characters up to code 95 (no lower case).
bool isFileName(std::string_view name) {
  return name.front() != ' ' && name[kNameEnd] == ' ' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return static_cast<unsigned char>(c) >= ' ' &&
                  static_cast<unsigned char>(c) <= kLastNameCharacter;
         });
}

bool fits(std::string_view bytes, std::size_t length) {
  std::string_view previous;
  for (std::size_t offset = 0; offset < bytes.size(); offset += length) {
    std::string_view name = bytes.substr(offset, kNameKeyLength);
    if (!isFileName(name)) return false;
    if (byte_words::compareBytes(name, previous) < 0) return false;
    previous = name;
  }
  return true;
}

// Every record ends in CR LF, as records made to be read as text do.
bool endsInLineEnds(std::string_view bytes, std::size_t length) {
  for (std::size_t end = length; end <= bytes.size(); end += length) {
    if (bytes.substr(end - kRecordEnd.size(), kRecordEnd.size()) != kRecordEnd) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint64_t> fittingRecordLengths(InputFile& file, int recordLength) {
  std::vector<std::uint64_t> lengths;
  const std::uint64_t fileLength = file.length();
  if (fileLength > kMostCatalogueBytes) return lengths;
  std::string bytes(fileLength, '\0');
  bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
  const std::uint64_t longest = std::min<std::uint64_t>(kMostRecordLength, bytes.size() / 2);
  for (std::uint64_t length = kNameKeyLength; length <= longest; ++length) {
    if (length == static_cast<std::uint64_t>(recordLength) || bytes.size() % length != 0) continue;
    if (fits(bytes, length)) lengths.push_back(length);
  }
  // Where some lengths make records that end in CR LF, those are the likely ones.
  if (std::any_of(lengths.begin(), lengths.end(),
                  [&bytes](std::uint64_t length) { return endsInLineEnds(bytes, length); })) {
    std::erase_if(lengths,
                  [&bytes](std::uint64_t length) { return !endsInLineEnds(bytes, length); });
  }
  // A multiple of a fitting length fits too: records of two records each.
  std::vector<std::uint64_t> smallest;
  for (std::uint64_t length : lengths) {
    bool multiple = std::any_of(smallest.begin(), smallest.end(),
                                [length](std::uint64_t fit) { return length % fit == 0; });
    if (!multiple && smallest.size() < kMostFits) smallest.push_back(length);
  }
  return smallest;
}

std::string recordLengthHint(InputFile& file, int recordLength) {
  std::vector<std::uint64_t> lengths = fittingRecordLengths(file, recordLength);
  if (lengths.empty()) return {};
  std::string hint = "is ";
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (i > 0) hint += i + 1 == lengths.size() ? " or " : ", ";
    hint += std::to_string(lengths[i]);
  }
  return hint + " bytes a record? merv.par's record length must be the catalogue's";
}

}  // namespace merv
