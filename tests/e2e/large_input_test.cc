// Large and strange input that users meet, through the real executable: a compare file of a
// million lines, very long lines, binary files as compare files, catalogues at the limits of
// the record count and the record length, an empty key field. Each run ends as it should,
// with the report closed, and its memory does not grow with the compare file.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/process.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::foundLine;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kAlpha = "ALPHA    DAT  first entry       ";
const std::string kBeta = "BETA     DAT  second entry      ";

struct FinishedRun {
  testing::ProcessResult result;
  std::string report;  // the report file's text, up to its end mark
};

// A run in `dir` with merv.par naming LIB.DAT and REP.TXT; the compare file `compareFile`
// with `significant` characters, then the stop.
FinishedRun runOn(const TemporaryDirectory& dir, const std::string& compareFile,
          const std::string& significant = "12",
          std::string_view numbers = testing::kParameterNumbers) {
  dir.write("merv.par",
            testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}, numbers));
  FinishedRun run;
  run.result = testing::runProcess(kMerv, {}, "\n\n" + compareFile + "\n" + significant + "\n\n",
                                   dir.path(), std::chrono::seconds(60));
  std::string bytes = dir.read("REP.TXT");
  EXPECT_EQ(bytes.size() % 128, 0u);
  EXPECT_NE(bytes.find('\x1A'), std::string::npos) << "no end mark";
  run.report = testing::reportText(bytes);
  return run;
}

// The report lines of the one compare file, between its heading and the form feed.
std::string body(const std::string& report) {
  std::size_t start = report.find("\r\n \r\n");
  std::size_t end = report.rfind("\f\r\nclosing\r\n");
  if (start == std::string::npos || end == std::string::npos || end < start + 5) return "";
  return report.substr(start + 5, end - start - 5);
}

void expectStopped(const FinishedRun& run) {
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_TRUE(run.result.out.ends_with("\nSTOP in line 560\n\n")) << run.result.out;
  EXPECT_TRUE(run.report.ends_with("\f\r\nclosing\r\n"));
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Every hundredth line is looked up and found; the rest are passed through. A run over a
// million such lines keeps to the memory of a run over twenty thousand: the compare file
// (14 MB) is never held whole. Both are long enough for the line workers, where the machine
// has the CPUs for them, so that both runs hold the same threads.
TEST(LargeInput, MillionLineCompareFileIsReportedWholeInMemoryThatDoesNotGrow) {
  const std::string block = repeated("-- a line --\r\n", 99) + "ALPHA.DAT\r\n";
  const std::string blockReport = repeated("-- a line --\r\n", 99) + foundLine("ALPHA.DAT", kAlpha);
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kAlpha + "\r\n" + kBeta + "\r\n");
  dir.write("SMALL.DIR", repeated(block, 200));
  dir.write("BIG.DIR", repeated(block, 10000));
  FinishedRun small = runOn(dir, "SMALL.DIR");
  expectStopped(small);
  FinishedRun big = runOn(dir, "BIG.DIR");
  expectStopped(big);
  EXPECT_TRUE(body(big.report) == repeated(blockReport, 10000)) << "the report lines differ";
  constexpr long kSlackKb = 8 * 1024;
  EXPECT_LT(big.result.maxResidentKb, small.result.maxResidentKb + kSlackKb);
}

// A line is cut after 255 characters and its rest read as the next lines, each classified
// afresh: a looked-up piece is cut to the line width, a passed-through one written whole.
TEST(LargeInput, LinesOf255And2000CharactersAreReadIn255CharacterPieces) {
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kAlpha + "\r\n" + kBeta + "\r\n");
  dir.write("LONG.DIR", std::string(255, 'A') + "\r\n" + " " + std::string(1999, 'b') + "\r\n");
  FinishedRun run = runOn(dir, "LONG.DIR");
  expectStopped(run);
  EXPECT_EQ(body(run.report), std::string(80, 'A') + "\r\n" + "\r\n" + " " +
                                  std::string(254, 'b') + "\r\n" +
                                  repeated(std::string(255, 'b') + "\r\n", 6) +
                                  std::string(215, 'b') + "\r\n");
}

