// The ARC member chain over any bytes: it ends, each member it lists has a name and a header
// of its own in the file, and damage comes with no more members than the file could hold.
// The same bytes then go through the whole table of media, libarchive's reading included (the
// seeds hold a ZIP, an LZH, a cabinet, a RAR and a 7z archive beside the ARC archives),
// which must end without a crash whatever it makes of them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "media/arc_directory.h"
#include "media/medium_readers.h"
#include "platform/archives/libarchive_lister.h"
#include "platform/fakes/memory_file_system.h"

namespace merv::fuzz {
namespace {

constexpr std::size_t kSmallestHeader = 25;

void checkArc(InputFile& file, std::size_t size) {
  MediumDirectory directory = readArcDirectory(file);
  require(directory.kind == "ARC", "an ARC archive says so");
  require(directory.entries.size() <= size / kSmallestHeader, "each member has a header");
  for (const MediumEntry& entry : directory.entries) {
    require(!entry.shortName.empty() || !entry.longName.empty(), "a member has a name");
    require(entry.folder.empty() && !entry.isFolder, "an ARC archive has no folders");
  }
}

}  // namespace
}  // namespace merv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merv;
  static ArchiveLibrary library;  // loaded once for the whole run of the fuzzer
  MemoryFileSystem files;
  files.setFile("ARCHIVE", std::string(reinterpret_cast<const char*>(data), size));
  auto file = files.openForReading("ARCHIVE");
  fuzz::checkArc(*file, size);
  std::optional<MediumDirectory> medium = readMedium(*file, MediumLibraries{&library});
  if (medium) fuzz::require(!medium->kind.empty(), "a medium says what it is");
  return 0;
}
