/*
 * Reads a catalogue file and measures it against a record layout. checkCatalogue gathers its
 * findings in one result, whereas notLikeACatalogue stops at the first sign that the file is
 * something else. Both divide by the record length, so the layout must have one above zero.
 */
#include "tools/catalogue_check.h"

#include <algorithm>
#include <utility>

#include "bytes/line_ends.h"
#include "catalogue/key_order.h"
#include "catalogue/record_count.h"
#include "catalogue/record_length_fit.h"

namespace merv {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
}  // namespace

CatalogueCheck checkCatalogue(InputFile& file, RecordLayout layout) {
  auto recordLength = static_cast<std::uint64_t>(layout.recordLength);
  CatalogueCheck check;
  check.fileLength = file.length();
  // A file of 1000 bytes with 128-byte records has 7 whole records and 104 surplus bytes.
  check.wholeRecords = check.fileLength / recordLength;
  check.surplusBytes = check.fileLength % recordLength;
  check.countOverflows =
      recordsInLength(check.fileLength, recordLength) > static_cast<std::uint64_t>(kMaxCatalogueRecords);
  // Left false when the count overflows, so at most one of the two limits is reported.
  check.beyondReach = !check.countOverflows && check.wholeRecords > maxCatalogueRecords(layout);
  KeyOrder order = checkKeyOrder(file, check.wholeRecords, static_cast<std::size_t>(recordLength),
                                 static_cast<std::size_t>(layout.keyFieldBytes));
  check.firstOutOfOrder = order.firstOutOfOrder;
  check.outOfOrderKey = std::move(order.outOfOrderKey);
  check.keyInFront = std::move(order.keyInFront);
  check.repeatedKeys = order.repeatedKeys;
  char beyond = 0;
  // An ordinary disk file gives no byte at the offset equal to its length.
  check.holdsMoreThanLength = file.readAt(check.fileLength, &beyond, 1) != 0;
  // The hint is looked for only where a wrong record length could explain the finding.
  if (!check.holdsMoreThanLength && (check.surplusBytes != 0 || check.firstOutOfOrder != 0)) {
    check.recordLengthHint = recordLengthHint(file, layout.recordLength);
  }
  return check;
}

std::string notLikeACatalogue(InputFile& file, RecordLayout layout) {
  const auto recordLength = static_cast<std::size_t>(layout.recordLength);
  const auto keyField = static_cast<std::size_t>(layout.keyFieldBytes);
  const std::uint64_t length = file.length();
  // An empty file passes here and skips the loop below, so nothing is held against it.
  if (length % recordLength != 0) {
    return "its length is not a whole number of " + std::to_string(recordLength) + "-byte records";
  }
  // Blocks are made of whole records so that no key field is split between two reads: 128-byte
  // records go 512 to a block. A record longer than a block is read by itself.
  const std::size_t recordsPerBlock = std::max<std::size_t>(1, kBlockBytes / recordLength);
  std::string block;
  for (std::uint64_t offset = 0; offset < length; offset += block.size()) {
    block.resize(std::min<std::uint64_t>(recordsPerBlock * recordLength, length - offset));
    file.readAt(offset, block.data(), block.size());
    for (std::size_t start = 0; start < block.size(); start += recordLength) {
      // Line ends after the key field are let pass.
      std::string_view key = std::string_view(block).substr(start, keyField);
      if (key.find_first_of(line_ends::kAnyLineEndBytes) != std::string_view::npos) {
        return "line ends stand inside its records";
      }
    }
  }
  return {};
}

}  // namespace merv
