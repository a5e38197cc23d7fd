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
// Noted for a line ahead whose key was not looked up with the others: it is looked up in its
// turn.
constexpr int kLookedUpInTurn = -2;

// Noted for a line ahead whose lookup was begun with the others: the lookup's place, and the
// length of the key the line begins with (a line has at most 255 characters).
constexpr int kKeyLengthBits = 8;
int lookupNote(std::size_t lookup, std::size_t keyLength) {
  return static_cast<int>(lookup << kKeyLengthBits | keyLength);
}
std::size_t lookupOfNote(int note) { return static_cast<std::size_t>(note) >> kKeyLengthBits; }
std::size_t keyLengthOfNote(int note) {
  return static_cast<std::size_t>(note & ((1 << kKeyLengthBits) - 1));
}

// nearest(x) of a step, its overflow named for that step.
int nearestAt(double value, int step) {
  return withinStep(step, [&] { return roundToWhole(value); });
}
}  // namespace

void ListingMatcher::processLine(CompareFile& compareFile) {
  steps_.enter(step::kReadLine);
  const int noted = readLine(compareFile);
  if (noted >= 0) {  // its key was worked out and its lookup begun with the lines before it
    keyText_ = line_.substr(0, keyLengthOfNote(noted));
    steps_.enter(step::kFirstLookupStep);
    writeLookedUpLine(search_.finish(lookups_[lookupOfNote(noted)], keyText_));
    return;
  }
  if (isUnscannedPassThrough(line_)) {
    writePassedLine(false);
    return;
  }
  std::optional<std::string_view> key = searchKeyOf(line_, layout_.significantChars, key_);
  if (!key) {
    writePassedLine(true);
    return;
  }
  keyText_ = *key;
  steps_.enter(step::kFirstLookupStep);
  writeLookedUpLine(lookUp(noted, compareFile));
}

// The next line with its tabs expanded, and what was noted for it as a line ahead. Most
// lines hold no byte below 32 and are left where the compare file has them; one with a tab
// is expanded in a copy.
int ListingMatcher::readLine(CompareFile& compareFile) {
  CompareLine read = compareFile.nextLine(lineBytes_);
  line_ = read.text;
  linePrintable_ = !read.holdsControls;
  if (linePrintable_) return read.noted;
  if (line_.data() != lineBytes_.data()) lineBytes_.assign(line_);
  expandTabs(lineBytes_);
  line_ = lineBytes_;
  linePrintable_ = byte_words::firstMarked(line_, [](std::uint64_t word) {
                     return byte_words::bytesBelow32(word);
                   }) == line_.size();
  return read.noted;
}

// The record of the line's key, the search's answer. The first of the lines split together
// takes the lines ahead with it.
int ListingMatcher::lookUp(int noted, CompareFile& compareFile) {
  if (noted == kNothingNoted) {
    if (std::optional<int> record = lookUpWithLinesAhead(compareFile)) return *record;
  }
  return search_.findFirst(keyText_);
}

// The lookups of the line's key and of the keys of the lines ahead, those that begin with a
// key of the same length, begun side by side: the lines ahead get their lookups and keys
// noted, to be finished in their turn, the others a note that they are looked up in their
// turn. None when the search has no index for them.
std::optional<int> ListingMatcher::lookUpWithLinesAhead(CompareFile& compareFile) {
  std::array<const char*, kMostLookupsAhead> keys;
  std::array<LineAhead*, kMostLookupsAhead> lines;
  keys[0] = keyText_.data();
  std::size_t count = 1;
  for (LineAhead& line : compareFile.linesAhead()) {
    line.noted = kLookedUpInTurn;
    std::optional<std::string_view> key = plainSearchKey(line.text, layout_.significantChars);
    if (!key || key->size() != keyText_.size()) continue;
    keys[count] = key->data();
    lines[count++] = &line;
  }
  if (!search_.beginEach(std::span(keys).first(count), keyText_.size(),
                         std::span(lookups_).first(count))) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < count; ++i) lines[i]->noted = lookupNote(i, keyText_.size());
  return search_.finish(lookups_[0], keyText_);
}

// The line as a text item, counted at once where it holds only printable bytes.
void ListingMatcher::writeLine() {
  if (linePrintable_) {
    report_.writePrintableText(line_);
  } else {
    report_.writeText(line_);
  }
}

// A line passed through is written whole, never cut: at step 1190 when its first character
// decided, at steps 970 and 1070 when the scan of its name did.
void ListingMatcher::writePassedLine(bool scanned) {
  steps_.enter(scanned ? step::kWriteLine : step::kWritePassedLine);
  writeLine();
  if (scanned) steps_.enter(step::kEndReportLine);
  report_.writeTextLine("");
}

void ListingMatcher::writeLookedUpLine(int record) {
  cutToLineWidth();
  steps_.enter(step::kWriteLine);
  writeLine();
  if (record != 0) writeEntries(record);
  steps_.enter(step::kEndReportLine);
  report_.writeTextLine("");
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
  report_.writePrintableText("  ");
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
  report_.writePrintableText(leader_);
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
