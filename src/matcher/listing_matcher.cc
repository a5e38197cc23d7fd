#include "matcher/listing_matcher.h"

#include <array>
#include <cstdint>
#include <span>

#include "failure/failure.h"
#include "bytes/byte_words.h"
#include "numbers/whole_number.h"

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
  const BatchPlan plan = readLine(compareFile);
  ++counts_->lines;
  if (layout_.explainsMisses && counts_->lines <= kLinesLookedAt &&
      counts_->looksLike == LookAlike::None) {
    counts_->looksLike = lookOfLine(line_);
  }
  if (plan.kind == BatchPlan::Kind::Prefetched) {
    classified_ = line_;
    keyText_ = line_.substr(0, plan.keyLength);
    steps_.enter(step::kFirstLookupStep);
    writeLookedUpLine(search_.finish(lookups_[plan.lookup], keyText_));
    return;
  }
  const std::string_view classified = classifiedLine();
  classified_ = classified;
  if (isUnscannedPassThrough(classified)) {
    countMissedName(classified);
    writePassedLine(false);
    return;
  }
  if (buildSearchKey(classified, layout_.significantChars, key_) == LineKind::PassThrough) {
    countMissedName(classified);
    writePassedLine(true);
    return;
  }
  keyText_ = key_.text;
  steps_.enter(step::kFirstLookupStep);
  writeLookedUpLine(lookUp(plan, compareFile));
}

// The next line with its tabs expanded, and what its batch planned for it. Most lines hold no
// byte below 32 and are left where the compare file has them; one with a tab is expanded in a
// copy. The first line of a batch starts with a fresh plan.
ListingMatcher::BatchPlan ListingMatcher::readLine(CompareFile& compareFile) {
  CompareLine read = compareFile.nextLine(lineBytes_);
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
  lineSplitIndex_ = read.splitIndex;
  if (read.splitIndex == kReadAlone) return BatchPlan{};
  if (read.splitIndex == 0) plans_.fill(BatchPlan{});
  return plans_[read.splitIndex];
}

// A line passed through that names a file all the same is counted by its cause.
void ListingMatcher::countMissedName(std::string_view classified) {
  if (!layout_.explainsMisses) return;
  std::optional<MissedName> missed = missedName(classified, layout_.significantChars,
                                                counts_->lines == 1, layout_.foldCase);
  if (!missed) return;
  ++counts_->notLookedUp[static_cast<std::size_t>(missed->cause)];
  if (missed->cause == MissCause::Indented) ++counts_->indentations[missed->indentation];
}

// A path is looked up by a key that no file has, a separator in it: its name is counted as
// missed. Only the key is looked at for the separator, as it is short and at hand.
void ListingMatcher::countMissedPath() {
  std::optional<MissedName> missed =
      missedName(classified_, layout_.significantChars, counts_->lines == 1, layout_.foldCase);
  if (missed && missed->cause == MissCause::Path) {
    ++counts_->notLookedUp[static_cast<std::size_t>(MissCause::Path)];
  }
}

// The line as it is classified and its key built: as read, or as the reading options take
// it, with its case folded.
std::string_view ListingMatcher::classifiedLine() {
  if (!layout_.foldCase && !layout_.reading.changesLines()) return line_;
  const std::string_view read = readLineAs(line_, layout_.reading, counts_->lines == 1);
  if (!layout_.foldCase) return read;
  foldedLine_.assign(read);
  foldToCapitals(foldedLine_);
  return foldedLine_;
}

// The record of the line's key, the search's answer. The first line of a batch that is
// looked up prefetches the lookups of the lines after it (not where the case is folded or the
// lines are read otherwise: the lines ahead are as read).
int ListingMatcher::lookUp(const BatchPlan& plan, CompareFile& compareFile) {
  if (plan.kind == BatchPlan::Kind::Unplanned && !layout_.foldCase &&
      !layout_.reading.changesLines()) {
    if (std::optional<int> record = lookUpWithLinesAhead(compareFile)) return *record;
  }
  return search_.findFirst(keyText_);
}

