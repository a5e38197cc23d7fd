/*
 * Puts the findings of a finished check into sentences, in a fixed order with the verdict last.
 * Each finding adds its line only when it is set, and the verdict itself rests on good(), so a
 * good catalogue can still have a line in front of its verdict. Key fields are turned from code
 * page 437 into UTF-8 on the way.
 */
#include "tools/catalogue_check_description.h"

#include <utility>

#include "bytes/cp437.h"
#include "failure/failure.h"
#include "failure/steps.h"
#include "tools/build_summary.h"

namespace merv {

std::vector<std::string> describeCatalogueCheck(std::string_view catalogue,
                                                const CatalogueCheck& result,
                                                RecordLayout layout) {
  std::vector<std::string> lines;
  std::string recordLength = std::to_string(layout.recordLength);
  auto line = [&lines](std::string text) { lines.push_back(std::move(text)); };
  if (result.holdsMoreThanLength) {
    line("the file gives more bytes than its length of " + std::to_string(result.fileLength) +
         ": no disk file");
  }
  // Records are numbered from 1, as 0 means that none is out of order. For record 5 the line names
  // record 4 as the one in front.
  if (result.firstOutOfOrder != 0) {
    line("record " + std::to_string(result.firstOutOfOrder) + " is out of order: \"" +
         cp437ToUtf8(result.outOfOrderKey) + "\" sorts before \"" + cp437ToUtf8(result.keyInFront) +
         "\" of record " + std::to_string(result.firstOutOfOrder - 1));
  }
  if (result.surplusBytes != 0) {
    line("the file ends in " + std::to_string(result.surplusBytes) +
         " bytes that are no whole record of " + recordLength + " bytes");
  }
  // Empty both when no hint was looked for and when none was found.
  if (!result.recordLengthHint.empty()) line(result.recordLengthHint);
  if (result.countOverflows) {
    line("merv counts more than " + std::to_string(kMaxCatalogueRecords) +
         " records and fails with \"" + std::string(failureMessage(kOverflow)) + " in line " +
         std::to_string(step::kCountRecords) +
         "\"; a scripted run refuses the catalogue before it starts");
  }
  if (result.beyondReach) {
    line("merv reaches at most " + std::to_string(maxCatalogueRecords(layout)) + " records of " +
         recordLength + " bytes");
  }
  // good() does not look at repeated keys, so this line leaves the verdict unchanged. One gives "1
  // record repeats", three give "3 records repeat".
  if (result.repeatedKeys != 0) {
    line(counted(result.repeatedKeys, "record") + " repeat" +
         (result.repeatedKeys == 1 ? "s" : "") +
         " the key field of the record in front (no fault: merv reports each entry)");
  }
  // The number here leaves out a last record cut short: 1000 bytes of 128-byte records are
  // reported as 7 records, with the other 104 bytes in the line on surplus bytes.
  line(std::string(catalogue) + ": " + counted(result.wholeRecords, "record") + " of " +
       recordLength + " bytes, key width " + std::to_string(layout.keyFieldBytes) + ": " +
       (result.good() ? "a good catalogue" : "not a good catalogue"));
  return lines;
}

}  // namespace merv
