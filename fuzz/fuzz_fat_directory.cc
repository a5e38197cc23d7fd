// The FAT reader over any bytes, and the listing made of what it reads: it ends, never reads
// a folder twice, and the listing's lines are lines a compare file holds (CR LF ends, at most
// 255 characters, no control byte that would end a line early).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "media/dir_listing.h"
#include "media/fat_volume.h"
#include "platform/fakes/memory_file_system.h"

namespace merv::fuzz {
namespace {

void checkListing(const std::string& listing) {
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find("\r\n", start);
    require(end != std::string::npos, "every line ends with CR LF");
    require(end - start <= 255, "a line holds at most 255 characters");
    for (std::size_t i = start; i < end; ++i) {
      const auto c = static_cast<unsigned char>(listing[i]);
      require(c >= 32, "no control byte stands inside a line");
    }
    start = end + 2;
  }
}

}  // namespace
}  // namespace merv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merv;
  MemoryFileSystem files;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!looksLikeFatVolume(bytes)) return 0;
  files.setFile("DISK.IMG", bytes);
  std::unique_ptr<InputFile> image = files.openForReading("DISK.IMG");
  // The FAT reader alone: the other media have targets of their own.
  std::optional<MediumDirectory> medium = readFatVolume(*image);
  if (!medium) return 0;
  fuzz::require(medium->entries.size() <= size / 32,
                "every entry comes from 32 bytes of the image");
  fuzz::checkListing(dirListing(*medium, "DISK.IMG"));
  return 0;
}
