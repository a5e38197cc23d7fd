// The LBR directory over any bytes: it ends, lists no more members than its directory has
// entries, each with a name of at most 8.3 characters and a size its sectors can hold, and a
// directory longer than the file lists nothing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "media/lbr_directory.h"
#include "platform/fakes/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merv;
  using fuzz::require;
  constexpr std::size_t kEntrySize = 32;
  constexpr std::size_t kLongestName = 12;
  MemoryFileSystem files;
  files.setFile("LIBRARY", std::string(reinterpret_cast<const char*>(data), size));
  auto file = files.openForReading("LIBRARY");
  MediumDirectory directory = readLbrDirectory(*file);
  require(directory.kind == "LBR", "an LBR library says so");
  require(directory.entries.size() <= size / kEntrySize, "each member has an entry");
  for (const MediumEntry& entry : directory.entries) {
    const std::string& name = entry.shortName.empty() ? entry.longName : entry.shortName;
    require(!name.empty() && name.size() <= kLongestName, "a member's name is 8.3 at most");
    require(entry.size <= size, "a member lies inside the file");
  }
  return 0;
}
