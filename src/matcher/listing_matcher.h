#pragma once
// The work on one compare line, in its steps: read it and expand its tabs, classify it and
// build its key, find its key in the catalogue, and write the line with its dot leader and
// catalogue entries to the report.
//
// The lookups of a batch of lines are prefetched together behind the search (BatchedSearch).
// Where the report is a disk file, a line's report lines are formatted whole and written in
// one piece, with the step of each part for the blocks they fill; anything out of the
// ordinary on the way (a failure, a line that does not fit before the next hand-over to the
// file, a listener) writes the line item by item instead, the reference, which gives the
// same bytes, the same blocks and the same failure at the same step.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "matcher/batched_search.h"
#include "matcher/compare_file.h"
#include "matcher/formatted_line.h"
#include "matcher/line_batch.h"
#include "matcher/line_reading.h"
#include "matcher/listing_look.h"
#include "matcher/match_listener.h"
#include "matcher/missed_name.h"
#include "matcher/search_key.h"
#include "textio/discarding_channel.h"
#include "textio/disk_file_channel.h"
#include "textio/output_channel.h"
#include "failure/step_register.h"
#include "failure/steps.h"

namespace merv {

// The settings every compare line is handled by: the report's line width, the characters of
// its key, and whether its case is folded.
struct LineRules {
  double lineWidth = 80.0;  // W
  int significantChars = 0;
  bool foldCase = false;  // a to z count as A to Z for the classification and the key
  KeptLines kept = KeptLines::All;  // the lines the report keeps; every line is counted
  // Names not looked up are counted by their cause, and the first lines of a file are looked
  // at for the tool that wrote them (missed_name.h, listing_look.h).
  bool explainsMisses = false;
  LineReading reading{};  // how a line is read before it is classified
  // The lines ahead are looked up as read, so only where no option reads them otherwise.
  bool readsAsRead() const { return !foldCase && !reading.changesLines(); }
};

// How the report lines are written: formatted whole where the report takes them, or always
// item by item (the reference the formatted lines are tested against).
enum class ReportWrites { Formatted, ItemByItem };

class ListingMatcher {
 public:
  ListingMatcher(Catalogue& catalogue, OutputChannel& report, StepRegister& steps,
                 LineRules rules, ReportWrites writes = ReportWrites::Formatted)
      : catalogue_(catalogue),
        search_(catalogue, rules.significantChars, rules.readsAsRead()),
        report_(&report),
        diskReport_(writes == ReportWrites::Formatted ? dynamic_cast<DiskFileChannel*>(&report)
                                                      : nullptr),
        steps_(steps),
        rules_(rules) {}
  // A line worker's matcher: it formats the report lines of a disk file into batches
  // (formatLine) and writes nothing. Its catalogue is held in memory, and its share of the
  // lines is long enough for the catalogue's index to pay at once.
  ListingMatcher(Catalogue& catalogue, StepRegister& steps, LineRules rules)
      : catalogue_(catalogue),
        search_(catalogue, rules.significantChars, rules.readsAsRead()),
        report_(&leftOut_),
        diskReport_(nullptr),
        steps_(steps),
        rules_(rules) {
    search_.expectManyKeys();
    search_.leaveIndexBuilds(true);
  }

  // The lines of `compareFile` are to come: a long listing on disk looks up enough keys for
  // the catalogue's index to pay from its first line, where a short one halves its first
  // searches and starts sooner.
  void expectLinesOf(const CompareFile& compareFile) {
    if (compareFile.readsDiskFile() && compareFile.fileLength() >= kLongListingBytes) {
      search_.expectManyKeys();
    }
  }

  // While line workers share the lines: an index the search lacks is left to a worker to
  // build between its batches, rather than built here while the batches wait to be written.
  void leaveIndexBuilds(bool leave) { search_.leaveIndexBuilds(leave); }

  // The counts of the compare file from here on go to `counts`, and what is found to
  // `listener` (none: nobody listens).
  void beginFile(MatchCounts& counts, MatchListener* listener) {
    counts_ = &counts;
    listener_ = listener;
  }

  // The next line of `compareFile`, which is not at its end: read, classified, its key built
  // and looked up, and written to the report with its entries (steps 710 to 1200).
  void processLine(CompareFile& compareFile);
  // The same for a line read already, as nextLine gave it.
  void processLine(const CompareLine& line);

