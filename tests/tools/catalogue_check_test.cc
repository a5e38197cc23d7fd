// Checking a catalogue: whole records, keys in ascending order, within merv's reach.

#include "tools/catalogue_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/fakes/memory_file_system.h"
#include "tools/catalogue_builder.h"

namespace merv {
namespace {

constexpr RecordLayout kBuiltIn{34, 32};

std::string catalogueOf(std::string_view list) {
  CatalogueBuilder builder(kBuiltIn);
  builder.addList(list, std::nullopt, [](const ListLineNote&) {});
  std::string bytes;
  for (const std::string& record : std::move(builder).sortedRecords()) bytes += record;
  return bytes;
}

class CatalogueCheckTest : public ::testing::Test {
 protected:
  CatalogueCheck check(const std::string& bytes, RecordLayout layout = kBuiltIn) {
    files.setFile("LIB.DAT", bytes);
    return checkCatalogue(*files.openForReading("LIB.DAT"), layout);
  }

  MemoryFileSystem files;
  const std::string built =
      catalogueOf("D.BAS d\nA.BAS a\nC.BAS c\nA.BAS a\nB.BAS b\n");
};

TEST_F(CatalogueCheckTest, PassesABuiltCatalogueWithEqualKeys) {
  CatalogueCheck result = check(built);
  EXPECT_TRUE(result.good());
  EXPECT_EQ(result.wholeRecords, 5u);
  EXPECT_EQ(result.firstOutOfOrder, 0u);
  EXPECT_EQ(result.repeatedKeys, 1u);
}

// Repeated keys are counted over the whole file, also behind the first record out of order.
TEST_F(CatalogueCheckTest, CountsRepeatedKeysToTheLastRecord) {
  CatalogueCheck result = check("B\r\nA\r\nA\r\nC\r\nC\r\nC\r\n", RecordLayout{3, 1});
  EXPECT_EQ(result.firstOutOfOrder, 2u);
  EXPECT_EQ(result.repeatedKeys, 3u);
  EXPECT_FALSE(result.good());
}

TEST_F(CatalogueCheckTest, PassesAnEmptyCatalogue) { EXPECT_TRUE(check("").good()); }

TEST_F(CatalogueCheckTest, FindsTheFirstRecordOfASwappedPair) {
  std::string swapped = built;  // records 3 and 4: B.BAS and C.BAS
  std::swap_ranges(swapped.begin() + 2 * 34, swapped.begin() + 3 * 34, swapped.begin() + 3 * 34);
  CatalogueCheck result = check(swapped);
  EXPECT_FALSE(result.good());
  EXPECT_EQ(result.firstOutOfOrder, 4u);
  EXPECT_EQ(result.outOfOrderKey, built.substr(2 * 34, 32));
  EXPECT_EQ(result.keyInFront, built.substr(3 * 34, 32));
}

TEST_F(CatalogueCheckTest, ComparesOnlyTheKeyFieldAsUnsignedBytes) {
  // Out of order beyond the key field counts for nothing; 0x81 sorts after "z".
  EXPECT_TRUE(check("AAz\r\nAA\x81\r\n", RecordLayout{5, 2}).good());
  EXPECT_TRUE(check("Az\r\nA\x81\r\n", RecordLayout{4, 2}).good());
  EXPECT_EQ(check("A\x81\r\nAz\r\n", RecordLayout{4, 2}).firstOutOfOrder, 2u);
}

TEST_F(CatalogueCheckTest, FindsDisorderAcrossTheBlocksItReads) {
  // 4000 records of 34 bytes span several read blocks; the last one is out of order.
  std::string bytes;
  for (int i = 0; i < 4000; ++i) {
    std::string key = std::to_string(100000 + i);
    bytes += key + std::string(32 - key.size(), ' ') + "\r\n";
  }
  EXPECT_TRUE(check(bytes).good());
  bytes.replace(3999 * 34, 6, "000000");
  EXPECT_EQ(check(bytes).firstOutOfOrder, 4000u);
}

TEST_F(CatalogueCheckTest, RefusesAPartRecordAtTheEnd) {
  CatalogueCheck result = check(built + "ZZ");
  EXPECT_FALSE(result.good());
  EXPECT_EQ(result.surplusBytes, 2u);
  EXPECT_EQ(result.wholeRecords, 5u);
}

// merv counts a part record of at least half a record, and fails with Overflow above 32767;
// records that begin at 8 MiB or beyond it cannot fetch.
TEST_F(CatalogueCheckTest, RefusesMoreRecordsThanMervReaches) {
  EXPECT_TRUE(check(std::string(32767, 'A'), RecordLayout{1, 1}).good());
  EXPECT_TRUE(check(std::string(32768, 'A'), RecordLayout{1, 1}).countOverflows);
  EXPECT_FALSE(check(std::string(34 * 32767 + 16, 'A')).countOverflows);
  EXPECT_TRUE(check(std::string(34 * 32767 + 17, 'A')).countOverflows);
  const int recordLength = 1024;  // 8192 records begin before 8 MiB
  CatalogueCheck within = check(std::string(8192 * recordLength, 'A'), {recordLength, 1});
  EXPECT_FALSE(within.beyondReach || within.countOverflows);
  CatalogueCheck beyond = check(std::string(8193 * recordLength, 'A'), {recordLength, 1});
  EXPECT_TRUE(beyond.beyondReach);
  EXPECT_FALSE(beyond.countOverflows);
}

// A file that a build would replace: a catalogue, or a text list named in its place by a slip.
TEST_F(CatalogueCheckTest, TellsACatalogueFromAList) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string unlike;  // empty: looks like a catalogue
  };
  const Case cases[] = {
      {"a built catalogue", built, ""},
      {"an empty file", "", ""},
      {"records without line ends", std::string(68, 'A'), ""},
      {"a part record", built + "X", "its length is not a whole number of 34-byte records"},
      {"a list of the right length", "A.BAS\n" + std::string(27, 'x') + "\n",
       "line ends stand inside its records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.setFile("OLD.DAT", c.bytes);
    EXPECT_EQ(notLikeACatalogue(*files.openForReading("OLD.DAT"), kBuiltIn), c.unlike);
  }
}

}  // namespace
}  // namespace merv
