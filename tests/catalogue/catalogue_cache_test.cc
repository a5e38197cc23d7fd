// The catalogue serves its fetches from the cache of the file read at each record count: what
// a fetch gives, and the failure it raises, must be what reading the file would give.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/index_build.h"
#include "catalogue/shared_reads.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/files/posix_file_system.h"
#include "failure/failure.h"
#include "support/null_channel.h"
#include "support/failure_of.h"

namespace merv {
namespace {

using testing::failureOf;

constexpr char kName[] = "LIB.DAT";

// Every byte tells where it stands: "A" to "Z", then "a" to "z", over and over.
std::string patternedFile(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    std::size_t letter = i % 52;
    bytes[i] = static_cast<char>(letter < 26 ? 'A' + letter : 'a' + letter - 26);
  }
  return bytes;
}

class CatalogueCacheTest : public ::testing::Test {
 protected:
  std::unique_ptr<Catalogue> open(int recordLength, double keyField) {
    auto catalogue = Catalogue::open(files, kName, recordLength);
    catalogue->layKeyField(keyField);
    return catalogue;
  }
  // Record `record` as a catalogue that has never counted reads it: from the file.
  std::string readFromFile(int recordLength, int record) {
    return std::string(open(recordLength, recordLength)->fetchKeyPrefix(record, recordLength));
  }

