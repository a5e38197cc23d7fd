#include "tools/catalogue_check.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace merv {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
}  // namespace

CatalogueCheck checkCatalogue(InputFile& file, RecordLayout layout) {
  auto recordLength = static_cast<std::uint64_t>(layout.recordLength);
  CatalogueCheck check;
  check.fileLength = file.length();
  check.wholeRecords = check.fileLength / recordLength;
  check.surplusBytes = check.fileLength % recordLength;
  check.tooLarge = check.wholeRecords > maxCatalogueRecords(layout);

  // Whole records are read a block at a time; the key in front is kept across blocks.
  std::uint64_t recordsPerBlock = std::max<std::uint64_t>(1, kBlockBytes / recordLength);
  std::string block;
  std::string previousKey;
  auto keyFieldBytes = static_cast<std::size_t>(layout.keyFieldBytes);
  for (std::uint64_t first = 1; first <= check.wholeRecords; first += recordsPerBlock) {
    std::uint64_t count = std::min(recordsPerBlock, check.wholeRecords - first + 1);
    block.resize(count * recordLength);
    file.readAt((first - 1) * recordLength, block.data(), block.size());
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string_view record(block.data() + i * recordLength, recordLength);
      if (first + i > 1 && keyFieldBefore(record, previousKey, layout)) {
        check.firstOutOfOrder = first + i;
        check.outOfOrderKey = record.substr(0, keyFieldBytes);
        check.keyInFront = std::move(previousKey);
        return check;
      }
      previousKey = record.substr(0, keyFieldBytes);
    }
  }
  return check;
}

}  // namespace merv
