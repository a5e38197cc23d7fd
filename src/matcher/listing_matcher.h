#pragma once
// The work on one compare line: read it and expand its tabs, classify it and build its key,
// look it up, and write the line with its dot leader and catalogue entries to the report.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "matcher/compare_file.h"
#include "matcher/search_key.h"
#include "textio/output_channel.h"
#include "failure/step_register.h"
#include "failure/steps.h"

namespace merv {

struct LineLayout {
  double lineWidth = 80.0;  // W
  int significantChars = 0;
};

class ListingMatcher {
 public:
  ListingMatcher(Catalogue& catalogue, OutputChannel& report, StepRegister& steps,
                 LineLayout layout)
      : catalogue_(catalogue), search_(catalogue), report_(report), steps_(steps),
        layout_(layout) {}

  // Steps 710 to 1200 for the next line of `compareFile`, which is not at its end.
  void processLine(CompareFile& compareFile);

 private:
  int readLine(CompareFile& compareFile);
  int lookUp(int noted, CompareFile& compareFile);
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
  StepRegister& steps_;
  LineLayout layout_;
  // The line read, in the compare file's chunk or in `lineBytes_` (reused from line to line),
  // and whether it holds only bytes of 32 or above.
  std::string_view line_;
  std::string lineBytes_;
  bool linePrintable_ = true;
  SearchKey key_;  // where a key that the line does not begin with is built
  std::string_view keyText_;
  std::string leader_;  // the points for a line of `leaderLineLength_` characters
  std::size_t leaderLineLength_ = std::string::npos;
  std::optional<int> entryColumn_;
  // The lookups begun for the line that began them and for the lines ahead of it.
  static constexpr std::size_t kMostLookupsAhead = CompareFile::kMostLinesAhead + 1;
  std::array<CatalogueSearch<Catalogue>::Lookup, kMostLookupsAhead> lookups_;
};

}  // namespace merv
