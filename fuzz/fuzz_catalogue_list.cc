// merv-catalogue's reading of a list over any bytes: every record is whole and begins with a
// file name in merv's key layout, the records stand in key order, each entry gives one record,
// and the record lengths a catalogue would fit are other ones that make whole records.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/record_length_fit.h"
#include "fuzz_check.h"
#include "platform/fakes/memory_file_system.h"
#include "tools/catalogue_builder.h"

namespace merv::fuzz {
namespace {

constexpr RecordLayout kLayout{34, 32};
constexpr std::size_t kNameEnd = 8;

void checkRecords(const std::vector<std::string>& records, const ListTally& tally) {
  require(records.size() == tally.records, "each entry gives one record");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& record = records[i];
    require(record.size() == static_cast<std::size_t>(kLayout.recordLength), "a record is whole");
    require(record[0] != ' ' && record[kNameEnd] == ' ', "a record begins with a file name");
    require(i == 0 || !keyFieldBefore(record, records[i - 1], kLayout),
            "the records stand in key order");
  }
}

}  // namespace
}  // namespace merv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merv;
  using fuzz::kLayout;
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  CatalogueBuilder builder(kLayout);
  const ListTally tally = builder.addList(list, std::nullopt, [](const ListLineNote&) {});
  std::vector<std::string> records = std::move(builder).sortedRecords();
  fuzz::checkRecords(records, tally);

  MemoryFileSystem files;
  std::string catalogue;
  for (const std::string& record : records) catalogue += record;
  files.setFile("LIST", std::string(list));
  files.setFile("CAT", catalogue);
  for (const char* name : {"LIST", "CAT"}) {
    const std::uint64_t length = files.contents(name)->size();
    for (std::uint64_t fit :
         fittingRecordLengths(*files.openForReading(name), kLayout.recordLength)) {
      fuzz::require(fit != static_cast<std::uint64_t>(kLayout.recordLength) && fit >= 12 &&
                        length % fit == 0 && length / fit >= 2,
                    "a fitting record length is another one that makes two whole records or more");
    }
  }
  return 0;
}
