// A scripted run through the real executable uses the files it checked, and says what is
// wrong with a file before it touches anything: a compare file replaced while the run waits
// for an earlier one ends the run, exit 2, naming it; a folder or report that another user may
// not write is refused by the checks with the file and the cause.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fifo_writer.h"
#include "support/other_user.h"
#include "support/process.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::ChildSetup;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
using testing::kNobody;

void writeLibrary(const TemporaryDirectory& dir) {
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "R.TXT"}));
  dir.write("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
  dir.write("WANTED.LST", "ALPHA.DAT\r\n");
}

// WAIT.DIR, a FIFO, holds the run at its first compare file, after the checks; meanwhile
// WANTED.LST is moved away and another file takes its name.
TEST(CheckedFiles, ACompareFileReplacedAfterTheChecksEndsTheRunUnread) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  const std::filesystem::path fifo = dir.path() / "WAIT.DIR";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  bool fed = false;
  auto result = runProcess(
      kMerv, {"-o", "R.TXT", "-n", "12", "WAIT.DIR", "WANTED.LST"}, "", dir.path(),
      std::chrono::seconds(20), [&](pid_t, const std::string& out) {
        if (fed || out.find("Number of records in file:") == std::string::npos) return;
        fed = true;
        // Kept under another name, so that the new file cannot take its inode.
        std::filesystem::rename(dir.path() / "WANTED.LST", dir.path() / "OLD.LST");
        dir.write("WANTED.LST", "OTHER.DAT\r\n");
        int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        const std::string line = "ALPHA.DAT\r\n";
        if (writer >= 0 && write(writer, line.data(), line.size()) >= 0) close(writer);
      });
  EXPECT_TRUE(fed);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err,
            "merv: WANTED.LST: not the file that was checked (replaced, moved or made since); "
            "the run ends without using it\n");
  const std::string report = dir.read("R.TXT");
  EXPECT_NE(report.find("Compare filename: WAIT.DIR"), std::string::npos) << report;
  EXPECT_EQ(report.find("OTHER.DAT"), std::string::npos) << report;
  EXPECT_EQ(report.size() % 128, 0u);
  EXPECT_NE(report.find('\x1A'), std::string::npos) << "no end mark";
}

struct CheckedRefusal {
  const char* name;
  std::vector<std::string> arguments;
  ChildSetup child;
  std::string error;
};

// Refused with exit status 2 and every file as it was: a folder and a report that the user
// may not write (root runs merv as another user for it, a user who is not root is one).
TEST(CheckedFiles, WhatTheRunCouldNotUseIsRefusedByTheChecksWithItsCause) {
  const ChildSetup otherUser =
      testing::runsAsRoot() ? ChildSetup{.user = kNobody, .group = kNobody} : ChildSetup{};
  const std::string merv = testing::runsAsRoot() ? testing::programForOtherUsers(kMerv) : kMerv;
  const CheckedRefusal cases[] = {
      {"a folder the user may not write", {"-o", "RO/R.TXT", "-n", "12", "WANTED.LST"},
       otherUser,
       "merv: RO/R.TXT: the report cannot be made in its folder RO: Permission denied\n"},
      {"a report the user may not write", {"-o", "RO.TXT", "-n", "12", "WANTED.LST"}, otherUser,
       "merv: RO.TXT: cannot be written: Permission denied\n"},
  };
  for (const CheckedRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeLibrary(dir);
    dir.write("R.TXT", "an old report\r\n");
    dir.write("RO.TXT", "an old report\r\n");
    std::filesystem::create_directory(dir.path() / "RO");
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(dir.path() / "RO", std::filesystem::perms(0555));
    std::filesystem::permissions(dir.path() / "RO.TXT", std::filesystem::perms(0444));
    auto result = runProcess(merv, c.arguments, "", dir.path(), std::chrono::seconds(20), {},
                             c.child);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(dir.read("R.TXT"), "an old report\r\n");
    EXPECT_EQ(dir.read("RO.TXT"), "an old report\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "RO" / "R.TXT"));
  }
}

// A report that another run holds is refused by the checks, not at step 460 after them.
TEST(CheckedFiles, AReportHeldByAnotherRunIsRefusedByTheChecks) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  dir.write("R.TXT", "another run's report\r\n");
  int holder = open((dir.path() / "R.TXT").c_str(), O_WRONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  auto result = runProcess(kMerv, {"-o", "R.TXT", "-n", "12", "WANTED.LST"}, "", dir.path());
  close(holder);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "merv: R.TXT: cannot be written: in use by another run\n");
  EXPECT_EQ(dir.read("R.TXT"), "another run's report\r\n");
}

