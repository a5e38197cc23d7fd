/*
 * Checks CatalogueSearch on key fields held in memory: findFirst must give the number, counted
 * from 1, of the first record whose prefix equals the key, or 0 when there is none. The search
 * reads through CountingRecords, which counts the reads and fails the test on a record number out
 * of range. Random catalogues are judged by the plain scan in linearFind, numbered ones by
 * arithmetic, since record n holds the number 2n. The answers rest on key fields in ascending
 * order of unsigned bytes, an order that the last test breaks on purpose.
 */
#include "catalogue/catalogue_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "failure/failure.h"

namespace merv {
namespace {

constexpr int kKeyField = 12;

// Key fields in memory that count the records read. A probe outside 1 to recordCount is a
// fault of the search and fails the test.
class CountingRecords final : public KeyedRecords {
 public:
  explicit CountingRecords(std::vector<std::string> keyFields) : keyFields_(std::move(keyFields)) {}

  int recordCount() const override { return static_cast<int>(keyFields_.size()); }
  // The view points into buffer_, so it holds only until the next read. A length beyond the key
  // field is cut to the field by substr.
  std::string_view fetchKeyPrefix(int record, int length) override {
    ++reads_;
    // Tested before the index is formed: for record 0 the subtraction gives -1, which as a
    // std::size_t is the largest index there is.
    if (record < 1 || record > recordCount()) {
      ADD_FAILURE() << "record " << record << " read in a catalogue of " << recordCount();
      raiseFailure(kBadRecordNumber);
    }
    buffer_ = keyFields_[static_cast<std::size_t>(record - 1)];
    return std::string_view(buffer_).substr(0, static_cast<std::size_t>(length));
  }

  const std::vector<std::string>& keyFields() const { return keyFields_; }
  int reads() const { return reads_; }
  void resetReads() { reads_ = 0; }