  // Whether line workers may format the report lines of this compare file (formatLine) in
  // its place: the report is a disk file that takes formatted lines and keeps every line,
  // nobody listens, no line after the first lines (which this thread processes) is read
  // otherwise than as it is, and every fetch is served from memory.
  bool takesFormattedBatches() const {
    return takesFormattedBatchesOnceCounted() && catalogue_.heldInMemory();
  }
  // The same, before the record count tells whether the catalogue is held in memory.
  bool takesFormattedBatchesOnceCounted() const {
    return writesFormatted() && listener_ == nullptr && rules_.kept == KeptLines::All &&
           rules_.reading.dedent == 0 && !rules_.reading.paths;
  }
  // The lines at the start of a compare file that only processLine takes: the first, which
  // alone may lose a byte-order mark, and where misses are explained, those looked at for
  // the tool that wrote the file.
  std::uint64_t firstLinesAlone() const { return rules_.explainsMisses ? kLinesLookedAt : 1; }
  // The report lines of `line`, as processLine would write them, put into `batch` with the
  // counts they add; or the line left to processLine where it would not be formatted whole
  // (a failure, an entry written item by item). `linesAhead` as for the compare file's
  // lines split off together.
  void formatLine(const CompareLine& line, std::span<const std::string_view> linesAhead,
                  LineBatch& batch);
  // The report lines of a batch formatted by line workers, written in the order of the
  // lines, as processLine writes them; a line left to this thread, or one that does not
  // fit before the next hand-over of blocks to the file, is processed here.
  void writeBatch(const LineBatch& batch);
  const LineRules& rules() const { return rules_; }

 private:
  // A listing line is about 40 bytes, so this many hold over 1,600 lines: more than the 1,024
  // keys after which the index of the largest catalogue pays.
  static constexpr std::uint64_t kLongListingBytes = 64 * 1024;

  void takeLine(const CompareLine& read);
  void matchLine(std::span<const std::string_view> linesAhead);
  // The line as it is classified and its key built: as read, or as the reading options take
  // it, with its case folded. Most lines are taken as read, which is looked at here.
  std::string_view classifiedLine() { return rules_.readsAsRead() ? line_ : lineReadOtherwise(); }
  std::optional<std::string_view> keyOf(std::string_view classified, bool& scanned);
  std::string_view lineReadOtherwise();
  void countMissedName(std::string_view classified);
  std::optional<MissedName> missedPath() const;
  std::optional<MissedName> missedNameOf(std::string_view classified) const;
  void writePassedLine(bool scanned);
  void writeLookedUpLine(int record);
  bool writesFormatted() const;
  template <typename Format>
  bool writeFormatted(Format format);
  template <typename Out>
  void formatPassedLine(Out& out, bool scanned);
  template <typename Out>
  void formatLookedUpLine(Out& out, int record);
  template <typename Out>
  void formatEntries(Out& out, int record);
  bool formatsFound() const { return linePrintable_ && catalogue_.heldInMemory(); }
  void writePassedLineItemByItem(bool scanned);
  void writeLookedUpLineItemByItem(int record);
  void writeLine();
  void cutToLineWidth() {
    steps_.enter(step::kCutLine);
    if (static_cast<double>(line_.size()) > rules_.lineWidth) cutLine();
  }
  void cutLine();
  void writeEntries(int record);
  // The points that lead from the line to its entries (entry_line.h), at the leader's step.
  // Lines of a listing are mostly of one length, so the leader of the last length is kept.
  const std::string& leader() {
    steps_.enter(step::kWriteLeader);
    if (line_.size() != leaderLineLength_) makeLeader();
    return leader_;
  }
  void makeLeader();
  int entryColumn();
  bool nextRecordMatches(int record);

  Catalogue& catalogue_;
  BatchedSearch search_;
  OutputChannel* report_;  // a line worker's: `leftOut_`
  DiscardingChannel leftOut_;  // the lines of names that the report does not keep
  OutputChannel* lineReport_ = report_;  // where the lines of this name go, item by item
  DiskFileChannel* diskReport_;  // the report where it takes formatted lines, else none
  StepRegister& steps_;
  LineRules rules_;
  MatchCounts ownCounts_;
  MatchCounts* counts_ = &ownCounts_;
  MatchListener* listener_ = nullptr;
  // The line read, in the compare file's chunk or in `lineBytes_` (reused from line to line),
  // and whether it holds only bytes of 32 or above.
  std::string_view line_;
  std::string lineBytes_;
  bool linePrintable_ = true;
  std::string foldedLine_;  // the line with a to z as A to Z, when the case is folded
  std::string_view classified_;  // the line as classified
  SearchKey key_;
  std::string_view keyText_;
  std::string leader_;  // the points for a line of `leaderLineLength_` characters
  std::size_t leaderLineLength_ = std::string::npos;
  std::optional<int> entryColumn_;
  std::uint64_t formattedEntries_ = 0;
};

}  // namespace merv