// Whether the process sleeps (in a wait), once `seen` is on its screen.
bool waitsAfter(pid_t pid, const std::string& out, const std::string& seen) {
  return out.find(seen) != std::string::npos && testing::processState(pid) == 'S';
}

const std::string kVictim = "a file of somebody else's\r\n";

// R.TXT is a FIFO when the checks look at it; while merv waits for its reader at step 460,
// another file is linked under its name. The file is not the one checked: nothing is emptied.
TEST(CheckedFiles, AFifoReportReplacedWhileMervWaitsForItsReaderIsNotUsed) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  dir.write("VICTIM.TXT", kVictim);
  ASSERT_EQ(mkfifo((dir.path() / "R.TXT").c_str(), 0600), 0);
  bool swapped = false;
  auto result = runProcess(
      kMerv, {"-o", "R.TXT", "-n", "12", "WANTED.LST"}, "", dir.path(), std::chrono::seconds(20),
      [&](pid_t pid, const std::string& out) {
        if (swapped || !waitsAfter(pid, out, "Output list device or file")) return;
        swapped = true;
        std::filesystem::remove(dir.path() / "R.TXT");
        std::filesystem::create_hard_link(dir.path() / "VICTIM.TXT", dir.path() / "R.TXT");
      });
  EXPECT_TRUE(swapped);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err,
            "merv: R.TXT: not the file that was checked (replaced, moved or made since); the run "
            "ends without using it\n");
  EXPECT_EQ(dir.read("VICTIM.TXT"), kVictim);
}

// merv.par is a FIFO that gives its text once, as a FIFO does: the checks read it, and the run
// starts with that very text (its default report R.TXT), without a second read that would
// wait for ever.
TEST(CheckedFiles, MervParIsReadOnceAndTheRunUsesTheTextThatWasChecked) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  std::filesystem::remove(dir.path() / "merv.par");
  testing::FifoWriter parameters(dir.path() / "merv.par");
  ASSERT_TRUE(parameters.made());
  bool fed = false;
  auto result = runProcess(kMerv, {"-q", "-n", "12", "WANTED.LST"}, "", dir.path(),
                           std::chrono::seconds(10), [&](pid_t, const std::string&) {
                             if (fed) return;
                             fed = parameters.openAndWrite(
                                 testing::parameterFile({"LIB.DAT", "R.TXT"}));
                             parameters.close();
                           });
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string report = dir.read("R.TXT");
  EXPECT_NE(report.find("Output filename: R.TXT"), std::string::npos) << report;
  EXPECT_NE(report.find("first entry"), std::string::npos) << report;
}

// The table is held from its check: a file linked under its name while the run waits on a
// FIFO compare file (the catalogue, here) is not emptied, and two outputs that name the same
// new file are refused before either is made.
TEST(CheckedFiles, TheTableIsHeldFromItsCheckAndNeverSharesANewNameWithTheReport) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  const std::string catalogue = dir.read("LIB.DAT");
  dir.write("T.TSV", "an old table\n");
  testing::FifoWriter wait(dir.path() / "WAIT.DIR");
  ASSERT_TRUE(wait.made());
  bool swapped = false;
  auto result = runProcess(
      kMerv, {"-o", "R.TXT", "--matches", "T.TSV", "-n", "12", "WAIT.DIR", "WANTED.LST"}, "",
      dir.path(), std::chrono::seconds(20), [&](pid_t pid, const std::string& out) {
        if (swapped || !waitsAfter(pid, out, "Number of records in file:")) return;
        swapped = true;
        std::filesystem::remove(dir.path() / "T.TSV");
        std::filesystem::create_hard_link(dir.path() / "LIB.DAT", dir.path() / "T.TSV");
        if (wait.openAndWrite("ALPHA.DAT\r\n")) wait.close();
      });
  EXPECT_TRUE(swapped);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(dir.read("LIB.DAT"), catalogue);

  auto same = runProcess(kMerv, {"-o", "NEWR.TXT", "--matches", "./NEWR.TXT", "-n", "12",
                                 "WANTED.LST"}, "", dir.path());
  EXPECT_EQ(same.exitStatus, 2);
  EXPECT_EQ(same.err, "merv: NEWR.TXT: the report is the table of matches\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEWR.TXT"));
}

}  // namespace
}  // namespace merv
