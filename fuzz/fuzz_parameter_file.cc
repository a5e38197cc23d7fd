// The parameter-file reader over any bytes: items of at most 255 characters, every read takes
// something while data remain, and the only failures are the two that the items can raise.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/fakes/memory_file_system.h"
#include "run/parameter_file.h"
#include "failure/failure.h"

namespace merv::fuzz {
namespace {

std::unique_ptr<ParameterFile> open(MemoryFileSystem& files, const std::uint8_t* data,
                                    std::size_t size) {
  files.setFile("merv.par", std::string(reinterpret_cast<const char*>(data), size));
  return std::make_unique<ParameterFile>(files.openForReading("merv.par"));
}

// The seven items as start-up reads them.
void readAsStartUp(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem files;
  auto file = open(files, data, size);
  Settings settings;
  try {
    readParameterItems(*file, settings);
  } catch (const Failure& failure) {
    require(failure.number() == kInputPastEnd || failure.number() == kOverflow,
            "only Input past end and Overflow come from the numbers");
    return;
  }
  for (const std::string* text : {&settings.defaultCatalogueName, &settings.defaultReportName,
                                  &settings.openingText, &settings.closingText}) {
    require(text->size() <= kMaxItemLength, "a text item has at most 255 characters");
  }
}

// Text items to the end of the data: each at most 255 characters; there are never more items
// than bytes and one.
void readEveryItem(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem files;
  auto file = open(files, data, size);
  std::size_t items = 0;
  while (file->dataRemain()) {
    require(++items <= size + 1, "every item takes at least one byte");
    require(file->readText().size() <= kMaxItemLength, "an item has at most 255 characters");
  }
}

}  // namespace
}  // namespace merv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  merv::fuzz::readAsStartUp(data, size);
  merv::fuzz::readEveryItem(data, size);
  return 0;
}
