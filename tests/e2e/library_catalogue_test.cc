// A library keeper's round: a catalogue built from the listings of two library disks, each
// record naming its disk, and merv's report on a new submission naming the disk of every file
// the library holds already.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/transcript.h"

namespace merv {
namespace {

using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kTool = MERV_CATALOGUE_EXECUTABLE;

// The count in the totals line is the caller's and is not checked against the entries, so the two
// must be changed together. Two lines of the wrapping begin with a blank and one holds the totals;
// the skip counts expected of the build below follow from that.
std::string listing(const std::string& entries, int files) {
  return "\r\n Volume in drive A has no label\r\n Directory of  A:\\\r\n\r\n" + entries +
         "        " + std::to_string(files) + " File(s)     40960 bytes free\r\n";
}

TEST(LibraryCatalogue, TheReportNamesTheDiskThatHoldsEachFile) {
  TemporaryDirectory dir;
  dir.write("disk017.dir", listing("ALERT    BAS      1234   3-08-85  12:00p\r\n"
                                   "BOARD    BAS       512   3-08-85  12:00p\r\n",
                                   2));
  // ALERT.BAS is on both disks with a different size and date, so it must give two records.
  dir.write("DISK018.DIR", listing("ALERT    BAS      1300   4-01-86   9:30a\r\n"
                                   "TETRIS   EXE     40000   4-01-86   9:30a\r\n",
                                   2));
  auto built = runProcess(kTool,
                          {"build", "--disk-from-list", "--no-description", "disk017.dir",
                           "DISK018.DIR", "LIBRARY.DAT"},
                          "", dir.path());
  ASSERT_EQ(built.exitStatus, 0) << built.err;
  // Two lists give 2 x 2 heading lines and 2 x 1 totals lines skipped; the empty lines are not
  // counted. A record is 32 characters and CR LF, hence 34.
  EXPECT_EQ(built.err,
            "merv-catalogue: disk017.dir: 2 records\n"
            "merv-catalogue: DISK018.DIR: 2 records\n"
            "merv-catalogue: 4 lines skipped: begins with a blank\n"
            "merv-catalogue: 2 lines skipped: a listing's totals\n"
            "merv-catalogue: wrote 4 records to LIBRARY.DAT (record length 34, key "
            "width 32)\n");

  // One name held on two disks, one on none and one on a single disk.
  dir.write("ARRIVED.DIR", listing("ALERT    BAS      1234   3-08-85  12:00p\r\n"
                                   "SPACEWAR EXE     20000   5-05-87   1:00p\r\n"
                                   "TETRIS   EXE     40000   4-01-86   9:30a\r\n",
                                   3));
  // With 12 significant characters only the name and extension are compared, so the disk after
  // them does not keep a record from matching.
  auto run =
      runProcess(kMerv, {"-q", "-c", "LIBRARY.DAT", "-o", "REP.TXT", "-n", "12", "ARRIVED.DIR"}, "",
                 dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string report = testing::reportText(dir.read("REP.TXT"));
  // The listing line and its two blanks take 42 columns; 41 dots and a blank bring the entry to
  // column 84, counted from 0. The second entry for ALERT is indented by 84 blanks to stand under
  // the first.
  const std::string leader(41, '.');
  // The name and disk take 20 characters, as in "ALERT    BAS DISK017"; 12 blanks fill them up to
  // the width of 32.
  auto entry = [](const std::string& keyField) { return keyField + std::string(12, ' '); };
  const std::string found = "ALERT    BAS      1234   3-08-85  12:00p  " + leader + " " +
                            entry("ALERT    BAS DISK017") + "\r\n" + std::string(84, ' ') +
                            entry("ALERT    BAS DISK018") + "\r\n" +
                            "SPACEWAR EXE     20000   5-05-87   1:00p\r\n" +
                            "TETRIS   EXE     40000   4-01-86   9:30a  " + leader + " " +
                            entry("TETRIS   EXE DISK018") + "\r\n";
  EXPECT_NE(report.find(found), std::string::npos) << report;

  // The arrived disk joins the library without the other disks' lists, once.
  const std::vector<std::string> add = {"add", "--disk-from-list", "--no-description",
                                        "ARRIVED.DIR", "LIBRARY.DAT"};
  auto added = runProcess(kTool, add, "", dir.path());
  ASSERT_EQ(added.exitStatus, 0) << added.err;
  // 4 + 3 = 7: ALERT and TETRIS count as new because their disk, ARRIVED, differs from those
  // already recorded.
  EXPECT_NE(added.err.find("wrote 7 records, 3 of them new, to LIBRARY.DAT"), std::string::npos)
      << added.err;
  const std::string catalogue = dir.read("LIBRARY.DAT");
  EXPECT_NE(catalogue.find("SPACEWAR EXE ARRIVED"), std::string::npos);
  auto again = runProcess(kTool, add, "", dir.path());
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_NE(again.err.find("ARRIVED.DIR: all 3 records are in the catalogue already"),
            std::string::npos)
      << again.err;
  // Adding the same list again must leave every byte as it was after the first add.
  EXPECT_EQ(dir.read("LIBRARY.DAT"), catalogue);
  EXPECT_EQ(runProcess(kTool, {"check", "LIBRARY.DAT"}, "", dir.path()).exitStatus, 0);
}

}  // namespace
}  // namespace merv
