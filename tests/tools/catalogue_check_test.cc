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

std::string catalogueOf(const BuiltCatalogue& built) {
  std::string bytes;
  for (const std::string& record : built.records) bytes += record;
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
      catalogueOf(buildCatalogue("D.BAS d\nA.BAS a\nC.BAS c\nA.BAS a\nB.BAS b\n", kBuiltIn,
                                 [](const ListLineNote&) {}));
};

TEST_F(CatalogueCheckTest, PassesABuiltCatalogueWithEqualKeys) {
  CatalogueCheck result = check(built);
  EXPECT_TRUE(result.good());
  EXPECT_EQ(result.wholeRecords, 5u);
  EXPECT_EQ(result.firstOutOfOrder, 0u);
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

TEST_F(CatalogueCheckTest, RefusesMoreRecordsThanMervReaches) {
  // 32767 records at most, and each must begin before byte 8 MiB.
  EXPECT_TRUE(check(std::string(32767, 'A'), RecordLayout{1, 1}).good());
  EXPECT_TRUE(check(std::string(32768, 'A'), RecordLayout{1, 1}).tooLarge);
  const int recordLength = 1024;  // 8192 records begin before 8 MiB
  EXPECT_FALSE(
      check(std::string(8192 * recordLength, 'A'), RecordLayout{recordLength, 1}).tooLarge);
  EXPECT_TRUE(check(std::string(8193 * recordLength, 'A'), RecordLayout{recordLength, 1}).tooLarge);
}

}  // namespace
}  // namespace merv
