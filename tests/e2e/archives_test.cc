// Archives and CD-ROM images checked against a catalogue with the real tools a user has: a
// ZIP, an ARC, an LZH, an LBR, an ISO 9660 image and a 7z in one scripted run and in the
// dialogue; a machine without libarchive; and hostile archives, refused or listed as far as
// they go, never a hang.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/archive_bytes.h"
#include "support/process.h"
#include "support/transcript.h"

namespace merv {
namespace {

using testing::ArchivedFile;
using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kCatalogueTool = MERV_CATALOGUE_EXECUTABLE;
// The programs as a machine without libarchive runs them. The sanitizers' runtime then comes
// after the preloaded library, which their start-up check would otherwise refuse.
const std::string kWithoutLibarchive = "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                                       std::string(MERV_WITHOUT_LIBARCHIVE) + " ";
constexpr auto kPatience = std::chrono::seconds(60);  // only catches a hang

ProcessResult shell(const std::string& command, const TemporaryDirectory& dir) {
  return runProcess("/bin/sh", {"-c", command}, "", dir.path(), kPatience);
}

std::string missingTools() { return testing::missingCommands({"zip", "arc", "xorriso", "7z"}); }

const std::string kList =
    "ALERT.BAS    QBasic source 98 Q\n"
    "BRICKS.BAS   wall game\n"
    "CPMTOOL.COM  CP/M utility\n"
    "GUIDE.DOC    user guide\n"
    "PXFILE.CPP   C++ source 95 W\n"
    "SEVEN.TXT    notes\n"
    "SPACEWAR.EXE the game\n";

// Each medium with the files it holds, some in the catalogue, some not.
class ArchiveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = missingTools();
    ASSERT_EQ(missing, "") << "the archive tests need" << missing
                           << " (scripts/ensure-tools installs them)";
    ASSERT_EQ(shell("set -e\n"
                    "mkdir -p z/docs iso/games seven\n"
                    "echo a > z/ALERT.BAS; echo g > z/docs/guide.doc\n"
                    "echo l > 'z/A long name.text'; echo n > z/NOTCAT.TXT\n"
                    "(cd z && zip -qr ../T.ZIP .)\n"
                    "echo s > SPACEWAR.EXE; echo o > OTHER.COM; arc a T.ARC SPACEWAR.EXE "
                    "OTHER.COM > /dev/null\n"
                    "echo b > iso/games/BRICKS.BAS; echo r > iso/readme.txt\n"
                    "xorriso -as mkisofs -quiet -J -R -V SHAREWARE -o T.ISO iso\n"
                    "echo 7 > seven/SEVEN.TXT; echo a > seven/ALERT.BAS\n"
                    "(cd seven && 7z a -bd -bso0 ../T.7Z .)\n",
                    dir_)
                  .exitStatus,
              0);
    dir_.write("T.LZH", testing::lzhArchive(
                            {{"PXFILE.CPP", "int main() {}\r\n"}, {"DOCS\\LZHONLY.TXT", "x"}}));
    dir_.write("T.LBR", testing::lbrLibrary({{"CPMTOOL.COM", "\xC3\0\x01"}, {"README.DQC", "q"}}));
    dir_.write("list.txt", kList);
    ProcessResult built =
        runProcess(kCatalogueTool, {"build", "list.txt", "LIB.DAT"}, "", dir_.path());
    ASSERT_EQ(built.exitStatus, 0) << built.err;
  }

  TemporaryDirectory dir_;
};

// The found rows of a table of matches: "LISTING KEY".
std::set<std::string> foundRows(const std::string& table) {
  std::set<std::string> found;
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (fields.size() >= 4 && fields[3] != "0") found.insert(fields[0] + " " + fields[2]);
  }
  return found;
}