// The lookups of the line's key and of the keys of the lines after it in its batch, those
// that begin with a key of the same length, prefetched together so that their memory reads
// overlap: those lines are planned to finish their lookups in their turn, the others to be
// looked up alone. None when the search has no index for them.
std::optional<int> ListingMatcher::lookUpWithLinesAhead(CompareFile& compareFile) {
  std::array<const char*, kMostLookupsAhead> keys;
  std::array<std::size_t, kMostLookupsAhead> lines;  // the split index of each key's line
  keys[0] = keyText_.data();
  std::size_t count = 1;
  std::span<const std::string_view> ahead = compareFile.linesAhead();
  const std::size_t firstAhead = lineSplitIndex_ + 1;
  for (std::size_t i = 0; i < ahead.size(); ++i) {
    plans_[firstAhead + i] = BatchPlan{BatchPlan::Kind::Alone};
    std::optional<std::string_view> key = plainSearchKey(ahead[i], layout_.significantChars);
    if (!key || key->size() != keyText_.size()) continue;
    keys[count] = key->data();
    lines[count++] = firstAhead + i;
  }
  if (!search_.beginEach(std::span(keys).first(count), keyText_.size(),
                         std::span(lookups_).first(count))) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < count; ++i) {
    plans_[lines[i]] = BatchPlan{BatchPlan::Kind::Prefetched, i, keyText_.size()};
  }
  return search_.finish(lookups_[0], keyText_);
}

// The line as a text item, counted at once where it holds only printable bytes.
void ListingMatcher::writeLine() {
  if (linePrintable_) {
    lineReport_->writePrintableText(line_);
  } else {
    lineReport_->writeText(line_);
  }
}

// A line passed through is written whole, never cut: at step 1190 when its first character
// decided, at steps 970 and 1070 when the scan of its name did.
void ListingMatcher::writePassedLine(bool scanned) {
  steps_.enter(scanned ? step::kWriteLine : step::kWritePassedLine);
  if (layout_.kept != KeptLines::All) return;  // a report kept to names shows no other line
  writeLine();
  if (scanned) steps_.enter(step::kEndReportLine);
  report_.writeTextLine("");
}

void ListingMatcher::writeLookedUpLine(int record) {
  ++counts_->lookedUp;
  if (record != 0) ++counts_->found;
  lineReport_ = keepsName(layout_.kept, record != 0) ? &report_ : &leftOut_;
  cutToLineWidth();
  steps_.enter(step::kWriteLine);
  writeLine();
  if (record != 0) writeEntries(record);
  steps_.enter(step::kEndReportLine);
  lineReport_->writeTextLine("");
  if (record == 0 && listener_ != nullptr) listener_->notFound(counts_->lines, keyText_);
  if (record == 0 && layout_.explainsMisses && holdsPathSeparator(keyText_)) countMissedPath();
}

void ListingMatcher::cutToLineWidth() {
  steps_.enter(step::kCutLine);
  if (static_cast<double>(line_.size()) <= layout_.lineWidth) return;
  int length = nearestAt(layout_.lineWidth, step::kCutLine);
  if (length < 0) raiseFailure(kIllegalFunctionCall, step::kCutLine);
  line_ = line_.substr(0, static_cast<std::size_t>(length));
}

// The dot leader, then the key field of every record from `record` on that carries the key;
// the caller ends the last report line.
void ListingMatcher::writeEntries(int record) {
  steps_.enter(step::kWriteGap);
  lineReport_->writePrintableText("  ");
  writeLeader();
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
  lineReport_->writePrintableText(leader_);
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
  return byte_words::sameBytes(
      catalogue_.fetchKeyPrefix(record + 1, static_cast<int>(keyText_.size())), keyText_);
}

}  // namespace merv
