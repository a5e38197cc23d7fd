#include "matcher/listing_matcher.h"

#include <cstdint>

#include "failure/failure.h"
#include "bytes/byte_words.h"
#include "bytes/letter_case.h"
#include "matcher/entry_line.h"
#include "textio/column_counter.h"
#include "numbers/whole_number.h"

namespace merv {

namespace {
using entry_line::kGap;

// nearest(x) of a step, its overflow named for that step.
int nearestAt(double value, int step) {
  return withinStep(step, [&] { return roundToWhole(value); });
}
}  // namespace

void ListingMatcher::processLine(CompareFile& compareFile) {
  steps_.enter(step::kReadLine);
  takeLine(compareFile.nextLine(lineBytes_));
  matchLine(compareFile.linesAhead());
}

void ListingMatcher::processLine(const CompareLine& line) {
  steps_.enter(step::kReadLine);
  takeLine(line);
  matchLine({});
}

// The key the line is looked up by; none where it is passed through, `scanned` telling
// whether its name was scanned or its first character decided. Most lines of a batch had
// their keys worked out when its lookups were begun.
inline std::optional<std::string_view> ListingMatcher::keyOf(std::string_view classified,
                                                             bool& scanned) {
  if (std::optional<std::string_view> known = search_.keyWorkedOut()) return known;
  scanned = false;
  if (isUnscannedPassThrough(classified)) return std::nullopt;
  scanned = true;
  if (buildSearchKey(classified, rules_.significantChars, key_) == LineKind::PassThrough) {
    return std::nullopt;
  }
  return key_.text;
}

// The line read, `linesAhead` of it in its batch: classified, its key looked up, written.
void ListingMatcher::matchLine(std::span<const std::string_view> linesAhead) {
  ++counts_->lines;
  if (rules_.explainsMisses && counts_->lines <= kLinesLookedAt &&
      counts_->looksLike == LookAlike::None) {
    counts_->looksLike = lookOfLine(line_);
  }
  const std::string_view classified = classifiedLine();
  classified_ = classified;
  bool scanned = false;
  const std::optional<std::string_view> key = keyOf(classified, scanned);
  if (!key) {
    countMissedName(classified);
    writePassedLine(scanned);
    return;
  }
  keyText_ = *key;
  steps_.enter(step::kFirstLookupStep);
  writeLookedUpLine(search_.find(keyText_, linesAhead));
}

// A worker's line: counted and formatted into the batch as matchLine would write it. Lines
// are independent of each other, so one left to the main thread leaves the others alone.
void ListingMatcher::formatLine(const CompareLine& line,
                                std::span<const std::string_view> linesAhead, LineBatch& batch) {
  LineBatch::LineCounts counts;
  try {
    steps_.enter(step::kReadLine);
    takeLine(line);
    const std::string_view classified = classifiedLine();
    classified_ = classified;
    bool scanned = false;
    const std::optional<std::string_view> key = keyOf(classified, scanned);
    if (!key) {
      formatPassedLine(batch, scanned);
      if (rules_.explainsMisses) counts.missed(missedNameOf(classified));
    } else {
      keyText_ = *key;
      steps_.enter(step::kFirstLookupStep);
      const int record = search_.find(keyText_, linesAhead);
      if (record != 0 && !formatsFound()) {
        batch.leaveLine();
        return;
      }
      formattedEntries_ = 0;
      formatLookedUpLine(batch, record);
      counts.lookedUp = true;
      counts.found = record != 0;
      counts.entries = static_cast<std::uint32_t>(formattedEntries_);
      if (record == 0) counts.missed(missedPath());
    }
  } catch (...) {
    batch.leaveLine();
    return;
  }
  batch.endLine(counts);
}

void ListingMatcher::writeBatch(const LineBatch& batch) {
  for (std::size_t line = 0; line < batch.size();) {
    const DiskFileChannel::LineSpace space = diskReport_->lineSpace();
    const std::size_t end =
        space.size != 0 && batch.formatted(line) ? batch.linesWithin(line, space.size) : line;
    if (end == line) {
      processLine(batch.line(line++));
      continue;
    }
    const LineBatch::Copied copied = batch.copyLines(line, end, space);
    diskReport_->takeLine(copied.bytes, copied.blocks);
    batch.addCounts(line, end, *counts_);
    line = end;
  }
}

// The line read with its tabs expanded. Most lines hold no byte below 32 and are left where
// the compare file has them; one with a tab is expanded in a copy.
void ListingMatcher::takeLine(const CompareLine& read) {
  search_.lineRead(read.splitIndex);
  line_ = read.text;
  linePrintable_ = !read.holdsControls;
  if (!linePrintable_) {
    if (line_.data() != lineBytes_.data()) lineBytes_.assign(line_);
    expandTabs(lineBytes_);
    line_ = lineBytes_;
    linePrintable_ = byte_words::firstMarked(line_, [](std::uint64_t word) {
                       return byte_words::bytesBelow32(word);
                     }) == line_.size();
  }
}

std::string_view ListingMatcher::lineReadOtherwise() {
  const std::string_view read = readLineAs(line_, rules_.reading, counts_->lines == 1);
  if (!rules_.foldCase) return read;
  foldedLine_.assign(read);
  foldToUpperCase(foldedLine_);
  return foldedLine_;
}

// A line passed through that names a file all the same is counted by its cause.
void ListingMatcher::countMissedName(std::string_view classified) {
  if (!rules_.explainsMisses) return;
  if (std::optional<MissedName> missed = missedNameOf(classified)) counts_->countMiss(*missed);
}

// A path is looked up by a key that no file has, a separator in it: its name is counted as
// missed. Only the key is looked at for the separator, as it is short and at hand.
std::optional<MissedName> ListingMatcher::missedPath() const {
  if (!rules_.explainsMisses || !holdsPathSeparator(keyText_)) return std::nullopt;
  std::optional<MissedName> missed = missedNameOf(classified_);
  if (!missed || missed->cause != MissCause::Path) return std::nullopt;
  return missed;
}

std::optional<MissedName> ListingMatcher::missedNameOf(std::string_view classified) const {
  return missedName(classified, rules_.significantChars, counts_->lines == 1, rules_.foldCase);
}

// A line passed through is written whole, never cut: at step 1190 when its first character
// decided, at steps 970 and 1070 when the scan of its name did.
void ListingMatcher::writePassedLine(bool scanned) {
  if (rules_.kept != KeptLines::All) {  // a report kept to names shows no other line
    steps_.enter(scanned ? step::kWriteLine : step::kWritePassedLine);
    return;
  }
  if (writesFormatted() &&
      writeFormatted([&](FormattedLine& out) { formatPassedLine(out, scanned); })) {
    return;
  }
  writePassedLineItemByItem(scanned);
}

template <typename Out>
void ListingMatcher::formatPassedLine(Out& out, bool scanned) {
  const int lineStep = scanned ? step::kWriteLine : step::kWritePassedLine;
  steps_.enter(lineStep);
  out.put(lineStep, line_);
  if (scanned) steps_.enter(step::kEndReportLine);
  out.putLineEnd(scanned ? step::kEndReportLine : lineStep);
}

void ListingMatcher::writeLookedUpLine(int record) {
  ++counts_->lookedUp;
  if (record != 0) ++counts_->found;
  // A name the report does not keep is written item by item into nothing, its entries
  // counted and heard of all the same.
  const bool kept = keepsName(rules_.kept, record != 0);
  lineReport_ = kept ? report_ : &leftOut_;
  // The column of the entries is counted here only after a line of printable bytes, and the
  // entries are fetched ahead of their write only where no fetch reads the file.
  const bool formats =
      kept && writesFormatted() && listener_ == nullptr && (record == 0 || formatsFound());
  if (!formats || !writeFormatted([&](FormattedLine& out) { formatLookedUpLine(out, record); })) {
    writeLookedUpLineItemByItem(record);
  }
  if (record == 0 && listener_ != nullptr) listener_->notFound(counts_->lines, keyText_);
  if (record == 0) {
    if (std::optional<MissedName> missed = missedPath()) counts_->countMiss(*missed);
  }
}

bool ListingMatcher::writesFormatted() const {
  return diskReport_ != nullptr && report_->width() == kNoLineLimit;
}

// The line's report lines formatted by `format`, then written whole when they fit before the
// next hand-over of blocks to the file: true when written. Formatting takes nothing into the
// report, counts nothing and reads no file, so a line not written, or one whose formatting
// failed (the failure is the item writes' to raise, after the bytes before it), is then
// written item by item from the start.
template <typename Format>
bool ListingMatcher::writeFormatted(Format format) {
  const DiskFileChannel::LineSpace space = diskReport_->lineSpace();
  if (space.size == 0) return false;
  FormattedLine formatted(space);
  formattedEntries_ = 0;
  try {
    format(formatted);
  } catch (...) {
    return false;
  }
  if (!formatted.fits()) return false;
  diskReport_->takeLine(formatted.length(), formatted.filledBlocks());
  counts_->entries += formattedEntries_;
  return true;
}

template <typename Out>
void ListingMatcher::formatLookedUpLine(Out& out, int record) {
  cutToLineWidth();
  steps_.enter(step::kWriteLine);
  out.put(step::kWriteLine, line_);
  if (record != 0) formatEntries(out, record);
  steps_.enter(step::kEndReportLine);
  out.putLineEnd(step::kEndReportLine);
}

// writeEntries, formatted: the line before it is printable, so the column of the first tab
// is its length, the gap and the leader; each later entry's line begins at column 0. The
// report is a disk file, which has no line limit.
template <typename Out>
void ListingMatcher::formatEntries(Out& out, int record) {
  steps_.enter(step::kWriteGap);
  out.put(step::kWriteGap, kGap);
  const std::string& points = leader();
  out.put(step::kWriteLeader, points);
  ColumnCounter lineColumn;
  lineColumn.countPrintable(line_.size() + kGap.size() + points.size());
  int column = lineColumn.value();
  for (;;) {
    steps_.enter(step::kFetchEntry);
    std::string_view entry = catalogue_.fetchKeyPrefix(record, catalogue_.keyFieldBytes());
    steps_.enter(step::kWriteEntry);
    const TabMove tab = tabMove(entryColumn(), column, kNoLineLimit);
    if (tab.lineEndFirst) out.putLineEnd(step::kWriteEntry);
    out.putBlanks(step::kWriteEntry, static_cast<std::size_t>(tab.blanks));
    out.put(step::kWriteEntry, entry);
    ++formattedEntries_;
    if (!nextRecordMatches(record)) return;
    ++record;
    steps_.enter(step::kNextEntry);
    out.putLineEnd(step::kNextEntry);
    column = 0;
  }
}

void ListingMatcher::writePassedLineItemByItem(bool scanned) {
  steps_.enter(scanned ? step::kWriteLine : step::kWritePassedLine);
  writeLine();
  if (scanned) steps_.enter(step::kEndReportLine);
  report_->writeTextLine("");
}

void ListingMatcher::writeLookedUpLineItemByItem(int record) {
  cutToLineWidth();
  steps_.enter(step::kWriteLine);
  writeLine();
  if (record != 0) writeEntries(record);
  steps_.enter(step::kEndReportLine);
  lineReport_->writeTextLine("");
}

// The line as a text item, counted at once where it holds only printable bytes.
void ListingMatcher::writeLine() {
  if (linePrintable_) {
    lineReport_->writePrintableText(line_);
  } else {
    lineReport_->writeText(line_);
  }
}

void ListingMatcher::cutLine() {
  int length = nearestAt(rules_.lineWidth, step::kCutLine);
  if (length < 0) raiseFailure(kIllegalFunctionCall, step::kCutLine);
  line_ = line_.substr(0, static_cast<std::size_t>(length));
}

// The dot leader, then the key field of every record from `record` on that carries the key;
// the caller ends the last report line.
void ListingMatcher::writeEntries(int record) {
  steps_.enter(step::kWriteGap);
  lineReport_->writePrintableText(kGap);
  lineReport_->writePrintableText(leader());
  for (;;) {
    steps_.enter(step::kFetchEntry);
    std::string_view entry = catalogue_.fetchKeyPrefix(record, catalogue_.keyFieldBytes());
    steps_.enter(step::kWriteEntry);
    lineReport_->tabTo(entryColumn());
    lineReport_->writeText(entry);
    ++counts_->entries;
    if (listener_ != nullptr) listener_->entryWritten(counts_->lines, keyText_, record, entry);
    if (!nextRecordMatches(record)) return;
    ++record;
    steps_.enter(step::kNextEntry);
    lineReport_->writeTextLine("");
  }
}

void ListingMatcher::makeLeader() {
  int points =
      nearestAt(entry_line::leaderPoints(rules_.lineWidth, line_.size()), step::kWriteLeader);
  if (points < 0) raiseFailure(kIllegalFunctionCall, step::kWriteLeader);
  leader_.assign(static_cast<std::size_t>(points), '.');
  leaderLineLength_ = line_.size();
}

// The column of the entries (entry_line.h), the same for every entry: worked out at the first.
int ListingMatcher::entryColumn() {
  if (!entryColumn_) {
    entryColumn_ = nearestAt(entry_line::entryColumn(rules_.lineWidth), step::kWriteEntry);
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
  return byte_words::sameBytes(
      catalogue_.fetchKeyPrefix(record + 1, static_cast<int>(keyText_.size())), keyText_);
}

}  // namespace merv