 private:
  std::vector<std::string> keyFields_;
  std::string buffer_;  // as a catalogue's record buffer, overwritten by every read
  int reads_ = 0;
};

// The first record whose key prefix equals `key`, record by record.
int linearFind(const std::vector<std::string>& keyFields, const std::string& key) {
  for (std::size_t i = 0; i < keyFields.size(); ++i) {
    // A key of 13 bytes meets a prefix of at most 12 and so differs. The empty key equals the
    // empty prefix of the first field and gives 1.
    if (std::string_view(keyFields[i]).substr(0, key.size()) == key) return static_cast<int>(i + 1);
  }
  return 0;
}

// Distinct keys: record n carries "N" and the number 2n, so that 2n + 1 falls between records
// n and n + 1.
std::string numberedKey(int number) {
  std::string digits = std::to_string(number);
  // Leading zeros make the order of the bytes the order of the numbers: 34 gives "N000034" and
  // then five spaces. Numbers must lie in 0 to 999999, because a seventh digit would make the
  // unsigned subtraction wrap round.
  std::string key = "N" + std::string(6 - digits.size(), '0') + digits;
  key.resize(kKeyField, ' ');
  return key;
}
std::string keyOfRecord(int n) { return numberedKey(2 * n); }
std::string keyAfterRecord(int n) { return numberedKey(2 * n + 1); }

std::vector<std::string> distinctCatalogue(int size) {
  std::vector<std::string> keys;
  for (int n = 1; n <= size; ++n) keys.push_back(keyOfRecord(n));
  return keys;
}

// Random key fields over bytes below and above 80h, a third of them repeating the one before,
// in ascending order of unsigned bytes.
std::vector<std::string> randomCatalogue(int size, std::mt19937& random) {
  static constexpr char kBytes[] = {' ', 'A', 'M', '\x90', '\xE0'};
  std::uniform_int_distribution<int> pick(0, sizeof kBytes - 1);
  std::bernoulli_distribution repeat(1.0 / 3);
  std::vector<std::string> keys;
  for (int n = 0; n < size; ++n) {
    if (!keys.empty() && repeat(random)) {
      keys.push_back(keys.back());
      continue;
    }
    std::string key(kKeyField, ' ');
    // Bytes 3 to 8 stay spaces, so prefixes of 8 bytes take at most 5 * 5 * 5 = 125 values and
    // repeat often; bytes 9 to 11 then tell apart fields that agree up to there.
    for (int i : {0, 1, 2, 9, 10, 11}) key[static_cast<std::size_t>(i)] = kBytes[pick(random)];
    keys.push_back(key);
  }
  // std::string compares its bytes as unsigned values, so 90h and E0h sort behind 'M' even where
  // char is signed.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Keys the catalogue holds (every record's prefixes of the lengths in use, the empty key) and
// keys it may not hold: below the first record, between records, above the last, and the
// whole key field with one byte more. Large catalogues are probed at every `stride`-th record.
std::vector<std::string> probeKeys(const std::vector<std::string>& keyFields,
                                   std::size_t stride) {
  std::vector<std::string> keys{"", std::string(8, '\x01'), std::string(kKeyField, '\xFF')};
  for (std::size_t i = 0; i < keyFields.size(); i += stride) {
    const std::string& field = keyFields[i];
    for (std::size_t length : {8, 10, 12}) {
      std::string key = field.substr(0, length);
      keys.push_back(key);
      // The raised byte makes a key just behind the prefix: 'A' becomes 'B', a byte
      // randomCatalogue never writes, so in its catalogues this key must give 0.
      key.back() = static_cast<char>(static_cast<unsigned char>(key.back()) + 1);
      keys.push_back(key);
    }
    keys.push_back(field + " ");
  }
  return keys;
}

void expectSearchAgreesWithScan(CountingRecords& records) {
  constexpr std::size_t kProbedRecords = 64;
  CatalogueSearch search(records);
  // The added 1 keeps the stride above zero for small catalogues, and at most 64 records are
  // probed: 6145 records give a stride of 97 and 64 probed records, 300 give 5 and 60.
  std::size_t stride = records.keyFields().size() / kProbedRecords + 1;
  for (const std::string& key : probeKeys(records.keyFields(), stride)) {
    SCOPED_TRACE("key \"" + key + "\" (" + std::to_string(key.size()) + " bytes)");
    // A mismatch leaves only this function, so the calling test goes on with its next catalogue.
    ASSERT_EQ(search.findFirst(key), linearFind(records.keyFields(), key));
  }
}

TEST(CatalogueSearch, FindsTheFirstRecordOfEveryKeyInOrderedCataloguesOfEverySize) {
  std::mt19937 random(1986);
  for (int size = 0; size <= 300; ++size) {
    SCOPED_TRACE("catalogue of " + std::to_string(size) + " records");
    CountingRecords records(randomCatalogue(size, random));
    expectSearchAgreesWithScan(records);
  }
}

TEST(CatalogueSearch, FindsEveryRecordWhereTheOldHalvingSearchMissedSome) {
  std::mt19937 random(1985);
  for (int size : {33, 34, 66, 513, 6145}) {
    SCOPED_TRACE("catalogue of " + std::to_string(size) + " records");
    CountingRecords distinct(distinctCatalogue(size));
    CatalogueSearch search(distinct);
    // Here every record is looked up, where the sampling in expectSearchAgreesWithScan would try
    // only 64 of 6145.
    for (int n = 1; n <= size; ++n) ASSERT_EQ(search.findFirst(keyOfRecord(n)), n);
    CountingRecords repeated(randomCatalogue(size, random));
    expectSearchAgreesWithScan(repeated);
  }
}

TEST(CatalogueSearch, GivesNothingForKeysBetweenAndBeyondTheRecords) {
  CountingRecords records(distinctCatalogue(513));
  CatalogueSearch search(records);
  for (int n = 0; n <= 514; ++n) {
    std::string between = keyOfRecord(n);
    // Index 6 is the last of the six digits. It is even, so adding one never carries: "N000018"
    // becomes "N000019", which falls between records 9 and 10.
    between[6] = static_cast<char>(between[6] + 1);  // the odd number after record n
    SCOPED_TRACE(between);
    EXPECT_EQ(search.findFirst(between), 0);
  }
  EXPECT_EQ(search.findFirst(keyOfRecord(0)), 0);
  EXPECT_EQ(search.findFirst(keyOfRecord(514)), 0);
}

TEST(CatalogueSearch, ReadsAtMostSixteenRecordsOfTheLargestCatalogue) {
  CountingRecords records(distinctCatalogue(32767));
  CatalogueSearch search(records);
  struct Probe {
    std::string key;
    int found;
  };
  std::vector<Probe> probes{{"", 1}, {keyOfRecord(1) + " ", 0}};
  for (int n = 0; n <= 32767; ++n) {
    if (n > 0) probes.push_back({keyOfRecord(n), n});
    probes.push_back({keyAfterRecord(n), 0});
  }
  // Halving 32767 records takes 15 reads to settle on one of 32768 places, and a sixteenth can
  // confirm that the record there equals the key. The count is reset for each probe, so the bound
  // holds for the worst single search and not for an average.
  int mostReads = 0;
  for (const Probe& probe : probes) {
    records.resetReads();
    ASSERT_EQ(search.findFirst(probe.key), probe.found) << probe.key;
    mostReads = std::max(mostReads, records.reads());
  }
  EXPECT_LE(mostReads, 16);
}

TEST(CatalogueSearch, FindsTheFirstOfEqualKeysInTheLargestCatalogue) {
  std::vector<std::string> keys(32767, "SAME.KEY    ");
  keys.front() = "A           ";
  keys.back() = "Z           ";
  CountingRecords records(keys);
  CatalogueSearch search(records);
  EXPECT_EQ(search.findFirst("SAME.KEY"), 2);
  // Equal keys fill records 2 to 32766, so stepping back one by one from a match in the middle
  // would break this bound. It is checked before the next searches add their reads.
  EXPECT_LE(records.reads(), 16);
  EXPECT_EQ(search.findFirst("Z"), 32767);
  EXPECT_EQ(search.findFirst("ZZ"), 0);
}

TEST(CatalogueSearch, AnEmptyCatalogueHoldsNoKeyAndIsNotRead) {
  CountingRecords records({});
  CatalogueSearch search(records);
  // Even the empty key, which equals a prefix of any record, gives 0 here, because there is no
  // record to name.
  for (std::string key : {"", "COMMAND ", "COMMAND  COM"}) EXPECT_EQ(search.findFirst(key), 0);
  EXPECT_EQ(records.reads(), 0);
}

TEST(CatalogueSearch, TheEmptyKeyGivesTheFirstRecord) {
  CountingRecords records(distinctCatalogue(10));
  EXPECT_EQ(CatalogueSearch(records).findFirst(""), 1);
}

TEST(CatalogueSearch, AKeyLongerThanTheKeyFieldIsNeverFound) {
  CountingRecords records(distinctCatalogue(10));
  CatalogueSearch search(records);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(search.findFirst(keyOfRecord(n) + " "), 0);
}

TEST(CatalogueSearch, ComparesBytesAsUnsignedValues) {
  CountingRecords records({"A\x7F          ", "A\x80          ", "A\xE1          ",
                           "A\xFF          "});
  // As signed bytes 80h, E1h and FFh would be negative and come before 7Fh, and the halving would
  // turn the wrong way in this catalogue.
  CatalogueSearch search(records);
  EXPECT_EQ(search.findFirst("A\x7F"), 1);
  EXPECT_EQ(search.findFirst("A\x80"), 2);
  EXPECT_EQ(search.findFirst("A\xE1"), 3);
  EXPECT_EQ(search.findFirst("A\xFF"), 4);
}

TEST(CatalogueSearch, ACatalogueOutOfOrderGivesSomeRecordOrNothingWithoutFailing) {
  std::vector<std::string> keys;
  for (int n = 40; n >= 1; --n) keys.push_back(keyOfRecord(n));
  CountingRecords records(keys);
  CatalogueSearch search(records);
  for (int n = 0; n <= 41; ++n) {
    int found = search.findFirst(keyOfRecord(n));
    // Record r holds the key of 41 - r here, so a match may well be missed, but a record that is
    // given must hold the key. Testing for 0 first keeps found - 1 a valid index.
    EXPECT_TRUE(found == 0 || keys[static_cast<std::size_t>(found - 1)] == keyOfRecord(n));
  }
}

}  // namespace
}  // namespace merv
