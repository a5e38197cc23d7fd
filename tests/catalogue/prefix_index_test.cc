// The prefix index must give what the halving search gives, for every key on every catalogue:
// random catalogues in order, in order on a part of their key only, and shuffled; with
// repeated records, part records and 00h bytes; keys of every length from 0 to beyond the
// key field.
#include "catalogue/prefix_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "catalogue/index_build.h"
#include "failure/failure.h"
#include "platform/fakes/memory_file_system.h"
#include "support/null_channel.h"

namespace merv {
namespace {

constexpr char kName[] = "LIB.DAT";

// The catalogue through its record count and fetches alone: searching it is the halving
// search, the reference the index must agree with.
class FetchesOnly final : public KeyedRecords {
 public:
  explicit FetchesOnly(Catalogue& catalogue) : catalogue_(catalogue) {}
  int recordCount() const override { return catalogue_.recordCount(); }
  std::string_view fetchKeyPrefix(int record, int length) override {
    ++reads_;
    return catalogue_.fetchKeyPrefix(record, length);
  }
  int reads() const { return reads_; }

 private:
  Catalogue& catalogue_;
  int reads_ = 0;
};

enum class Order { Whole, FirstBytes, Shuffled };

struct Layout {
  int recordLength;
  int keyField;
  int records;
  Order order;
};

// Bytes from a few values, 00h and both halves of the code page among them, so that prefixes
// repeat and keys fall between them.
char randomByte(std::mt19937& random) {
  static constexpr char kBytes[] = {'\0', ' ', 'A', 'B', '\x7F', '\x80', '\xFF'};
  return kBytes[std::uniform_int_distribution<std::size_t>(0, sizeof kBytes - 1)(random)];
}

// The bytes behind the whole records: none, random ones, or FFh bytes, which stand in order
// behind most records as long as the 00h bytes that fill the part record up come late.
enum class PartRecord { None, Random, HighBytes };

// Whole records, a quarter of them repeating the one before, in the order asked for, and a
// part record of random length behind them.
std::string randomCatalogue(const Layout& layout, PartRecord partRecord, std::mt19937& random) {
  const auto length = static_cast<std::size_t>(layout.recordLength);
  std::bernoulli_distribution repeat(0.25);
  std::vector<std::string> records;
  for (int n = 0; n < layout.records; ++n) {
    if (!records.empty() && repeat(random)) {
      records.push_back(records.back());
      continue;
    }
    std::string record(length, ' ');
    for (char& byte : record) byte = randomByte(random);
    records.push_back(record);
  }
  switch (layout.order) {
    case Order::Whole:
      std::sort(records.begin(), records.end());
      break;
    case Order::FirstBytes:
      std::stable_sort(records.begin(), records.end(),
                       [](const std::string& a, const std::string& b) {
                         return a.compare(0, 8, b, 0, 8) < 0;
                       });
      break;
    case Order::Shuffled:
      std::shuffle(records.begin(), records.end(), random);
      break;
  }
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  if (partRecord == PartRecord::None) return bytes;
  std::string part(std::uniform_int_distribution<std::size_t>(1, length - 1)(random), '\xFF');
  if (partRecord == PartRecord::Random) {
    for (char& byte : part) byte = randomByte(random);
  }
  return bytes + part;
}

// The catalogue of `bytes` in the layout, counted.
std::unique_ptr<Catalogue> countedCatalogue(MemoryFileSystem& files, const std::string& bytes,
                                            const Layout& layout) {
  files.setFile(kName, bytes);
  auto catalogue = Catalogue::open(files, kName, layout.recordLength);
  catalogue->layKeyField(layout.keyField);
  testing::NullChannel screen;
  catalogue->countRecords();
  return catalogue;
}

// The records' prefixes as the catalogue fetches them stand in order.
bool prefixesInOrder(Catalogue& catalogue, int length) {
  std::string previous;
  for (int record = 1; record <= catalogue.recordCount(); ++record) {
    std::string prefix(catalogue.fetchKeyPrefix(record, length));
    if (prefix < previous) return false;
    previous = std::move(prefix);
  }
  return true;
}

// Keys of `length` bytes: the prefixes of about 200 records as they are and with the last
// byte one up or down, and random ones.
std::vector<std::string> keysOf(const std::string& bytes, int recordLength, int length,
                                std::mt19937& random) {
  const auto size = static_cast<std::size_t>(length);
  const auto record = static_cast<std::size_t>(recordLength);
  std::vector<std::string> keys;
  const std::size_t stride = std::max(record * 7 + 1, bytes.size() / 200);
  for (std::size_t start = 0; start < bytes.size(); start += stride) {
    std::string key = bytes.substr(start - start % record, size);
    key.resize(size, '\0');
    keys.push_back(key);
    if (size == 0) continue;
    for (int change : {-1, 1}) {
      std::string near = key;
      near.back() = static_cast<char>(static_cast<unsigned char>(near.back()) + change);
      keys.push_back(near);
    }
  }
  for (int n = 0; n < 20; ++n) {
    std::string key(size, ' ');
    for (char& byte : key) byte = randomByte(random);
    keys.push_back(key);
  }
  return keys;
}

// Every key length from 0 to beyond the key field; for the largest catalogue the lengths of
// a file name's keys and those around the key field's end.
std::vector<int> lengthsFor(const Layout& layout) {
  if (layout.records > 10000) {
    const int k = layout.keyField;
    return {0, 1, 8, 9, 10, 12, 16, 17, k - 1, k, k + 1};
  }
  std::vector<int> lengths;
  for (int length = 0; length <= layout.keyField + 2; ++length) lengths.push_back(length);
  return lengths;
}

TEST(PrefixIndex, GivesWhatTheHalvingSearchGivesOnRandomCatalogues) {
  std::mt19937 random(1987);
  const Layout layouts[] = {
      {34, 32, 0, Order::Whole},       {34, 32, 1, Order::Whole},
      {34, 32, 2, Order::Shuffled},    {34, 32, 33, Order::Whole},
      {34, 32, 513, Order::Whole},     {34, 32, 513, Order::FirstBytes},
      {34, 32, 513, Order::Shuffled},  {13, 12, 300, Order::Whole},
      {13, 12, 300, Order::FirstBytes}, {10, 10, 200, Order::Whole},
      {20, 5, 200, Order::Whole},      {20, 0, 50, Order::Whole},
      {40, 40, 1000, Order::Whole},    {40, 40, 1000, Order::Shuffled},
      {34, 32, 6145, Order::Whole},    {34, 32, 32766, Order::Whole},
  };
  for (const Layout& layout : layouts) {
    for (PartRecord part : {PartRecord::None, PartRecord::Random, PartRecord::HighBytes}) {
      SCOPED_TRACE("records of " + std::to_string(layout.recordLength) + ", key field " +
                   std::to_string(layout.keyField) + ", " + std::to_string(layout.records) +
                   " records, order " + std::to_string(static_cast<int>(layout.order)) +
                   ", part record " + std::to_string(static_cast<int>(part)));
      MemoryFileSystem files;
      const std::string bytes = randomCatalogue(layout, part, random);
      auto catalogue = countedCatalogue(files, bytes, layout);
      FetchesOnly fetchesOnly(*catalogue);
      CatalogueSearch indexed(*catalogue);
      CatalogueSearch halving(fetchesOnly);
      for (int length : lengthsFor(layout)) {
        for (const std::string& key : keysOf(bytes, layout.recordLength, length, random)) {
          ASSERT_EQ(indexed.findFirst(key), halving.findFirst(key))
              << "key of " << length << " bytes: " << ::testing::PrintToString(key);
        }
        EXPECT_EQ(catalogue->prefixIndex(length) != nullptr,
                  prefixesInOrder(*catalogue, length));
      }
      if (layout.order == Order::Whole && part == PartRecord::None) {
        EXPECT_NE(catalogue->prefixIndex(layout.keyField), nullptr);
      }
    }
  }
}

// The catalogue counted with the index of `length` built beside the count, a part at a time
// in the wake after each part the count holds (here on the count's own thread), then to its
// end: how the build ended, and its index.
struct BuiltBeside {
  IndexBuild::Progress progress;
  std::unique_ptr<PrefixIndex> index;
};
BuiltBeside countBuildingIndex(Catalogue& catalogue, int length) {
  std::optional<IndexBuild::Progress> progress;
  IndexBuild* building = nullptr;
  IndexBuild build(length, [&] {
    if (building != nullptr && building->due()) progress = building->advance();
  });
  building = &build;
  catalogue.countRecords(&build);
  while (!progress || *progress == IndexBuild::Progress::Going) progress = build.advance();
  return {*progress, build.takeIndex()};
}

// An index built beside the count, each part as the count holds it, gives what the halving
// search gives; a count that cannot hold every record gives none up.
TEST(PrefixIndex, AnIndexBuiltBesideTheCountGivesWhatTheHalvingSearchGives) {
  std::mt19937 random(2027);
  const Layout layouts[] = {
      {34, 32, 0, Order::Whole},          {34, 32, 1, Order::Whole},
      {34, 32, 32766, Order::Whole},      {34, 32, 32766, Order::FirstBytes},
      {256, 32, 4000, Order::Whole},      {13, 12, 300, Order::Shuffled},
  };
  for (const Layout& layout : layouts) {
    for (int length : {8, 12}) {
      for (bool failingRead : {false, true}) {
        SCOPED_TRACE(::testing::Message() << layout.records << " records of "
                                          << layout.recordLength << ", order "
                                          << static_cast<int>(layout.order) << ", keys of "
                                          << length << (failingRead ? ", a read fails" : ""));
        MemoryFileSystem files;
        const std::string bytes = randomCatalogue(layout, PartRecord::Random, random);
        files.setFile(kName, bytes);
        if (failingRead) files.failReads(kName, kDiskMediaError, bytes.size() - bytes.size() / 3);
        auto catalogue = Catalogue::open(files, kName, layout.recordLength);
        catalogue->layKeyField(layout.keyField);
        BuiltBeside built = countBuildingIndex(*catalogue, length);
        const bool holdsAll = catalogue->heldInMemory();
        EXPECT_EQ(built.progress == IndexBuild::Progress::Built, holdsAll);
        if (built.progress == IndexBuild::Progress::Built) {
          catalogue->adoptIndex(std::move(built.index));
        }
        EXPECT_EQ(catalogue->builtPrefixIndex(length) != nullptr,
                  holdsAll && prefixesInOrder(*catalogue, length));
        FetchesOnly fetchesOnly(*catalogue);
        CatalogueSearch indexed(*catalogue);
        indexed.expectManyKeys();
        indexed.leaveIndexBuilds(true);
        CatalogueSearch halving(fetchesOnly);
        // Where a read failed, a search that reaches the record meets the failure: both do.
        const auto found = [](auto& search, const std::string& key) {
          try {
            return search.findFirst(key);
          } catch (const Failure&) {
            return -1;
          }
        };
        for (const std::string& key : keysOf(bytes, layout.recordLength, length, random)) {
          ASSERT_EQ(found(indexed, key), found(halving, key)) << ::testing::PrintToString(key);
        }
      }
    }
  }
}

// The one pair of records out of order stands across the count's parts: the index built
// part by part sees it, as the whole build does.
TEST(PrefixIndex, AnIndexBuiltBesideTheCountSeesRecordsOutOfOrderAcrossItsParts) {
  constexpr int kRecordsInAPart = 256 * 1024 / 34;
  std::vector<std::string> records;
  for (int n = 0; n < kRecordsInAPart + 100; ++n) {
    std::string record = "N" + std::to_string(1000000 + n);
    record.resize(34, ' ');
    records.push_back(record);
  }
  std::swap(records[kRecordsInAPart - 1], records[kRecordsInAPart]);
  std::string bytes;
  for (const std::string& record : records) bytes += record;
  MemoryFileSystem files;
  files.setFile(kName, bytes);
  auto catalogue = Catalogue::open(files, kName, 34);
  catalogue->layKeyField(32);
  const BuiltBeside built = countBuildingIndex(*catalogue, 12);
  ASSERT_FALSE(prefixesInOrder(*catalogue, 12));
  ASSERT_EQ(built.progress, IndexBuild::Progress::Built);
  ASSERT_NE(built.index, nullptr);
  EXPECT_FALSE(built.index->ordered());
}

// Lookups begun side by side and finished later give what each key gives alone; without an
// index for their length none is begun, nor before the search has looked up enough keys for
// an index to pay (one for every record is more than enough).
TEST(PrefixIndex, LookupsBegunSideBySideGiveWhatEachKeyGivesAlone) {
  std::mt19937 random(930);
  for (const Layout& layout : {Layout{34, 32, 6145, Order::Whole},
                               Layout{13, 12, 300, Order::FirstBytes},
                               Layout{34, 32, 513, Order::Shuffled}}) {
    MemoryFileSystem files;
    const std::string bytes = randomCatalogue(layout, PartRecord::Random, random);
    auto catalogue = countedCatalogue(files, bytes, layout);
    CatalogueSearch search(*catalogue);
    {
      const std::vector<std::string> keys = keysOf(bytes, layout.recordLength, 12, random);
      std::vector<const char*> starts;
      for (const std::string& key : keys) starts.push_back(key.data());
      std::vector<CatalogueSearch<Catalogue>::Lookup> lookups(keys.size());
      EXPECT_FALSE(search.beginEach(starts, 12, lookups)) << "the first keys are halved";
    }
    for (int record = 0; record <= layout.records; ++record) search.findFirst("");
    for (int length : {0, 8, 12, layout.keyField, layout.keyField + 1}) {
      SCOPED_TRACE(::testing::Message() << layout.records << " records, keys of " << length);
      const std::vector<std::string> keys = keysOf(bytes, layout.recordLength, length, random);
      std::vector<const char*> starts;
      for (const std::string& key : keys) starts.push_back(key.data());
      std::vector<CatalogueSearch<Catalogue>::Lookup> lookups(keys.size());
      const bool begun = search.beginEach(starts, static_cast<std::size_t>(length), lookups);
      ASSERT_EQ(begun, catalogue->prefixIndex(length) != nullptr);
      for (std::size_t i = 0; begun && i < keys.size(); ++i) {
        EXPECT_EQ(search.finish(lookups[i], keys[i]), search.findFirst(keys[i]))
            << ::testing::PrintToString(keys[i]);
      }
    }
  }
}

// The index is worth having only where the catalogue is in order; elsewhere the search must
// stay the halving search, whatever it gives.
TEST(PrefixIndex, IsKeptOnlyForPrefixesInOrder) {
  MemoryFileSystem files;
  files.setFile(kName, "AAAAAAAAAZ" "AAAAAAAAAB" "AAAAAAAABA" "AAAAAAAABA" "AAAAAAAAC");
  auto catalogue = Catalogue::open(files, kName, 10);
  catalogue->layKeyField(10);
  testing::NullChannel screen;
  ASSERT_EQ(catalogue->countRecords(), 5);
  for (int length : {0, 8, 9}) {
    EXPECT_NE(catalogue->prefixIndex(length), nullptr) << "prefixes of " << length;
  }
  for (int length : {10, 11, 17}) {  // beyond the key field: the whole field, out of order
    EXPECT_EQ(catalogue->prefixIndex(length), nullptr) << "prefixes of " << length;
  }
  const PrefixIndex* nine = catalogue->prefixIndex(9);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->firstRecord("AAAAAAAAA", *catalogue), 1);
  EXPECT_EQ(nine->firstRecord("AAAAAAAAB", *catalogue), 3);
  EXPECT_EQ(nine->firstRecord("AAAAAAAAC", *catalogue), 5);  // the part record that counts
  EXPECT_EQ(nine->firstRecord("AAAAAAAAD", *catalogue), 0);
}

// A fetch the search makes may fail: a read error that stopped the image, or a record that
// begins at 8 MiB or beyond. Then there is no index and the search meets the failure.
TEST(PrefixIndex, IsNotBuiltWhereAFetchOfTheSearchCouldFail) {
  struct Case {
    const char* what;
    int recordLength;
    std::size_t fileLength;
    std::uint64_t failingFrom;
  };
  const Case cases[] = {
      {"read error in the last record", 34, 34 * 100, 34 * 99},
      {"records beyond 8 MiB", 1000, 1000 * 9000, kCatalogueByteLimit * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.setFile(kName, std::string(c.fileLength, 'K'));
    files.failReads(kName, kDiskMediaError, c.failingFrom);
    auto catalogue = Catalogue::open(files, kName, c.recordLength);
    catalogue->layKeyField(32);
    testing::NullChannel screen;
    catalogue->countRecords();
    EXPECT_EQ(catalogue->prefixIndex(12), nullptr);
    EXPECT_THROW(CatalogueSearch(*catalogue).findFirst("LLLLLLLLLLLL"), Failure);
  }
}

// Each lookup fetches one record for each slot whose check bits match: far fewer than the
// sixteen reads the halving search may take.
TEST(PrefixIndex, ALookupReadsFewRecordsOfTheLargestCatalogue) {
  MemoryFileSystem files;
  std::string bytes;
  for (int n = 1; n <= 32767; ++n) {
    std::string keyField = "N" + std::to_string(1000000 + 2 * n).substr(1);
    keyField.resize(34, ' ');
    bytes += keyField;
  }
  files.setFile(kName, bytes);
  auto catalogue = Catalogue::open(files, kName, 34);
  catalogue->layKeyField(32);
  testing::NullChannel screen;
  catalogue->countRecords();
  FetchesOnly counted(*catalogue);
  PrefixIndex index(counted, 12);
  int mostReads = 0;
  for (int n = 0; n <= 65536; ++n) {
    std::string key = "N" + std::to_string(1000000 + n).substr(1);
    key.resize(12, ' ');
    int before = counted.reads();
    ASSERT_EQ(index.firstRecord(key, counted), n % 2 == 0 && n >= 2 && n <= 65534 ? n / 2 : 0);
    mostReads = std::max(mostReads, counted.reads() - before);
  }
  EXPECT_LE(mostReads, 2);
}

// A search beside others leaves a missing index to be built apart: it halves and gives the
// same records meanwhile, and the index is built once, by the first build of what is wanted.
// A count drops what was wanted with the indexes.
TEST(PrefixIndex, ASearchThatLeavesTheBuildHalvesUntilTheWantedIndexIsBuilt) {
  MemoryFileSystem files;
  files.setFile(kName, "AAAAAAAAAZ" "AAAAAAAAAB" "AAAAAAAABA" "AAAAAAAABA" "AAAAAAAAC");
  auto catalogue = Catalogue::open(files, kName, 10);
  catalogue->layKeyField(10);
  ASSERT_EQ(catalogue->countRecords(), 5);
  CatalogueSearch<Catalogue> search(*catalogue);
  search.expectManyKeys();
  search.leaveIndexBuilds(true);
  FetchesOnly halved(*catalogue);
  CatalogueSearch<FetchesOnly> reference(halved);
  const auto findsEachKey = [&] {
    EXPECT_EQ(search.findFirst("AAAAAAAAB"), 3);
    EXPECT_EQ(search.findFirst("AAAAAAAAC"), 5);
    EXPECT_EQ(search.findFirst("AAAAAAAAD"), 0);
    // The whole field is out of order: whatever the halving gives.
    EXPECT_EQ(search.findFirst("AAAAAAAAAB"), reference.findFirst("AAAAAAAAAB"));
  };
  EXPECT_FALSE(catalogue->buildWantedIndex());
  findsEachKey();
  EXPECT_EQ(catalogue->builtPrefixIndex(9), nullptr);
  EXPECT_TRUE(catalogue->buildWantedIndex());
  EXPECT_NE(catalogue->builtPrefixIndex(9), nullptr);
  EXPECT_TRUE(catalogue->buildWantedIndex());  // the whole field's, which holds nothing
  EXPECT_FALSE(catalogue->buildWantedIndex());
  findsEachKey();
  EXPECT_FALSE(catalogue->buildWantedIndex());  // an index out of order is not wanted again

  EXPECT_EQ(catalogue->builtPrefixIndex(9), catalogue->prefixIndex(9));
  catalogue->countRecords();
  EXPECT_FALSE(catalogue->buildWantedIndex());
  EXPECT_EQ(catalogue->builtPrefixIndex(9), nullptr);
  EXPECT_TRUE(catalogue->buildWantedIndex());
}

}  // namespace
}  // namespace merv
