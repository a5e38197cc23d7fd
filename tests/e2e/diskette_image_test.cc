// Diskette images checked against a catalogue with the real tools a user has: FAT images made
// with mformat and mcopy, listed with mdir, converted with unix2dos, a catalogue built by
// merv-catalogue, and one scripted merv run over both listings.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/diskette_files.h"
#include "support/process.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::foundLines;
using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kCatalogueTool = MERV_CATALOGUE_EXECUTABLE;

// The tools this test runs; a machine without them fails the test and says which are missing.
std::string missingTools() {
  return testing::missingCommands({"mformat", "mcopy", "mmd", "mdir", "unix2dos"});
}

ProcessResult shell(const std::string& command, const TemporaryDirectory& dir) {
  return runProcess("/bin/sh", {"-c", command}, "", dir.path());
}

// The entries of testing::kDisketteList, by key.
const std::map<std::string, std::vector<std::string>> kEntries = {
    {"ALERT    BAS", {"ALERT    BAS QBasic source 98 Q ", "ALERT    BAS backup copy, disk B"}},
    {"BRICKS   BAS", {"BRICKS   BAS wall game          "}},
    {"PXFILE   CPP", {"PXFILE   CPP C++ source 95 W    "}},
};

std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       start = end + 2, end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(DisketteImage, ListingsOfTwoImagesAreCheckedInOneRun) {
  const std::string missing = missingTools();
  ASSERT_EQ(missing, "") << "the diskette-image test needs mtools and dos2unix; missing:"
                         << missing << " (Debian: apt-get install mtools dos2unix)";
  TemporaryDirectory dir;
  testing::writeDisketteFiles(dir);
  ProcessResult images = shell(
      "set -e; export MTOOLS_SKIP_CHECK=1\n"
      "mformat -C -f 1440 -v DISK1 -i DISK1.IMG ::\n"
      "mcopy -i DISK1.IMG ALERT.BAS SPACEWAR.EXE readme.txt 'Lower case long name.txt' ::\n"
      "mmd -i DISK1.IMG ::GAMES\n"
      "mcopy -i DISK1.IMG BRICKS.BAS ::GAMES\n"
      "mformat -C -f 1440 -v DISK2 -i DISK2.IMG ::\n"
      "mcopy -i DISK2.IMG ALERT.BAS PXFILE.CPP ::\n"
      "for image in DISK1 DISK2; do mdir -/ -i $image.IMG :: | unix2dos > $image.DIR; done\n",
      dir);
  ASSERT_EQ(images.exitStatus, 0) << images.err;
  ProcessResult built = runProcess(kCatalogueTool, {"build", "list.txt", "LIB.DAT"}, "", dir.path());
  ASSERT_EQ(built.exitStatus, 0) << built.err;

  ProcessResult run = runProcess(
      kMerv, {"-q", "-c", "LIB.DAT", "-o", "REPORT.TXT", "-n", "12", "DISK1.DIR", "DISK2.DIR"},
      "", dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "merv: DISK1.DIR: 1 name in lower case was not looked up; -i looks it up\n");
  const std::string report = testing::reportText(dir.read("REPORT.TXT"));

  // Every line of both listings is in the report, in their order: a name the catalogue holds
  // with its entries, every other line alone.
  std::size_t at = 0;
  int found = 0;
  for (const char* listing : {"DISK1.DIR", "DISK2.DIR"}) {
    for (const std::string& line : crlfLines(dir.read(listing))) {
      auto entries = kEntries.find(line.substr(0, 12));
      bool inCatalogue = entries != kEntries.end();
      std::string expected = inCatalogue ? foundLines(line, entries->second) : line + "\r\n";
      std::size_t next = report.find(expected, at);
      ASSERT_NE(next, std::string::npos) << "not in the report as expected:\n" << expected;
      at = next + expected.size();
      found += inCatalogue ? 1 : 0;
    }
  }
  EXPECT_EQ(found, 4);  // ALERT.BAS on both images, BRICKS.BAS in the subfolder, PXFILE.CPP
  // The folder line, the name not catalogued, a lower-case short name and the alias of a long
  // name are there, each alone on its line.
  for (const char* start : {"Directory for ::/GAMES", "SPACEWAR EXE", "readme   txt",
                                   "LOWERC~1 TXT"}) {
    SCOPED_TRACE(start);
    std::size_t line = report.find(std::string("\r\n") + start);
    ASSERT_NE(line, std::string::npos);
    std::string text = report.substr(line + 2, report.find("\r\n", line + 2) - line - 2);
    EXPECT_EQ(text.find("  ..."), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace merv
