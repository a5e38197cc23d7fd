// The compare-line reader and the search-key builder over any compare file: lines of at most
// 255 characters without 00h, tabs expanded to the next tab stop, keys exactly their length.
// The first two bytes give the significant-characters count.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "matcher/compare_file.h"
#include "matcher/search_key.h"
#include "platform/fakes/memory_file_system.h"
#include "failure/failure.h"

namespace merv::fuzz {
namespace {

constexpr std::size_t kTabWidth = 8;

void checkExpanded(const std::string& read, const std::string& expanded) {
  require(expanded.find('\t') == std::string::npos, "no tab is left");
  // The bounds hold for the whole line, not for each tab: the lower is met when there is no tab,
  // the upper when there are only tabs, so 3 tabs may give up to 24 blanks.
  require(expanded.size() >= read.size() && expanded.size() <= read.size() * kTabWidth,
          "a tab becomes 1 to 8 blanks");
}

void checkKey(const std::string& line, int significantChars) {
  SearchKey key;
  try {
    // A pass-through line has no key to check, and it leaves before the count is looked at, so a
    // negative count is no finding here.
    if (buildSearchKey(line, significantChars, key) == LineKind::PassThrough) return;
  } catch (const Failure& failure) {
    require(significantChars < 0 && failure.number() == kIllegalFunctionCall &&
                failure.step() == step::kBuildKey,
            "a key fails only for a negative count, at step 810");
    return;
  }
  require(significantChars >= 0, "a negative count builds no key");
  // The sign is tested first because the cast would turn a negative length into a huge size.
  require(key.length >= 0 && key.text.size() == static_cast<std::size_t>(key.length),
          "a key is exactly its length");
  // Only a count of 12 may give a key of another length.
  bool extensionRule = significantChars == 12 && (key.length == 8 || key.length == 10);
  require(key.length == significantChars || extensionRule,
          "the length is the count, or 8 or 10 by the extension rules");
  require(key.text.find('\0') == std::string::npos, "a key holds no 00h");
}

}  // namespace
}  // namespace merv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merv;
  if (size < 2) return 0;
  // Low byte first: 0Ch 00h gives 12, and FFh FFh gives -1, so negative counts are reached too.
  auto significantChars = static_cast<std::int16_t>(data[0] | data[1] << 8);
  MemoryFileSystem files;
  files.setFile("DISK.DIR", std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  CompareFile compareFile(files.openForReading("DISK.DIR"));
  std::string line;
  std::size_t lines = 0;
  while (!compareFile.atEnd()) {
    // Stops a reader that no longer advances, which would otherwise loop here forever. The bound
    // is loose by the two count bytes, which size includes.
    fuzz::require(++lines <= size, "every line takes at least one byte");
    compareFile.readLine(line);
    fuzz::require(line.size() <= kMaxCompareLine, "a line has at most 255 characters");
    fuzz::require(line.find('\0') == std::string::npos, "00h is dropped");
    fuzz::require(line.find('\x1A') == std::string::npos, "1Ah ends the file");
    // Tabs are expanded in place, so the line as read is kept for the comparison of sizes.
    std::string expanded = line;
    expandTabs(expanded);
    fuzz::checkExpanded(line, expanded);
    fuzz::checkKey(expanded, significantChars);
  }
  return 0;
}