  MemoryFileSystem files;
  testing::NullChannel screen;
};

TEST_F(CatalogueCacheTest, FetchesAfterACountGiveWhatTheFileHolds) {
  struct Case {
    const char* what;
    std::size_t fileLength;
    int recordLength;
    std::vector<int> records;
  };
  const std::vector<Case> cases{
      {"empty file", 0, 34, {1, 2}},
      {"part record too short to count", 16, 34, {1, 2}},
      {"part record that counts", 51, 34, {1, 2, 3}},
      {"file ending at a record", 68, 34, {1, 2, 3}},
      {"file beyond 8 MiB, records of 512", kCatalogueByteLimit + 700, 512, {1, 16383, 16384}},
      {"file beyond 8 MiB, records of 257", kCatalogueByteLimit + 300, 257, {32640, 32641}},
      {"file ending inside the last record below 8 MiB", kCatalogueByteLimit + 100, 257,
       {32641}},
      {"records shorter than a file name's key", 95, 10, {1, 9, 10, 11}},
      {"the largest catalogue", 34 * 32767 + 16, 34, {32766, 32767, 32768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.setFile(kName, patternedFile(c.fileLength));
    auto catalogue = open(c.recordLength, c.recordLength);
    catalogue->countRecords();
    for (int record : c.records) {
      const std::string whole = readFromFile(c.recordLength, record);
      for (int length : {0, 8, 12, 16, 17, c.recordLength}) {
        SCOPED_TRACE("record " + std::to_string(record) + ", prefix " + std::to_string(length));
        EXPECT_EQ(catalogue->fetchKeyPrefix(record, length),
                  whole.substr(0, static_cast<std::size_t>(length)));
      }
    }
  }
}

TEST_F(CatalogueCacheTest, TheFileIsReadAfreshAtEveryCount) {
  struct Case {
    const char* what;
    std::size_t secondLength;
    int records;
  };
  const std::vector<Case> cases{
      {"truncated to two records", 68, 2},
      {"truncated to a part record", 20, 1},
      {"truncated to nothing", 0, 0},
      {"extended by a record and a half", 34 * 4 + 17, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string first(34 * 3, 'x');
    files.setFile(kName, first);
    auto catalogue = open(34, 32);
    ASSERT_EQ(catalogue->countRecords(), 3);
    EXPECT_EQ(catalogue->fetchKeyPrefix(3, 32), std::string(32, 'x'));

    files.setFile(kName, patternedFile(c.secondLength));
    EXPECT_EQ(catalogue->countRecords(), c.records);
    EXPECT_EQ(catalogue->fileLength(), c.secondLength);
    for (int record = 1; record <= 6; ++record) {
      SCOPED_TRACE("record " + std::to_string(record));
      EXPECT_EQ(catalogue->fetchKeyPrefix(record, 32), readFromFile(34, record).substr(0, 32));
    }
  }
}

TEST_F(CatalogueCacheTest, FetchesAfterACountReadNothingMoreFromTheFile) {
  files.setFile(kName, patternedFile(34 * 1000));
  auto catalogue = open(34, 32);
  catalogue->countRecords();
  std::size_t afterCount = files.readCalls(kName);
  for (int record = 1; record <= 1001; ++record) catalogue->fetchKeyPrefix(record, 12);
  EXPECT_EQ(files.readCalls(kName), afterCount);
}

// The cache stops at the chunk whose read fails; the count itself does not fail, and the
// first fetch that reads a failing byte raises the error for the fetch step.
TEST_F(CatalogueCacheTest, AReadErrorIsRaisedByTheFirstFetchThatReadsTheFailingBytes) {
  struct Case {
    const char* what;
    int recordLength;
    std::size_t fileLength;
    std::uint64_t failingFrom;
  };
  const std::vector<Case> cases{
      {"from the first byte", 34, 34 * 10, 0},
      {"inside the fifth record", 34, 34 * 10, 34 * 4 + 3},
      {"at the start of the sixth record", 34, 34 * 10, 34 * 5},
      {"in the second megabyte of a large file", 100, 100 * 30000, 100 * 20000 + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.setFile(kName, patternedFile(c.fileLength));
    files.failReads(kName, kDiskMediaError, c.failingFrom);
    auto catalogue = open(c.recordLength, 32);
    EXPECT_NO_THROW(catalogue->countRecords());
    const auto size = static_cast<std::size_t>(c.recordLength);
    const auto lastGood = static_cast<int>(c.failingFrom / size);  // records wholly before it
    const std::string file = patternedFile(c.fileLength);
    for (int record : {lastGood - 1, lastGood}) {
      if (record < 1) continue;
      SCOPED_TRACE("record " + std::to_string(record));
      EXPECT_EQ(catalogue->fetchKeyPrefix(record, 32),
                file.substr(static_cast<std::size_t>(record - 1) * size, 32));
    }
    for (int record : {lastGood + 1, lastGood + 2}) {
      SCOPED_TRACE("record " + std::to_string(record));
      Failure failure = failureOf([&] { catalogue->fetchKeyPrefix(record, 32); });
      EXPECT_EQ(failure.number(), kDiskMediaError);
      EXPECT_EQ(failure.step(), step::kFetchRecord);
    }
  }
}

// Parts of the reading run by the test: last first on this thread, or on three threads at once.
class PartsReadByTheTest final : public SharedReads {
 public:
  explicit PartsReadByTheTest(bool threads) : threads_(threads) {}
  void runEach(std::size_t count, const std::function<void(std::size_t)>& read) override {
    ++runs_;
    if (!threads_) {
      for (std::size_t part = count; part-- > 0;) read(part);
      return;
    }
    std::atomic<std::size_t> next{0};
    const auto takeParts = [&] {
      for (std::size_t part; (part = next.fetch_add(1)) < count;) read(part);
    };
    std::vector<std::thread> beside;
    for (int i = 0; i < 2; ++i) beside.emplace_back(takeParts);
    takeParts();
    for (std::thread& thread : beside) thread.join();
  }
  int runs() const { return runs_; }

 private:
  bool threads_;
  int runs_ = 0;
};

// A large file's parts read at once, in any order, leave the cache the reading in turn leaves:
// every fetch gives the same record, or meets the same read error; the index built beside the
// count is built where the cache holds every record. A small file is read in turn.
TEST_F(CatalogueCacheTest, PartsReadAtOnceLeaveTheCacheOfTheReadingInTurn) {
  struct Case {
    const char* what;
    int recordLength;
    std::size_t fileLength;
    std::optional<std::uint64_t> failingFrom;
    bool shared;
  };
  const std::vector<Case> cases{
      {"records of 256 over 2 MiB", 256, 256 * 8300 + 100, std::nullopt, true},
      {"a read error in the middle", 256, 256 * 8300, 256 * 4000 + 7, true},
      {"a read error in the last part", 100, 100 * 30000, 100 * 29990, true},
      {"a file of short records", 34, 34 * 32000, std::nullopt, false},
  };
  for (const Case& c : cases) {
    for (bool threads : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (threads ? ", on threads" : ""));
      const std::string file = patternedFile(c.fileLength);
      files.setFile(kName, file);
      if (c.failingFrom) files.failReads(kName, kDiskMediaError, *c.failingFrom);
      auto inTurn = open(c.recordLength, 32);
      auto atOnce = open(c.recordLength, 32);
      PartsReadByTheTest reads(threads);
      int heard = 0;
      IndexBuild* building = nullptr;
      IndexBuild build(12, [&] {
        if (building != nullptr && building->due()) {
          ++heard;
          building->advance();
        }
      });
      building = &build;
      EXPECT_EQ(atOnce->countRecords(&build, &reads), inTurn->countRecords());
      EXPECT_EQ(reads.runs(), c.shared ? 1 : 0);
      EXPECT_EQ(atOnce->heldInMemory(), inTurn->heldInMemory());
      IndexBuild::Progress progress;
      while ((progress = build.advance()) == IndexBuild::Progress::Going) {
      }
      EXPECT_EQ(progress == IndexBuild::Progress::Built, !c.failingFrom);
      EXPECT_GT(heard, 1);
      const auto fetched = [](Catalogue& catalogue, int record) {
        try {
          return std::string(catalogue.fetchKeyPrefix(record, 32));
        } catch (const Failure& failure) {
          return "failure " + std::to_string(failure.number());
        }
      };
      for (int record = 1; record <= inTurn->recordCount() + 1; record += 7) {
        ASSERT_EQ(fetched(*atOnce, record), fetched(*inTurn, record)) << "record " << record;
      }
    }
  }
}

// A real file cut short by another program after the count: the fetches still give records
// (of the file as it was counted), and the next count sees the file as it is now.
TEST(CatalogueCacheOnDisk, AFileCutByAnotherProgramDuringTheRunIsReadSafely) {
  std::string pattern = (std::filesystem::temp_directory_path() / "merv-cache-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::filesystem::path directory = pattern;
  std::filesystem::path path = directory / "LIB.DAT";
  std::ofstream(path, std::ios::binary) << patternedFile(34 * 3000);

  PosixFileSystem files;
  testing::NullChannel screen;
  auto catalogue = Catalogue::open(files, path.string(), 34);
  catalogue->layKeyField(32);
  ASSERT_EQ(catalogue->countRecords(), 3000);
  std::filesystem::resize_file(path, 34 * 10);
  EXPECT_EQ(catalogue->fetchKeyPrefix(3000, 32), patternedFile(34 * 3000).substr(34 * 2999, 32));
  EXPECT_EQ(catalogue->countRecords(), 10);
  EXPECT_EQ(catalogue->fetchKeyPrefix(11, 32), std::string(32, '\0'));
  catalogue.reset();
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace merv
