/*
 * Checks Catalogue on files held in memory: how it counts records, lays the key field, fetches key
 * prefixes and names the step in which a failure arose. Most tests go through openWith, which
 * stores the file, opens it and lays the key field but does not count, so fetches in tests that
 * never call countRecords read the file itself. Files of patterned bytes show from which offset a
 * prefix came, and zero bytes show what was filled in behind the file's end. The expected failures
 * are caught by failureOf and compared by number and, where one is named, by step.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "failure/failure.h"
#include "support/failure_of.h"

namespace merv {
namespace {

using testing::failureOf;

constexpr char kName[] = "LIB.DAT";

// The screen as text: the bytes written, "\n" for each line end.
class RecordingChannel final : public OutputChannel {
 public:
  RecordingChannel() : OutputChannel(80) {}
  ChannelKind kind() const override { return ChannelKind::Screen; }
  int column() const override { return column_; }
  void close() override {}
  const std::string& text() const { return text_; }

 protected:
  void writeBytes(std::string_view bytes) override {
    text_ += bytes;
    // The column wraps at 256 and does not grow without end: 10 bytes written at column 250 leave
    // it at 4.
    column_ = (column_ + static_cast<int>(bytes.size())) % 256;
  }
  void writeLineEnd() override {
    text_ += '\n';
    column_ = 0;
  }

 private:
  std::string text_;
  int column_ = 0;
};

// Bytes "A" to "Z" over and over, so that every byte tells where it stands.
std::string patternedFile(std::size_t length) {
  std::string bytes(length, '\0');
  // The second record of 34 bytes begins with 'I', as 34 % 26 is 8, and the third with 'Q', so a
  // fetch from a neighbouring record shows up at its first byte.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('A' + i % 26);
  return bytes;
}

class CatalogueTest : public ::testing::Test {
 protected:
  // The file is stored before the opening, which would otherwise create an empty one. Counting is
  // left to the test, because it changes where later fetches get their bytes.
  std::unique_ptr<Catalogue> openWith(std::string bytes, int recordLength, double keyField) {
    files.setFile(kName, std::move(bytes));
    auto catalogue = Catalogue::open(files, kName, recordLength);
    catalogue->layKeyField(keyField);
    return catalogue;
  }

  MemoryFileSystem files;
  RecordingChannel screen;
};

TEST_F(CatalogueTest, CountsAPartRecordWhenItHoldsAtLeastHalfARecord) {
  struct Case {
    std::size_t fileLength;
    int records;
  };
  // Half of 34 is 17, so a rest of 16 bytes is dropped and one of 17 counts: 50 bytes give 1
  // record, 51 give 2. The last case is the longest file that still counts as 32767 records.
  const std::vector<Case> cases{
      {0, 0}, {16, 0}, {17, 1}, {34, 1}, {50, 1}, {51, 2}, {68, 2}, {34 * 32767 + 16, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE("file of " + std::to_string(c.fileLength) + " bytes");
    auto catalogue = openWith(std::string(c.fileLength, 'x'), 34, 32);
    EXPECT_EQ(catalogue->countRecords(), c.records);
    EXPECT_EQ(catalogue->recordCount(), c.records);
    EXPECT_EQ(catalogue->fileLength(), c.fileLength);
  }
}

TEST_F(CatalogueTest, ShowsTheCountBehindAnEmptyLineForEveryCount) {
  auto catalogue = openWith(std::string(34 * 1234, 'x'), 34, 32);
  showRecordCount(screen, catalogue->countRecords());
  showRecordCount(screen, catalogue->countRecords());
  const std::string shown = "\n    Number of records in file: 1234 \n";
  // The channel keeps everything written, so both counts must appear in full, each with its own
  // empty line in front.
  EXPECT_EQ(screen.text(), shown + shown);
}

TEST_F(CatalogueTest, CountFailuresNameTheCountStep) {
  struct Case {
    const char* what;
    std::size_t fileLength;
    int recordLength;
    int failure;
  };
  // The count divides by the record length as it was given, so 0 fails even though such records
  // are read as 128 bytes. In the last case 32767.5 rounds up to 32768, one more than a count may
  // be.
  const std::vector<Case> cases{
      {"record length 0, empty file", 0, 0, kDivisionByZero},
      {"record length 0, 1000 bytes", 1000, 0, kDivisionByZero},
      {"32767.5 records", 34 * 32767 + 17, 34, kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto catalogue = openWith(std::string(c.fileLength, 'x'), c.recordLength, 32);
    Failure failure = failureOf([&] { catalogue->countRecords(); });
    EXPECT_EQ(failure.number(), c.failure);
    EXPECT_EQ(failure.step(), step::kCountRecords);
  }
}

TEST_F(CatalogueTest, RecordLengthZeroReadsRecordsOf128Bytes) {
  auto catalogue = openWith(patternedFile(200), 0, 128);
  EXPECT_EQ(catalogue->recordSize(), 128);
  // Record 2 begins at byte 128 and finds 72 bytes in the file; the other 56 are filled with
  // zeros. The record is fetched without a count, which would fail for record length 0.
  EXPECT_EQ(catalogue->fetchKeyPrefix(2, 128), patternedFile(200).substr(128) + std::string(56, '\0'));
}

TEST_F(CatalogueTest, FetchesRecordsCutShortOrBeyondTheEndWithZeroBytes) {
  struct Case {
    std::size_t fileLength;
    int record;
    std::string prefix;
  };
  const std::string file = patternedFile(51);
  // The key field spans the whole record, so the prefix shows each filled byte. Whether a part
  // record counts makes no difference to a fetch: the 16 bytes that count as no record are still
  // read as record 1.
  const std::vector<Case> cases{
      {51, 1, file.substr(0, 34)},
      {51, 2, file.substr(34) + std::string(17, '\0')},
      {51, 3, std::string(34, '\0')},
      {50, 2, file.substr(34, 16) + std::string(18, '\0')},
      {17, 1, file.substr(0, 17) + std::string(17, '\0')},
      {16, 1, file.substr(0, 16) + std::string(18, '\0')},
      {34, 2, std::string(34, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.record) + " of a file of " +
                 std::to_string(c.fileLength) + " bytes");
    auto catalogue = openWith(file.substr(0, c.fileLength), 34, 34);
    EXPECT_EQ(catalogue->fetchKeyPrefix(c.record, 34), c.prefix);
  }
}

TEST_F(CatalogueTest, APrefixIsCutAtTheKeyField) {
  auto catalogue = openWith(patternedFile(68), 34, 32);
  EXPECT_EQ(catalogue->fetchKeyPrefix(2, 0), "");
  EXPECT_EQ(catalogue->fetchKeyPrefix(2, 8), patternedFile(68).substr(34, 8));
  // The cut falls at the key field's 32 bytes and not at the record's 34, so the last two bytes of
  // the record stay out.
  EXPECT_EQ(catalogue->fetchKeyPrefix(2, 300), patternedFile(68).substr(34, 32));
}

TEST_F(CatalogueTest, AnEmptyKeyFieldGivesEmptyPrefixes) {
  auto catalogue = openWith(patternedFile(68), 34, 0);
  EXPECT_EQ(catalogue->fetchKeyPrefix(1, 12), "");
}

TEST_F(CatalogueTest, FetchesBeforeTheFirstCountReadTheFile) {
  auto catalogue = openWith(patternedFile(68), 34, 32);
  // Taken after the opening, so that reads made by the opening itself are left out.
  std::size_t before = files.readCalls(kName);
  // Copied into a string at once, because the fetches that follow may overwrite the bytes behind
  // the view.
  std::string first(catalogue->fetchKeyPrefix(1, 12));
  catalogue->fetchKeyPrefix(1, 12);
  catalogue->fetchKeyPrefix(2, 12);
  // Record 1 is fetched twice and read twice: before a count, not even a repeated fetch is served
  // from memory.
  EXPECT_EQ(files.readCalls(kName), before + 3);
  EXPECT_EQ(first, patternedFile(12));
}

TEST_F(CatalogueTest, FetchFailuresNameTheFetchStep) {
  struct Case {
    const char* what;
    int recordLength;
    int record;
    int failure;
  };
  // Record 16385 of 512 bytes begins at 16384 * 512, exactly 8 MiB; record 32642 of 257 bytes
  // begins 129 bytes past it. The limit goes by where the record begins, as the file itself holds
  // only 100 bytes.
  const std::vector<Case> cases{
      {"record 0", 34, 0, kBadRecordNumber},
      {"record beginning at 8 MiB", 512, 16385, kIllegalFunctionCall},
      {"record beginning past 8 MiB", 257, 32642, kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto catalogue = openWith(patternedFile(100), c.recordLength, 32);
    Failure failure = failureOf([&] { catalogue->fetchKeyPrefix(c.record, 12); });
    EXPECT_EQ(failure.number(), c.failure);
    EXPECT_EQ(failure.step(), step::kFetchRecord);
  }
}

TEST_F(CatalogueTest, RecordsBeginningJustBelow8MiBReadAsZeroBytes) {
  auto catalogue = openWith(patternedFile(100), 512, 32);
  EXPECT_EQ(catalogue->fetchKeyPrefix(16384, 32), std::string(32, '\0'));
  auto wider = openWith(patternedFile(100), 257, 32);
  // Record 32641 begins 128 bytes below 8 MiB and runs past it, yet it is read, since only its
  // beginning is held to the limit.
  EXPECT_EQ(wider->fetchKeyPrefix(32641, 32), std::string(32, '\0'));
}

TEST_F(CatalogueTest, AReadErrorOfTheFileNamesTheFetchStep) {
  auto catalogue = openWith(patternedFile(68), 34, 32);
  files.failReads(kName, kDiskMediaError, 0);
  Failure failure = failureOf([&] { catalogue->fetchKeyPrefix(1, 12); });
  EXPECT_EQ(failure.number(), kDiskMediaError);
  EXPECT_EQ(failure.step(), step::kFetchRecord);
}

TEST_F(CatalogueTest, LaysKeyFieldsUpToTheRecordSizeRoundingHalvesUp) {
  struct Case {
    int recordLength;
    double width;
    int keyFieldBytes;  // or the failure, when `failure` is set
    int failure;
  };
  // Halves round away from zero: 32.5 gives 33, and -0.5 gives -1, which is refused, while -0.4
  // gives 0. The integer range is checked before the record size, so 32767.5 is an overflow and
  // not a field overflow, and -32768.5 an overflow and not an illegal call.
  const std::vector<Case> cases{
      {34, 32, 32, 0},          {34, 31.5, 32, 0},        {34, 32.5, 33, 0},
      {34, 34, 34, 0},          {34, 0, 0, 0},            {34, -0.4, 0, 0},
      {0, 128, 128, 0},         {34, 35, 0, kFieldOverflow}, {34, 34.5, 0, kFieldOverflow},
      {0, 129, 0, kFieldOverflow}, {34, -1, 0, kIllegalFunctionCall},
      {34, -0.5, 0, kIllegalFunctionCall}, {34, 32767.5, 0, kOverflow},
      {34, -32768.5, 0, kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("record length " + std::to_string(c.recordLength) + ", width " +
                 std::to_string(c.width));
    files.setFile(kName, "");
    // Opened without openWith, which would lay a key field itself and raise the failure outside
    // failureOf.
    auto catalogue = Catalogue::open(files, kName, c.recordLength);
    if (c.failure == 0) {
      catalogue->layKeyField(c.width);
      EXPECT_EQ(catalogue->keyFieldBytes(), c.keyFieldBytes);
    } else {
      Failure failure = failureOf([&] { catalogue->layKeyField(c.width); });
      EXPECT_EQ(failure.number(), c.failure);
      EXPECT_EQ(failure.step(), 0) << "the caller names the step";
    }
  }
}

TEST_F(CatalogueTest, RefusesANegativeRecordLength) {
  files.setFile(kName, "");
  // The opening itself refuses the length, before any key field is laid; a length of 0 is accepted
  // there.
  Failure failure = failureOf([&] { Catalogue::open(files, kName, -1); });
  EXPECT_EQ(failure.number(), kIllegalFunctionCall);
}

TEST_F(CatalogueTest, AMissingCatalogueIsCreatedEmpty) {
  // Opened directly, since openWith would store the file first and leave nothing to create.
  auto catalogue = Catalogue::open(files, "NEW.DAT", 34);
  catalogue->layKeyField(32);
  EXPECT_EQ(catalogue->countRecords(), 0);
  EXPECT_EQ(files.contents("NEW.DAT"), std::string());
}

}  // namespace
}  // namespace merv
