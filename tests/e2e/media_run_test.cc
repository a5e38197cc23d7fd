// Diskette images and folders named as compare files, end to end with the real tools: images
// made by mformat and mcopy, a catalogue built by merv-catalogue, a scripted run over images
// and a folder, the dialogue, and damaged images refused by the checks or listed as far as
// they read.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/diskette_files.h"
#include "support/process.h"
#include "support/transcript.h"

namespace merv {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;
namespace fs = std::filesystem;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kCatalogueTool = MERV_CATALOGUE_EXECUTABLE;

ProcessResult shell(const std::string& command, const TemporaryDirectory& dir) {
  return runProcess("/bin/sh", {"-c", "set -e; export MTOOLS_SKIP_CHECK=1; " + command}, "",
                    dir.path());
}

// DISK1.IMG (FAT12, label DISK1): a subfolder, a long name, a lower-case name, a deleted
// file; DISK2.IMG (FAT16); FLOPPY, a folder with a subfolder, a long name, a link; and the
// catalogue LIB.DAT.
void makeLibrary(const TemporaryDirectory& dir) {
  testing::writeDisketteFiles(dir, testing::kDisketteList + "NOWHERE.TXT  on no disk\n");
  ProcessResult made = shell(
      "mformat -C -f 1440 -v DISK1 -N 1 -i DISK1.IMG ::\n"
      "mmd -i DISK1.IMG ::GAMES ::GAMES/SUB\n"  // clusters 2 and 3
      "mcopy -i DISK1.IMG ALERT.BAS SPACEWAR.EXE readme.txt 'Lower case long name.txt' ::\n"
      "mcopy -i DISK1.IMG PXFILE.CPP ::GONE.CPP; mdel -i DISK1.IMG ::GONE.CPP\n"
      "mcopy -i DISK1.IMG BRICKS.BAS ::GAMES\n"
      "mformat -C -T 65536 -h 4 -s 32 -v DISK2 -N 2 -i DISK2.IMG ::\n"
      "mcopy -i DISK2.IMG ALERT.BAS PXFILE.CPP ::\n"
      "mkdir -p FLOPPY/sub FLOPPY/empty; cp ALERT.BAS FLOPPY/; cp BRICKS.BAS "
      "FLOPPY/sub/bricks.bas\n"
      "cp readme.txt 'FLOPPY/Long name.bas'; ln -s ../ALERT.BAS FLOPPY/sub/alert.lnk\n",
      dir);
  ASSERT_EQ(made.exitStatus, 0) << made.err << " (mtools is needed: scripts/ensure-tools)";
  ProcessResult built =
      runProcess(kCatalogueTool, {"build", "list.txt", "LIB.DAT"}, "", dir.path());
  ASSERT_EQ(built.exitStatus, 0) << built.err;
}

using Row = std::tuple<std::string, std::string, bool>;  // listing, key, found

std::set<Row> tableRows(const std::string& table) {
  std::set<Row> rows;
  std::size_t start = table.find('\n') + 1;  // after the header
  while (start < table.size()) {
    const std::size_t end = table.find('\n', start);
    std::vector<std::string> fields;
    std::size_t field = start;
    for (std::size_t tab = table.find('\t', field); tab < end; tab = table.find('\t', field)) {
      fields.push_back(table.substr(field, tab - field));
      field = tab + 1;
    }
    fields.push_back(table.substr(field, end - field));
    if (fields.size() >= 4) rows.emplace(fields[0], fields[2], fields[3] != "0");
    start = end + 1;
  }
  return rows;
}

TEST(MediaRun, AScriptedRunOverImagesAndAFolderFindsTheFilesTheyHold) {
  TemporaryDirectory dir;
  makeLibrary(dir);
  ProcessResult run = runProcess(kMerv,
                                 {"-c", "LIB.DAT", "-o", "REP.TXT", "--matches", "-", "--summary",
                                  "-n", "12", "DISK1.IMG", "DISK2.IMG", "FLOPPY"},
                                 "", dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Only file lines are looked up: no heading, total or folder, no alias, no long name.
  EXPECT_EQ(tableRows(run.out), (std::set<Row>{{"DISK1.IMG", "ALERT    BAS", true},
                                               {"DISK1.IMG", "SPACEWAR EXE", false},
                                               {"DISK1.IMG", "README   TXT", false},
                                               {"DISK1.IMG", "BRICKS   BAS", true},
                                               {"DISK2.IMG", "ALERT    BAS", true},
                                               {"DISK2.IMG", "PXFILE   CPP", true},
                                               {"FLOPPY", "ALERT    BAS", true},
                                               {"FLOPPY", "BRICKS   BAS", true},
                                               {"FLOPPY", "ALERT    LNK", false}}));
  EXPECT_EQ(run.err,
            "DISK1.IMG: 18 lines, 4 looked up, 2 found, 3 entries; medium: FAT12 \"DISK1\", "
            "2 folders, 5 files; not looked up: 1 long names\n"
            "DISK2.IMG: 7 lines, 2 looked up, 2 found, 3 entries; medium: FAT16 \"DISK2\", "
            "0 folders, 2 files\n"
            "FLOPPY: 17 lines, 3 looked up, 2 found, 3 entries; medium: folder, 2 folders, 4 "
            "files; not looked up: 1 long names\n"
            "total: 3 files, 42 lines, 9 looked up, 6 found, 9 entries\n");
}

TEST(MediaRun, TheDialogueListsAnImageNamedAtTheCompareFileQuestion) {
  TemporaryDirectory dir;
  makeLibrary(dir);
  ProcessResult run = runProcess(kMerv, {}, "LIB.DAT\nREP.TXT\nDISK1.IMG\n12\n\n", dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  const std::string report = testing::reportText(dir.read("REP.TXT"));
  EXPECT_NE(report.find("# of significant char:  12 \r\n"
                        " \r\n Volume in drive A is DISK1\r\n\r\n Directory of A:\\\r\n\r\n"
                        "ALERT    BAS       1122  "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("LOWERC~1 TXT          5  "), std::string::npos);
  EXPECT_NE(report.find(" Lower case long name.txt\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\n\r\n Directory of A:\\GAMES\r\n\r\nBRICKS   BAS          9  "),
            std::string::npos);
  EXPECT_NE(report.find("......... BRICKS   BAS wall game"), std::string::npos);
  EXPECT_EQ(report.find("GONE"), std::string::npos);
}

// Standard input is never looked at as a medium: an image piped in is read as its bytes.
TEST(MediaRun, AnImageOnStandardInputIsNoMedium) {
  TemporaryDirectory dir;
  makeLibrary(dir);
  ProcessResult run = runProcess(kMerv, {"-c", "LIB.DAT", "-o", "REP.TXT", "-n", "12", "-"},
                                 dir.read("DISK1.IMG"), dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(dir.read("REP.TXT").find("Directory of A:"), std::string::npos);
}

// The bytes at `offset` of a file set to `bytes`.
void patch(const TemporaryDirectory& dir, const std::string& name, std::size_t offset,
           std::string_view bytes) {
  std::string image = dir.read(name);
  image.replace(offset, bytes.size(), bytes);
  dir.write(name, image);
}

constexpr std::size_t kRoot = 19 * 512;  // the root folder of a 1.44 MB diskette
constexpr std::size_t kCluster2 = 33 * 512;

struct DamageCase {
  const char* name;
  std::function<void(const TemporaryDirectory&)> damage;  // makes BAD.IMG of DISK1.IMG
  const char* line;
};

const DamageCase kDamage[] = {
    {"an image that ends too soon",
     [](const TemporaryDirectory& dir) {
       dir.write("BAD.IMG", dir.read("DISK1.IMG").substr(0, 16000));
     },
     "the image ends inside folder \\GAMES (byte 16896)"},
    {"a folder that holds itself",
     [](const TemporaryDirectory& dir) {
       fs::copy_file(dir.path() / "DISK1.IMG", dir.path() / "BAD.IMG");
       const std::size_t sub = dir.read("BAD.IMG").find("SUB        ", kCluster2);
       patch(dir, "BAD.IMG", sub + 26, std::string("\x02\x00", 2));
     },
     "the chain of folder \\GAMES\\SUB comes back to cluster 2, read already"},
    {"a chain that leaves the volume",
     [](const TemporaryDirectory& dir) {
       fs::copy_file(dir.path() / "DISK1.IMG", dir.path() / "BAD.IMG");
       const std::size_t games = dir.read("BAD.IMG").find("GAMES      ", kRoot);
       patch(dir, "BAD.IMG", games + 26, std::string("\xF0\x0F", 2));
     },
     "the chain of folder \\GAMES leaves the volume (cluster 4080)"},
    {"a boot sector with sizes no volume has",
     [](const TemporaryDirectory& dir) {
       fs::copy_file(dir.path() / "DISK1.IMG", dir.path() / "BAD.IMG");
       patch(dir, "BAD.IMG", 17, "\xFF\xFF");
     },
     "the boot sector gives sizes that no FAT volume has"},
};

TEST(MediaRun, ADamagedMediumIsRefusedByTheChecksWithWhatIsDamaged) {
  for (const DamageCase& c : kDamage) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    makeLibrary(dir);
    c.damage(dir);
    ProcessResult run =
        runProcess(kMerv, {"-c", "LIB.DAT", "-o", "REP.TXT", "-n", "12", "DISK1.IMG", "BAD.IMG"},
                   "", dir.path(), std::chrono::seconds(60));
    EXPECT_EQ(run.exitStatus, 2);
    const std::string kind = std::string(c.line).starts_with("the boot") ? "FAT" : "FAT12";
    EXPECT_EQ(run.err,
              "merv: BAD.IMG: a " + kind + " volume that cannot be read whole: " + c.line + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "REP.TXT"));
  }
}

// Without the checks (the dialogue) the listing goes as far as the medium reads, says where
// it stopped, and the run goes on; at the stop the exit status says it was not all read.
TEST(MediaRun, ADamagedMediumInTheDialogueIsListedAsFarAsItReads) {
  for (const DamageCase& c : kDamage) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    makeLibrary(dir);
    c.damage(dir);
    ProcessResult run = runProcess(kMerv, {}, "LIB.DAT\nREP.TXT\nBAD.IMG\n12\nDISK2.IMG\n\n",
                                   dir.path(), std::chrono::seconds(60));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.out.ends_with("\n\nSTOP in line 560\n\n")) << run.out;
    const std::string report = testing::reportText(dir.read("REP.TXT"));
    EXPECT_NE(report.find(std::string("\r\n\r\n *** the rest of BAD.IMG could not be read: ") +
                          c.line + "\r\n\f\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Compare filename: DISK2.IMG"), std::string::npos);
  }
}

// merv-catalogue takes the same media as lists: one record a file, made from the directory,
// the medium's own name or its label as the disk, the file's place after it; a damaged
// medium writes nothing.
TEST(MediaRun, MediaAreListsForMervCatalogue) {
  TemporaryDirectory dir;
  makeLibrary(dir);
  ProcessResult built =
      runProcess(kCatalogueTool, {"build", "--disk-from-list", "DISK1.IMG", "FLOPPY", "CAT.DAT"},
                 "", dir.path());
  ASSERT_EQ(built.exitStatus, 0) << built.err;
  EXPECT_EQ(built.err,
            "merv-catalogue: DISK1.IMG: 4 records\n"
            "merv-catalogue: FLOPPY: 3 records\n"
            "merv-catalogue: 1 line skipped: merv never looks this name up (a leading \"-\" or a "
            "character above code 95)\n"
            "merv-catalogue: 1 line skipped: no 8.3 name (a long name only)\n"
            "merv-catalogue: wrote 7 records to CAT.DAT (record length 34, key width 32)\n");
  EXPECT_EQ(dir.read("CAT.DAT"),
            "ALERT    BAS DISK1 ALERT.BAS    \r\n"
            "ALERT    BAS FLOPPY ALERT.BAS   \r\n"
            "ALERT    LNK FLOPPY SUB\\ALERT.LN\r\n"
            "BRICKS   BAS DISK1 GAMES\\BRICKS.\r\n"
            "BRICKS   BAS FLOPPY SUB\\BRICKS.B\r\n"
            "README   TXT DISK1 README.TXT   \r\n"
            "SPACEWAR EXE DISK1 SPACEWAR.EXE \r\n");
  // The image's label, whatever the file is called; a folder has none, so its name stands.
  dir.write("SHELF.IMG", dir.read("DISK1.IMG"));
  ProcessResult labelled = runProcess(
      kCatalogueTool, {"build", "-q", "--disk-from=volume", "--no-description", "SHELF.IMG",
                       "FLOPPY", "VOL.DAT"},
      "", dir.path());
  ASSERT_EQ(labelled.exitStatus, 0) << labelled.err;
  EXPECT_EQ(dir.read("VOL.DAT").substr(0, 68),
            "ALERT    BAS DISK1              \r\n"
            "ALERT    BAS FLOPPY             \r\n");

  kDamage[0].damage(dir);
  ProcessResult refused =
      runProcess(kCatalogueTool, {"build", "DISK1.IMG", "BAD.IMG", "CAT.DAT"}, "", dir.path());
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.err.find("merv-catalogue: BAD.IMG: a FAT12 volume that cannot be read whole "
                             "(the image ends inside folder \\GAMES (byte 16896)); nothing "
                             "written\n"),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(dir.read("CAT.DAT").starts_with("ALERT    BAS DISK1 "));
}

}  // namespace
}  // namespace merv
