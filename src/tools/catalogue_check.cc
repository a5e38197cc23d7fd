#include "tools/catalogue_check.h"

#include <utility>

#include "catalogue/key_order.h"

namespace merv {

CatalogueCheck checkCatalogue(InputFile& file, RecordLayout layout) {
  auto recordLength = static_cast<std::uint64_t>(layout.recordLength);
  CatalogueCheck check;
  check.fileLength = file.length();
  check.wholeRecords = check.fileLength / recordLength;
  check.surplusBytes = check.fileLength % recordLength;
  check.tooLarge = check.wholeRecords > maxCatalogueRecords(layout);
  KeyOrder order = checkKeyOrder(file, check.wholeRecords, static_cast<std::size_t>(recordLength),
                                 static_cast<std::size_t>(layout.keyFieldBytes));
  check.firstOutOfOrder = order.firstOutOfOrder;
  check.outOfOrderKey = std::move(order.outOfOrderKey);
  check.keyInFront = std::move(order.keyInFront);
  return check;
}

}  // namespace merv