TEST_F(ArchiveRun, OneScriptedRunFindsExactlyWhatTheCatalogueHolds) {
  ProcessResult run = runProcess(kMerv,
                                 {"-c", "LIB.DAT", "-o", "REPORT.TXT", "-n", "12", "--matches=-",
                                  "T.ZIP", "T.ARC", "T.LZH", "T.LBR", "T.ISO", "T.7Z"},
                                 "", dir_.path(), kPatience);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(foundRows(run.out),
            (std::set<std::string>{"T.ZIP ALERT    BAS", "T.ZIP GUIDE    DOC", "T.ARC SPACEWAR EXE",
                                   "T.LZH PXFILE   CPP", "T.LBR CPMTOOL  COM", "T.ISO BRICKS   BAS",
                                   "T.7Z SEVEN    TXT", "T.7Z ALERT    BAS"}));
  // The long name of the ZIP and the folders are in the report, looked up never.
  const std::string report = dir_.read("REPORT.TXT");
  for (const char* text : {" Volume in drive A is SHAREWARE", " Directory of A:\\games",
                           " Directory of A:\\DOCS", "A long name.text"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text;
  }
}

TEST_F(ArchiveRun, TheDialogueListsAZipNamedAtTheCompareFileQuestion) {
  ProcessResult run =
      runProcess(kMerv, {}, "LIB.DAT\rREPORT.TXT\rT.ZIP\r12\r\r", dir_.path(), kPatience);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string report = dir_.read("REPORT.TXT");
  EXPECT_NE(report.find(" Directory of A:\\DOCS\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("ALERT    BAS          2"), std::string::npos) << report;
  EXPECT_NE(report.find("ALERT    BAS QBasic source 98 Q"), std::string::npos) << report;
}

// A catalogue built from the same media holds every file of them that a run looks up.
TEST_F(ArchiveRun, ACatalogueBuiltFromTheMediaFindsEveryNameTheyList) {
  const std::vector<std::string> media{"T.ZIP", "T.ARC", "T.LZH", "T.LBR", "T.ISO", "T.7Z"};
  std::vector<std::string> build{"build"};
  build.insert(build.end(), media.begin(), media.end());
  build.push_back("MEDIA.DAT");
  ProcessResult built = runProcess(kCatalogueTool, build, "", dir_.path(), kPatience);
  ASSERT_EQ(built.exitStatus, 0) << built.err;
  std::vector<std::string> check{"-c", "MEDIA.DAT", "-o", "R.TXT", "-n", "12", "--matches=-"};
  check.insert(check.end(), media.begin(), media.end());
  ProcessResult run = runProcess(kMerv, check, "", dir_.path(), kPatience);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(foundRows(run.out).size(), 13u) << run.out;            // each file with an 8.3 name
  EXPECT_EQ(run.out.find("\t0\t"), std::string::npos) << run.out;  // no name not found

  ProcessResult refused =
      shell(kWithoutLibarchive + kCatalogueTool + " build T.ARC T.ZIP NEW.DAT", dir_);
  EXPECT_NE(refused.exitStatus, 0);
  EXPECT_NE(refused.err.find("T.ZIP: archives and CD-ROM images are read with libarchive"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NEW.DAT"));
}

// A machine without libarchive, as a test makes one: a preloaded library refuses its loading.
// ARC and LBR need no library and run as before.
TEST_F(ArchiveRun, WithoutLibarchiveTheChecksRefuseAnArchiveInOneLine) {
  const std::string merv = kWithoutLibarchive + kMerv + " -q -c LIB.DAT -o REPORT.TXT -n 12 ";
  ProcessResult refused = shell(merv + "T.ZIP T.ARC", dir_);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err,
            "merv: T.ZIP: archives and CD-ROM images are read with libarchive, which this "
            "machine lacks (install the package libarchive13)\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "REPORT.TXT"));
  ProcessResult own = shell(merv + "T.ARC T.LBR", dir_);
  EXPECT_EQ(own.exitStatus, 0) << own.err;
}

std::string patched(std::string bytes, std::size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

std::string word32(std::uint32_t value) {
  std::string bytes;
  testing::putLittleEndian(bytes, value, 4);
  return bytes;
}

// Each hostile archive is refused by the checks in one line (exit 2) or listed as far as it
// goes (exit 0); none hangs.
TEST_F(ArchiveRun, HostileArchivesAreRefusedOrListedNeverAHang) {
  const std::string zip = dir_.read("T.ZIP");
  const std::size_t end = zip.rfind("PK\x05\x06");
  const std::size_t central = zip.find("PK\x01\x02");
  const std::string arc = testing::arcArchive({{"A.TXT", "one"}, {"B.TXT", "two"}});
  const std::string lbr = testing::lbrLibrary({{"A.TXT", "x"}});
  const auto huge7z = testing::sevenZipWithHeaderSize(dir_.read("T.7Z"), 1ull << 40);
  const auto vast7z = testing::sevenZipWithHeaderSize(dir_.read("T.7Z"), 1ull << 62);
  ASSERT_TRUE(huge7z && vast7z) << "7z wrote no encoded header";
  struct Row {
    const char* name;
    std::string bytes;
    int exitStatus;
    const char* says;  // in the one line of a refusal
  } rows[] = {
      {"COUNT.ZIP", patched(zip, end + 8, "\xFF\xFF\xFF\xFF"), 0, ""},
      {"OFFSET.ZIP", patched(zip, end + 16, word32(0x7FFFFFFF)), 0, ""},
      {"SIZE.ZIP", patched(zip, end + 12, word32(0xFFFFFFF0)), 2, "a ZIP archive"},
      {"SELF.ZIP", patched(zip, central + 42, word32(static_cast<std::uint32_t>(central))), 2,
       "Damaged Zip archive"},
      {"NAME.ZIP", patched(zip, central + 28, "\xFF\xFF"), 2, "a ZIP archive"},
      {"NAMES.ZIP", testing::zipArchive({{"../../evil.txt", "x"}, {"ctl\x01\x07name.txt", "y"}}), 0,
       ""},
      {"PAST.ARC", patched(arc, 15, word32(0x7FFFFFF0)), 2, "an ARC archive"},
      {"CUT.ARC", arc.substr(0, arc.size() - 10), 2, "runs past the end"},
      {"LONG.LBR", patched(lbr, 14, "\xFF\x7F"), 2, "longer than the file"},
      {"HUGE.7Z", *huge7z, 2, "a 7z archive"},
      {"VAST.7Z", *vast7z, 2, "a 7z archive"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dir_.write(row.name, row.bytes);
    ProcessResult run =
        runProcess(kMerv, {"-q", "-c", "LIB.DAT", "-o", "R.TXT", "-n", "12", row.name}, "",
                   dir_.path(), kPatience);
    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.err;
    if (row.exitStatus == 2) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace merv
