/*
 * Builds the rows of the table as text in `held_` and passes them to the file in batches. Matches
 * arrive through entryWritten and notFound, pass the keepsName filter and become rows in addRow,
 * under the listing name last set, so beginListing has to come before a file's rows. `written_`
 * counts the bytes of batches taken in full and is the base for cutting back a failed write. close
 * flushes and gives up the file, after which flush does nothing.
 */
#include "run/match_table.h"

#include <algorithm>

#include "bytes/cp437.h"
#include "failure/failure.h"
#include "failure/run_end.h"

namespace merv {

namespace {
constexpr std::size_t kHeldBytes = 64 * 1024;
constexpr std::string_view kHeader = "listing\tline\tkey\trecord\tentry\tname\n";
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionStart = 9;  // key position 10, counted from 0
constexpr std::size_t kExtensionLength = 3;

std::string_view withoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}
constexpr char kFieldEnd = '\t';
constexpr char kRowEnd = '\n';
}  // namespace

std::string tableField(std::string_view cp437Text) {
  std::string text;
  std::ranges::copy_if(cp437Text, std::back_inserter(text), [](char c) { return c != '\0'; });
  // The 00h bytes go first, so blanks standing before them are trimmed too. For a text of blanks
  // only, npos + 1 wraps to 0 and everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return cp437ToUtf8(text);
}

std::string nameField(std::string_view cp437Key) {
  if (cp437Key.size() > kNameLength && cp437Key[kNameLength] != ' ') return tableField(cp437Key);
  std::string name(withoutTrailingBlanks(cp437Key.substr(0, kNameLength)));
  // The start is capped at the key's length because substr throws beyond it. "README" with three
  // blanks and "TXT" gives README.TXT.
  std::string_view extension = withoutTrailingBlanks(
      cp437Key.substr(std::min(cp437Key.size(), kExtensionStart), kExtensionLength));
  if (!extension.empty()) name += '.' + std::string(extension);
  return tableField(name);
}

MatchTable::MatchTable(std::unique_ptr<OutputFile> file, std::string name, Place place)
    : file_(std::move(file)), name_(std::move(name)), place_(place), held_(kHeader) {}

void MatchTable::entryWritten(std::uint64_t line, std::string_view key, int record,
                              std::string_view entry) {
  if (keepsName(kept_, true)) addRow(line, key, record, entry);
}

void MatchTable::notFound(std::uint64_t line, std::string_view key) {
  if (keepsName(kept_, false)) addRow(line, key, 0, "");
}

void MatchTable::addRow(std::uint64_t line, std::string_view key, int record, std::string_view entry) {
  held_ += listing_;
  held_ += kFieldEnd;
  held_ += std::to_string(line);
  held_ += kFieldEnd;
  held_ += tableField(key);
  held_ += kFieldEnd;
  held_ += std::to_string(record);
  held_ += kFieldEnd;
  held_ += tableField(entry);
  held_ += kFieldEnd;
  held_ += nameField(key);
  held_ += kRowEnd;
  // Tested only after a complete row, so a batch always ends at a row end and may run past
  // kHeldBytes by part of a row.
  if (held_.size() >= kHeldBytes) flush();
}

// A write that failed part-way leaves a row cut: the file is cut back to the rows before it
// where it can be (a pipe cannot).
void MatchTable::flush() {
  if (!file_ || held_.empty()) return;
  WriteResult result = file_->append(held_);
  // npos + 1: no row is whole
  const std::size_t wholeRows =
      std::string_view(held_.data(), result.written).rfind(kRowEnd) + 1;
  // Cleared on failure too, so that a later close does not write the same rows again; wholeRows
  // reads `held_` and must be worked out before.
  held_.clear();
  if (result.failure == 0) {
    written_ += result.written;
    return;
  }
  try {
    // With 1000 bytes written before and 100 taken of two 60-byte rows, the file is cut to 1060. A
    // Failure from the cut is dropped, so the write's own failure is the one reported.
    file_->truncate(written_ + wholeRows);
  } catch (const Failure&) {
  }
  writeFailed(result.cause.get(), result.failure);
}

void MatchTable::writeFailed(const FailureCause* cause, int failure) const {
  const std::string reason =
      cause != nullptr ? cause->reason : std::string(failureMessage(failure));
  if (place_ == Place::StandardOutput) {
    throw ScreenLost(reason, cause != nullptr && cause->readerGone);
  }
  throw TableWriteFailed{"merv: " + name_ + ": cannot write the table of matches: " + reason};
}

void MatchTable::close() {
  if (!file_) return;
  flush();
  // Moved out before closing, so `file_` is empty even when close throws, and a second call
  // returns at once.
  std::unique_ptr<OutputFile> file = std::move(file_);
  try {
    file->close();
  } catch (const Failure& failure) {
    writeFailed(failure.cause(), failure.number());
  }
}

}  // namespace merv
