#include "catalogue/key_order.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "bytes/byte_words.h"

namespace merv {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
}  // namespace

// The key in front is kept across blocks; the walk goes on past the first record out of
// order to count the repeated keys.
KeyOrder checkKeyOrder(InputFile& file, std::uint64_t records, std::size_t recordLength,
                       std::size_t keyFieldBytes) {
  KeyOrder order;
  const std::uint64_t recordsPerBlock = std::max<std::uint64_t>(1, kBlockBytes / recordLength);
  std::string block;
  std::string previousKey;
  for (std::uint64_t first = 1; first <= records; first += recordsPerBlock) {
    const std::uint64_t count = std::min(recordsPerBlock, records - first + 1);
    block.resize(count * recordLength);
    file.readAt((first - 1) * recordLength, block.data(), block.size());
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string_view key = std::string_view(block).substr(i * recordLength, keyFieldBytes);
      if (first + i > 1 && key == previousKey) ++order.repeatedKeys;
      if (first + i > 1 && byte_words::compareBytes(key, previousKey) < 0 &&
          order.firstOutOfOrder == 0) {
        order.firstOutOfOrder = first + i;
        order.outOfOrderKey = key;
        order.keyInFront = previousKey;
      }
      previousKey = key;
    }
  }
  return order;
}

}  // namespace merv