// Pseudo-random bytes without the end mark 1Ah, so that the whole megabyte is read.
std::string binaryBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
    if (byte == '\x1A') byte = '\x1B';
  }
  return bytes;
}

TEST(LargeInput, BinaryFilesAsCompareFilesEndTheRunAsUsual) {
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kAlpha + "\r\n" + kBeta + "\r\n");
  dir.write("RANDOM.BIN", binaryBytes(1 << 20));
  for (const std::string& compareFile : {std::string("RANDOM.BIN"), kMerv}) {
    SCOPED_TRACE(compareFile);
    FinishedRun run = runOn(dir, compareFile);
    expectStopped(run);
    EXPECT_FALSE(body(run.report).empty());
  }
}

std::string numberedRecord(int number) {
  std::string name = "A" + std::to_string(100000 + number).substr(1);
  std::string key = name + std::string(9 - name.size(), ' ') + "DAT  entry " + name;
  key.resize(32, ' ');
  return key + "\r\n";
}

// 32767 records is the largest count; one more record fails the count at step 1300, before
// the heading.
TEST(LargeInput, CatalogueOf32767RecordsIsSearchedAnd32768Overflow) {
  TemporaryDirectory dir;
  std::string catalogue;
  for (int i = 1; i <= 32767; ++i) catalogue += numberedRecord(i);
  dir.write("LIB.DAT", catalogue);
  dir.write("DISK.DIR", "A00001.DAT\r\nA16384.DAT\r\nA32767.DAT\r\nB00001.DAT\r\n");
  FinishedRun full = runOn(dir, "DISK.DIR");
  expectStopped(full);
  EXPECT_NE(full.result.out.find(testing::recordCount(32767)), std::string::npos);
  std::string expected;
  for (int i : {1, 16384, 32767}) {
    expected += foundLine("A" + std::to_string(100000 + i).substr(1) + ".DAT",
                      numberedRecord(i).substr(0, 32));
  }
  EXPECT_EQ(body(full.report), expected + "B00001.DAT\r\n");

  dir.write("LIB.DAT", catalogue + numberedRecord(32768));
  FinishedRun over = runOn(dir, "DISK.DIR");
  EXPECT_EQ(over.result.exitStatus, 1);
  EXPECT_TRUE(over.result.out.ends_with("\n\nOverflow in line 1300\n\n")) << over.result.out;
  EXPECT_EQ(over.report, "opening\r\n");
}

TEST(LargeInput, RecordLengthOf32767ReadsWholeRecordsAndShowsTheirKeyFields) {
  TemporaryDirectory dir;
  std::string catalogue;
  for (const std::string& key : {kAlpha, kBeta}) catalogue += key + std::string(32767 - 32, 'z');
  dir.write("LIB.DAT", catalogue);
  dir.write("DISK.DIR", "ALPHA.DAT\r\nBETA.DAT\r\nGAMMA.DAT\r\n");
  FinishedRun run = runOn(dir, "DISK.DIR", "12", "32767,32,80");
  expectStopped(run);
  EXPECT_NE(run.result.out.find(testing::recordCount(2)), std::string::npos);
  EXPECT_EQ(body(run.report), foundLine("ALPHA.DAT", kAlpha) + foundLine("BETA.DAT", kBeta) +
                                  "GAMMA.DAT\r\n");
}

// With a key field of width 0 every key prefix is empty: a key of 12 characters is never
// found, and the empty key of 0 significant characters finds every record.
TEST(LargeInput, KeyFieldWidthZeroFindsOnlyTheEmptyKey) {
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kAlpha + "\r\n" + kBeta + "\r\n");
  dir.write("DISK.DIR", "ALPHA.DAT\r\n");
  FinishedRun twelve = runOn(dir, "DISK.DIR", "12", "34,0,80");
  expectStopped(twelve);
  EXPECT_EQ(body(twelve.report), "ALPHA.DAT\r\n");
  FinishedRun none = runOn(dir, "DISK.DIR", "0", "34,0,80");
  expectStopped(none);
  EXPECT_EQ(body(none.report), foundLine("ALPHA.DAT", "") + std::string(84, ' ') + "\r\n");
}

}  // namespace
}  // namespace merv
