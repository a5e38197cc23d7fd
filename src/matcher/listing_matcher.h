#pragma once
// The work on one compare line: read it and expand its tabs, classify it and build its key,
// look it up, and write the line with its dot leader and catalogue entries to the report.
//
// Lines are handled one at a time, in order, but their lookups are batched: the compare file
// splits up to 16 plain lines off its chunk at once (a batch, handed as views), and the first
// line of a batch that is looked up also works out the keys of the lines after it and
// prefetches all their lookups together (CatalogueSearch::beginEach), so that the memory reads
// of the prefix index and of the likely records overlap instead of waiting one after the
// other. Each later line of the batch then finishes its prefetched lookup in its turn
// (CatalogueSearch::finish), or is looked up alone when its key has another length. Every
// line's report lines, and every failure and its step, come in the order of the lines, as
// without the batch; the plans for the lines of a batch are kept here, by split index.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "matcher/compare_file.h"
#include "matcher/line_reading.h"
#include "matcher/match_listener.h"
#include "matcher/search_key.h"
#include "textio/discarding_channel.h"
#include "textio/output_channel.h"
#include "failure/step_register.h"
#include "failure/steps.h"

namespace merv {

struct LineLayout {
  double lineWidth = 80.0;  // W
  int significantChars = 0;
  bool foldCase = false;  // a to z count as A to Z for the classification and the key
  KeptLines kept = KeptLines::All;  // the lines the report keeps; every line is counted
  // Names not looked up are counted by their cause, and the first lines of a file are looked
  // at for the tool that wrote them (missed_name.h, listing_look.h).
  bool explainsMisses = false;
  LineReading reading{};  // how a line is read before it is classified
};

class ListingMatcher {
 public:
  ListingMatcher(Catalogue& catalogue, OutputChannel& report, StepRegister& steps,
                 LineLayout layout)
      : catalogue_(catalogue), search_(catalogue), report_(report), steps_(steps),
        layout_(layout) {}

  // The counts of the compare file from here on go to `counts`, and what is found to
  // `listener` (none: nobody listens).
  void beginFile(MatchCounts& counts, MatchListener* listener) {
    counts_ = &counts;
    listener_ = listener;
  }

  // Steps 710 to 1200 for the next line of `compareFile`, which is not at its end.
  void processLine(CompareFile& compareFile);

 private:
  // What the line's batch planned for its lookup.
  struct BatchPlan {
    enum class Kind {
      Unplanned,   // no earlier line of the batch was looked up: this one may prefetch
      Alone,       // an earlier line prefetched, but not this one's: looked up alone
      Prefetched,  // its lookup is in lookups_[lookup], its key its first keyLength bytes
    };
    Kind kind = Kind::Unplanned;
    std::size_t lookup = 0;
    std::size_t keyLength = 0;
  };

  BatchPlan readLine(CompareFile& compareFile);
  void countMissedName(std::string_view classified);
  void countMissedPath();
  std::string_view classifiedLine();
  int lookUp(const BatchPlan& plan, CompareFile& compareFile);
  std::optional<int> lookUpWithLinesAhead(CompareFile& compareFile);
  void writeLine();
  void writePassedLine(bool scanned);
  void writeLookedUpLine(int record);
  void cutToLineWidth();
  void writeEntries(int record);
  void writeLeader();
  int entryColumn();
  bool nextRecordMatches(int record);

  Catalogue& catalogue_;
  CatalogueSearch<Catalogue> search_;
  OutputChannel& report_;
  DiscardingChannel leftOut_;  // the lines of names that the report does not keep
  OutputChannel* lineReport_ = &report_;  // where the lines of this name go
  StepRegister& steps_;
  LineLayout layout_;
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
  std::size_t lineSplitIndex_ = kReadAlone;
  SearchKey key_;
  std::string_view keyText_;
  std::string leader_;  // the points for a line of `leaderLineLength_` characters
  std::size_t leaderLineLength_ = std::string::npos;
  std::optional<int> entryColumn_;
  // The lookups prefetched by the first looked-up line of a batch (in lookups_[0]) for itself
  // and the lines after it, and the plan for each line of the batch, by split index.
  static constexpr std::size_t kMostLookupsAhead = CompareFile::kMostLinesAhead;
  std::array<CatalogueSearch<Catalogue>::Lookup, kMostLookupsAhead> lookups_;
  std::array<BatchPlan, CompareFile::kMostLinesAhead> plans_;
};

}  // namespace merv
