// The README as a reader sees it: every fenced block is closed, no sample stands loose in
// the text, and the samples of a real run are what merv gives for the same run today (with
// the date of the report heading masked, and form feeds written as the README writes them).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/transcript.h"

namespace merv {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::filesystem::path kSource = MERV_SOURCE_DIR;
const std::filesystem::path kExamples = MERV_EXAMPLE_DIR;
const std::string kBuild = std::filesystem::path(MERV_EXECUTABLE).parent_path().string();
const std::string kFence = "```";

std::string readme() {
  std::ifstream file(kSource / "README.md", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

// The text of the first fenced block after the first line that holds `marker`; empty when
// there is none.
std::string blockAfter(const std::string& markdown, const std::string& marker) {
  std::size_t at = markdown.find(marker);
  if (at == std::string::npos) return "";
  std::size_t fence = markdown.find("\n" + kFence, at);
  if (fence == std::string::npos) return "";
  std::size_t start = markdown.find('\n', fence + 1) + 1;
  std::size_t end = markdown.find("\n" + kFence, start - 1);
  return end == std::string::npos ? "" : markdown.substr(start, end + 1 - start);
}

// A report file as the README shows it: the text before the end mark, LF line ends, each
// form feed as `<form feed>`, and the date of every heading masked.
std::string asShown(const std::string& reportBytes) {
  std::string text = std::regex_replace(testing::reportText(reportBytes), std::regex("\r\n"), "\n");
  return std::regex_replace(text, std::regex("\f"), "<form feed>");
}

std::string withoutDates(const std::string& report) {
  return std::regex_replace(report, std::regex("(compare program -   )\\d\\d-\\d\\d-\\d{4}"),
                            "$1MM-DD-YYYY");
}

ProcessResult shell(const std::string& script, const TemporaryDirectory& dir) {
  return runProcess("/bin/sh", {"-c", "set -e; PATH=" + kBuild + ":$PATH\n" + script}, "",
                    dir.path());
}

void copyExamples(const TemporaryDirectory& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
}

// Faults that Markdown shows as broken text: a block opened and never closed, a fence with a
// language inside a block, and a line outside the blocks indented like code, which is a
// sample pasted loose.
std::vector<std::string> markdownFaults(const std::string& markdown) {
  std::vector<std::string> faults;
  int opened = 0;
  int number = 0;
  for (const std::string& line : lines(markdown)) {
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.starts_with(kFence)) {
      if (opened == 0) {
        opened = number;
      } else if (line == kFence) {
        opened = 0;
      } else {
        faults.push_back(where + "a fence with a language inside the block of line " +
                         std::to_string(opened));
      }
    } else if (opened == 0 && line.starts_with("    ")) {
      faults.push_back(where + "indented outside a fenced block: " + line);
    }
  }
  if (opened != 0) faults.push_back("line " + std::to_string(opened) + ": a block never closed");
  return faults;
}

TEST(Readme, MarkdownFaultsAreFoundWhereTheyStand) {
  EXPECT_EQ(markdownFaults("text\n```\nsample\n```\n- item\n  more\n"),
            std::vector<std::string>{});
  EXPECT_EQ(markdownFaults("```\nsample\n```sh\n```\n"),
            std::vector<std::string>{"line 3: a fence with a language inside the block of line 1"});
  EXPECT_EQ(markdownFaults("text\n```sh\nsample\n"),
            std::vector<std::string>{"line 2: a block never closed"});
  EXPECT_EQ(markdownFaults("```\nsample\n```\n      Compare filename: A.DIR\n"),
            std::vector<std::string>{"line 4: indented outside a fenced block:       Compare "
                                     "filename: A.DIR"});
}

TEST(Readme, EveryBlockIsClosedAndNoSampleStandsLoose) {
  EXPECT_EQ(markdownFaults(readme()), std::vector<std::string>{});
}

// "A session": the screen and the report of `make run` answered with Enter, Enter,
// WANTED.LST, 12 and Enter, in a copy of the example folder.
TEST(ReadmeSamples, TheSessionIsARealRunOfTheExample) {
  TemporaryDirectory dir;
  copyExamples(dir);
  ProcessResult run = runProcess(MERV_EXECUTABLE, {}, "\n\nWANTED.LST\n12\n\n", dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string markdown = readme();
  EXPECT_EQ(blockAfter(markdown, "## A session"), run.out);
  EXPECT_EQ(withoutDates(blockAfter(markdown, "The report it writes to")),
            withoutDates(asShown(dir.read("REPORT.TXT"))));
}

// Two diskette images and a folder as the section "Checking disks and folders" lists them:
// fixed volume serial numbers, file times and folder times, in UTC.
const std::string kImages = R"(
export TZ=UTC MTOOLS_SKIP_CHECK=1
export SOURCE_DATE_EPOCH=$(date -d '2026-12-23 15:09' +%s)
mkdir files
file() { head -c "$2" /dev/zero | tr '\0' x > "files/$1"; touch -d "$3" "files/$1"; }
file ALERT.BAS 1122 '1998-11-25 11:17'
file BINARY.BAS 1531 '1998-11-25 11:19'
file SPACEWAR.EXE 20480 '1998-10-02 09:30'
file readme.txt 412 '1998-11-30 20:00'
file 'Letter to the club.txt' 980 '1998-12-01 10:15'
file ASTRO.BAS 1277 '1998-09-04 18:04'
file PXFILE.CPP 5120 '1995-06-12 14:02'
file W11CALC.CPP 7312 '1995-06-14 16:40'
cd files
mformat -C -f 1440 -v MAILING1 -N 48354A64 -i ../DISK1.IMG ::
mcopy -m -i ../DISK1.IMG ALERT.BAS BINARY.BAS SPACEWAR.EXE readme.txt 'Letter to the club.txt' ::
mmd -i ../DISK1.IMG ::GAMES
mcopy -m -i ../DISK1.IMG ASTRO.BAS ::GAMES
mformat -C -f 1440 -v MAILING2 -N 48354A64 -i ../DISK2.IMG ::
mcopy -m -i ../DISK2.IMG PXFILE.CPP W11CALC.CPP ::
cd ..
rm -r files
mkdir -p FLOPPY/utils
floppy() { head -c "$2" /dev/zero | tr '\0' x > "FLOPPY/$1"; touch -d "$3" "FLOPPY/$1"; }
floppy BRICKS.BAS 2210 '1997-03-08 09:15'
floppy 'read me first.txt' 310 '1997-03-08 09:20'
floppy utils/pkunzip.exe 29378 '1993-02-01 02:04'
floppy utils/CIRC.BAS 845 '1997-02-11 17:30'
)";

// The commands of a block and what they write to standard output: its other lines.
struct Session {
  std::string commands;
  std::string output;
};

Session sessionOf(const std::string& block) {
  Session session;
  for (const std::string& line : lines(block)) {
    (line.starts_with("$ ") ? session.commands : session.output) +=
        (line.starts_with("$ ") ? line.substr(2) : line) + "\n";
  }
  return session;
}

// The block after `marker` run in `dir`: its commands must write its output.
void expectTheBlockIsARealRun(const std::string& markdown, const std::string& marker,
                              const TemporaryDirectory& dir) {
  SCOPED_TRACE(marker);
  const Session session = sessionOf(blockAfter(markdown, marker));
  ASSERT_NE(session.commands, "");
  ProcessResult run = shell("export TZ=UTC\n" + session.commands, dir);
  EXPECT_EQ(run.exitStatus, 0) << session.commands << run.err;
  EXPECT_EQ(run.out, session.output);
}

// The commands the section shows, run in a copy of the example folder with the two images;
// the report they write is the report the section shows, and the table is the table it shows.
// Then the section for scripts and databases, in the same folder: the summary, and the table
// read by sqlite3 and by awk, a key that begins with a quote among its rows.
TEST(ReadmeSamples, TheDisketteImageRunsAndTheTableReadByScriptsAreRealRuns) {
  ProcessResult sqlite = runProcess("/bin/sh", {"-c", "command -v sqlite3"}, "", ".");
  ASSERT_EQ(sqlite.exitStatus, 0) << "sqlite3 is needed (apt-get install sqlite3)";
  TemporaryDirectory dir;
  copyExamples(dir);
  ProcessResult images = shell(kImages, dir);
  ASSERT_EQ(images.exitStatus, 0) << "making the images (mtools):\n" << images.err;
  const std::string markdown = readme();
  const Session pipeline = sessionOf(blockAfter(markdown, "## Checking disks and folders"));
  ASSERT_NE(pipeline.commands, "");
  ProcessResult run = shell("export TZ=UTC\n" + pipeline.commands, dir);
  ASSERT_EQ(run.exitStatus, 0) << pipeline.commands << run.err;
  EXPECT_EQ(withoutDates(blockAfter(markdown, "The report DISKS.TXT")),
            withoutDates(asShown(dir.read("DISKS.TXT"))));
  for (const char* marker : {"The same check as a table", "with a hand-written list whose",
                             "sqlite3 loads the table", "awk reads it"}) {
    expectTheBlockIsARealRun(markdown, marker, dir);
  }
  EXPECT_NE(dir.read("MATCHES.TSV").find("\n" "WISH.LST\t1\t\"WANTED\" LIS\t0\t\t\"WANTED\".LIS\n"),
            std::string::npos);
  EXPECT_NE(sessionOf(blockAfter(markdown, "sqlite3 loads the table")).output.find("\t\"WANTED\""),
            std::string::npos);
}

// The two questions of the section on what the library lacks, each answered by its command
// in a copy of the example folder.
TEST(ReadmeSamples, WhatTheLibraryLacksAndWhatNoDiskHoldsAreRealRuns) {
  TemporaryDirectory dir;
  copyExamples(dir);
  const std::string markdown = readme();
  ASSERT_NE(markdown.find("\n## What the library lacks, and what no disk holds\n"),
            std::string::npos);
  for (const char* marker : {"the first keeps the table to the names", "The second lists the"}) {
    expectTheBlockIsARealRun(markdown, marker, dir);
  }
}

// The archives and the CD-ROM image of the section "Archives and CD-ROM images": fixed file
// times, in UTC.
const std::string kArchives = R"(
export TZ=UTC
mkdir -p zip/docs zip/GAMES arc cd/QBASIC
file() { head -c "$2" /dev/zero | tr '\0' x > "$1"; touch -d "$3" "$1"; }
file zip/BASIC.ZIP 48213 '1998-12-02 08:00'
file zip/ALERT.BAS 1122 '1998-11-25 11:17'
file 'zip/docs/Read me first.txt' 2210 '1998-12-01 10:15'
file zip/GAMES/BRICKS.BAS 2876 '1998-10-11 19:42'
file arc/ASTRO.BAS 1277 '1998-09-04 18:04'
file arc/BUBBLES.BAS 3012 '1988-03-14 21:30'
file arc/SPACEWAR.EXE 20480 '1987-10-02 09:30'
file cd/readme.txt 412 '1998-11-30 20:00'
file 'cd/Long file names.txt' 980 '1998-12-01 10:15'
file cd/QBASIC/CIRCLES.BAS 1730 '1998-05-20 13:05'
file cd/QBASIC/COLOR1.BAS 804 '1997-02-17 16:50'
(cd zip && zip -qX ../SHARE.ZIP BASIC.ZIP ALERT.BAS docs/ 'docs/Read me first.txt' GAMES/ GAMES/BRICKS.BAS)
(cd arc && arc a ../OLDIES.ARC ASTRO.BAS BUBBLES.BAS SPACEWAR.EXE > /dev/null)
xorriso -as mkisofs -quiet -R -J -V SHAREWARE -o CDROM.ISO cd 2> /dev/null
rm -r zip arc cd
)";

// The run the section shows, in a copy of the example folder with the archives: its summary
// and the report it writes.
TEST(ReadmeSamples, TheArchiveRunIsARealRun) {
  TemporaryDirectory dir;
  copyExamples(dir);
  ProcessResult archives = shell(kArchives, dir);
  ASSERT_EQ(archives.exitStatus, 0) << "making the archives (zip, arc, xorriso):\n"
                                    << archives.err;
  const std::string markdown = readme();
  expectTheBlockIsARealRun(markdown, "### Archives and CD-ROM images", dir);
  EXPECT_EQ(withoutDates(blockAfter(markdown, "The report ARCHIVES.TXT")),
            withoutDates(asShown(dir.read("ARCHIVES.TXT"))));
}

}  // namespace
}  // namespace merv
