#include "matcher/listing_matcher.h"

#include "failure/failure.h"
#include "textio/whole_number.h"

namespace merv {

namespace {
constexpr int kEntryColumnOffset = 5;

// nearest(x) of a step, its overflow named for that step.
int nearestAt(double value, int step) {
  return withinStep(step, [&] { return roundToWhole(value); });
}
}  // namespace

void ListingMatcher::processLine(CompareFile& compareFile) {
  steps_.enter(step::kReadLine);
  compareFile.readLine(line_);
  expandTabs(line_);
  if (isUnscannedPassThrough(line_)) {
    writePassedLine(false);
    return;
  }
  if (buildSearchKey(line_, layout_.significantChars, key_) == LineKind::PassThrough) {
    writePassedLine(true);
    return;
  }
  steps_.enter(step::kFirstLookupStep);
  writeLookedUpLine(search_.findFirst(key_.text));
}

// A line passed through is written whole, never cut: at step 1190 when its first character
// decided, at steps 970 and 1070 when the scan of its name did.
void ListingMatcher::writePassedLine(bool scanned) {
  if (!scanned) {
    steps_.enter(step::kWritePassedLine);
    report_.writeTextLine(line_);
    return;
  }
  steps_.enter(step::kWriteLine);
  report_.writeText(line_);
  steps_.enter(step::kEndReportLine);
  report_.writeTextLine("");
}

void ListingMatcher::writeLookedUpLine(int record) {
  cutToLineWidth();
  steps_.enter(step::kWriteLine);
  report_.writeText(line_);
  if (record != 0) writeEntries(record);
  steps_.enter(step::kEndReportLine);
  report_.writeTextLine("");
}

void ListingMatcher::cutToLineWidth() {
  steps_.enter(step::kCutLine);
  if (static_cast<double>(line_.size()) <= layout_.lineWidth) return;
  int length = nearestAt(layout_.lineWidth, step::kCutLine);
  if (length < 0) raiseFailure(kIllegalFunctionCall, step::kCutLine);
  line_.resize(static_cast<std::size_t>(length));
}

// The dot leader, then the key field of every record from `record` on that carries the key;
// the caller ends the last report line.
void ListingMatcher::writeEntries(int record) {
  steps_.enter(step::kWriteGap);
  report_.writeText("  ");
  writeLeader();
  for (;;) {
    steps_.enter(step::kFetchEntry);
    std::string_view entry = catalogue_.fetchKeyPrefix(record, catalogue_.keyFieldBytes());
    steps_.enter(step::kWriteEntry);
    report_.tabTo(entryColumn());
    report_.writeText(entry);
    if (!nextRecordMatches(record)) return;
    ++record;
    steps_.enter(step::kNextEntry);
    report_.writeTextLine("");
  }
}

// nearest(W - n + 1) points for a line of n characters. Lines of a listing are mostly of one
// length, so the leader of the last length is kept.
void ListingMatcher::writeLeader() {
  steps_.enter(step::kWriteLeader);
  if (line_.size() != leaderLineLength_) {
    int points = nearestAt(layout_.lineWidth - static_cast<double>(line_.size()) + 1,
                           step::kWriteLeader);
    if (points < 0) raiseFailure(kIllegalFunctionCall, step::kWriteLeader);
    leader_.assign(static_cast<std::size_t>(points), '.');
    leaderLineLength_ = line_.size();
  }
  report_.writeText(leader_);
}

// nearest(W + 5), the same for every entry: worked out at the first.
int ListingMatcher::entryColumn() {
  if (!entryColumn_) {
    entryColumn_ = nearestAt(layout_.lineWidth + kEntryColumnOffset, step::kWriteEntry);
  }
  return *entryColumn_;
}

// The record after `record` carries the key too. One that begins at or beyond the end of the
// file does not; one the file holds only in part is compared with its missing bytes as 00h,
// the part record after record 32767 too, which the count leaves out.
bool ListingMatcher::nextRecordMatches(int record) {
  steps_.enter(step::kCompareNextRecord);
  std::uint64_t nextStart =
      static_cast<std::uint64_t>(record) * static_cast<std::uint64_t>(catalogue_.recordSize());
  if (nextStart >= catalogue_.fileLength()) return false;
  return catalogue_.fetchKeyPrefix(record + 1, key_.length) == key_.text;
}

}  // namespace merv
