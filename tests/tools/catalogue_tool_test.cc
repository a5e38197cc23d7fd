// merv-catalogue's commands in-process, on files in memory: what they write, report and give
// as exit status.

#include "tools/catalogue_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "failure/failure.h"

namespace merv {
namespace {

// Drives runCatalogueTool in-process on files held in memory and checks its exit status, the bytes
// of the catalogue it leaves, and what it writes to the two output streams. A test sets up lists
// and a catalogue, calls run, then compares. The files last for the whole test while run empties
// the streams, so a loop removes or resets the catalogue wherever one left by an earlier case
// would change the outcome. The test of failed builds makes a new file system for each case
// instead. Expected records are spelled out byte by byte, so a change of record format shows up in
// many tests at once.
constexpr char kList[] = "LIST.TXT";
constexpr char kCatalogue[] = "LIB.DAT";
// The argument "-" reads the file stored under this path, so a test supplies standard input by
// setting its contents here.
constexpr char kStandardInput[] = "/dev/stdin";

class CatalogueToolTest : public ::testing::Test {
 protected:
  // Empties both streams first, so that out and err hold the text of the latest run alone. The
  // files are left as they are, which lets a second run meet the catalogue that the first one
  // wrote.
  int run(const std::vector<std::string>& arguments) {
    out.str("");
    err.str("");
    return runCatalogueTool(arguments, files, out, err);
  }
  // Counts line ends, not pieces of text: a message without its closing line end would count as 0,
  // so an expected 1 also proves that the line was finished.
  std::size_t errLines() const {
    std::string text = err.str();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  MemoryFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
};

// Expected only where a name was made upper case, as zip.exe is below; lists with upper-case names
// alone must not bring it up.
constexpr char kHint[] =
    "merv-catalogue: merv passes listing lines with lower-case names through unless a scripted "
    "run is given -i (--ignore-case)\n";

// The summary by default: the records of each list, one line a reason for skipped lines, the
// hint where names were in lower case; -v adds each skipped line, -q leaves only errors.
TEST_F(CatalogueToolTest, BuildSaysWhatItDidAsMuchAsItIsAsked) {
  files.setFile(kList, "# tools\nzip.exe  packer\nTOOLONGNAME.EXE x\nARC.EXE  archiver\n"
                       " Volume in drive A\n  2 file(s)  1,024 bytes\n");
  const std::string summary =
      "merv-catalogue: LIST.TXT: 2 records, 1 name in lower case made upper case\n"
      "merv-catalogue: 1 line skipped: more than 8 characters before the point\n"
      "merv-catalogue: 1 line skipped: begins with a blank\n"
      "merv-catalogue: 1 line skipped: a listing's totals\n" +
      std::string(kHint) +
      "merv-catalogue: wrote 2 records to LIB.DAT (record length 34, key width 32)\n";
  const std::string everyLine =
      "merv-catalogue: LIST.TXT, line 3: skipped, more than 8 characters before the point: "
      "TOOLONGNAME.EXE x\n"
      "merv-catalogue: LIST.TXT, line 5: skipped, begins with a blank:  Volume in drive A\n"
      "merv-catalogue: LIST.TXT, line 6: skipped, a listing's totals:   2 file(s)  1,024 bytes\n";
  const std::pair<const char*, std::string> cases[] = {
      {"", summary}, {"-v", everyLine + summary}, {"--verbose", everyLine + summary},
      {"-q", ""}, {"--quiet", ""}};
  // ARC stands second in the list but first in the catalogue. Name and extension take 12 bytes, a
  // blank and "archiver" bring it to 21, 11 blanks fill the key field to 32, and the line end
  // makes 34.
  std::string arc = "ARC      EXE archiver";
  std::string zip = "ZIP      EXE packer";
  for (const auto& [option, expected] : cases) {
    SCOPED_TRACE(option);
    files.removeFile(kCatalogue);
    std::vector<std::string> arguments = {"build", kList, kCatalogue};
    // The empty option stands for a run without one and is left out, since an empty argument would
    // itself be an operand. Others go in straight after the command.
    if (*option) arguments.insert(arguments.begin() + 1, option);
    EXPECT_EQ(run(arguments), kExitSuccess);
    EXPECT_EQ(files.contents(kCatalogue), arc + std::string(32 - arc.size(), ' ') + "\r\n" + zip +
                                              std::string(32 - zip.size(), ' ') + "\r\n");
    EXPECT_EQ(err.str(), expected);
    EXPECT_EQ(out.str(), "");
  }
}

// The library keeper's case: a listing of each disk, every record saying which disk holds the
// file; the records of all lists sorted together.
TEST_F(CatalogueToolTest, BuildTellsTheDiskOfEachFileByTheListsNameOrAGivenText) {
  files.setFile("lists/disk017.dir", "ALERT    BAS      1234 3-08-85  12:00p\n"
                                     "BOARD    BAS       512 3-08-85  12:00p\n");
  files.setFile("lists/DISK018.DIR", "ALERT    BAS      1234 3-08-85  12:00p\n");
  // Takes at most 32 characters: for a longer text the unsigned subtraction would wrap round to a
  // huge count and the string constructor would throw.
  auto record = [](const std::string& keyField) {
    return keyField + std::string(32 - keyField.size(), ' ') + "\r\n";
  };
  EXPECT_EQ(run({"build", "--disk-from-list", "lists/disk017.dir", "lists/DISK018.DIR",
                 kCatalogue}),
            kExitSuccess);
  // Runs of blanks shrink to one and the tag goes in behind the extension. For ALERT that is 12 +
  // 1 + 7 + 1 + 4 + 1 = 26 bytes, which leaves 6 for the date, so "3-08-85" loses its last digit;
  // BOARD's shorter size lets the date end exactly at 32. The two ALERT records differ first in
  // the tag, which therefore decides their order.
  EXPECT_EQ(files.contents(kCatalogue), record("ALERT    BAS DISK017 1234 3-08-8") +
                                            record("ALERT    BAS DISK018 1234 3-08-8") +
                                            record("BOARD    BAS DISK017 512 3-08-85"));
  EXPECT_EQ(err.str(), "merv-catalogue: lists/disk017.dir: 2 records\n"
                       "merv-catalogue: lists/DISK018.DIR: 1 record\n"
                       "merv-catalogue: wrote 3 records to LIB.DAT (record length 34, key width "
                       "32)\n");

  files.setFile(kStandardInput, "SPACEWAR.EXE  game\n");
  // A given tag may contain blanks, and it serves standard input, which has no name to take a tag
  // from.
  EXPECT_EQ(run({"build", "-d", "SHELF 3", "-", kCatalogue}), kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue), record("SPACEWAR EXE SHELF 3 game"));
}

// The tag of each list from where it is: its name, its folder, its path below the folder all
// lists share, its volume label; upper-cased and cut to 12. A given tag is kept as given.
TEST_F(CatalogueToolTest, BuildTakesEachListsTagFromWhereTheListIs) {
  // A list named without a folder gets its folder tag from the current folder, here BASIC after
  // upper-casing.
  files.setCurrentFolderName("basic");
  files.setFile("cd/BEEHIVE/GAMES/00-INDEX.TXT", "LADDER.ARC  53632  08-01-90  Climb\n");
  files.setFile("cd/SIMTEL/00-INDEX.TXT", "ZCHESS.COM   8192  08-01-90  Chess\n");
  files.setFile("00-INDEX.TXT", "OTHELLO.COM  11520  08-01-90  Othello\n");
  files.setFile("games-for-the-microbee/disk.dir", "RACER.ARC  49504  03-10-91  Cars\n");
  files.setFile("VOL.DIR", " Volume in drive A is LIBDISK 17 \nTETRIS   EXE  40000 4-01-86\n");
  files.setFile("NOVOL.DIR", " Volume in drive A has no label\nTETRIS   EXE  40000 4-01-86\n");
  // Unlike the helper in the test before, this one also cuts to 32, so expected texts may be
  // written out longer than the key field. "TETRIS   EXE LIBDISK 17 40000 4-01-86" has 37
  // characters and ends at "4-" in the record.
  auto record = [](const std::string& keyField) {
    return (keyField + std::string(32, ' ')).substr(0, 32) + "\r\n";
  };
  struct TagCase {
    std::vector<std::string> arguments;
    std::string records;
  };
  // With two lists the path tag drops the shared "cd": BEEHIVE\GAMES is 13 characters and loses
  // its S. With one list just its own folder, SIMTEL, remains. NOVOL.DIR has no label and falls
  // back on the list's name. The given tag "shelf 3-12ab" has exactly 12 characters and keeps its
  // lower case.
  const std::vector<TagCase> cases = {
      {{"--disk-from=list", "cd/SIMTEL/00-INDEX.TXT"}, record("ZCHESS   COM 00-INDEX Chess")},
      {{"--disk-from=folder", "cd/BEEHIVE/GAMES/00-INDEX.TXT", "cd/SIMTEL/00-INDEX.TXT"},
       record("LADDER   ARC GAMES Climb") + record("ZCHESS   COM SIMTEL Chess")},
      {{"--disk-from=folder", "00-INDEX.TXT"}, record("OTHELLO  COM BASIC Othello")},
      {{"--disk-from=folder", "games-for-the-microbee/disk.dir"},
       record("RACER    ARC GAMES-FOR-TH Cars")},
      {{"--disk-from=path", "cd/BEEHIVE/GAMES/00-INDEX.TXT", "cd/SIMTEL/00-INDEX.TXT"},
       record("LADDER   ARC BEEHIVE\\GAME Climb") + record("ZCHESS   COM SIMTEL Chess")},
      {{"--disk-from=path", "cd/SIMTEL/00-INDEX.TXT"}, record("ZCHESS   COM SIMTEL Chess")},
      {{"--disk-from=volume", "VOL.DIR", "NOVOL.DIR"},
       record("TETRIS   EXE LIBDISK 17 40000 4-01-86") +
           record("TETRIS   EXE NOVOL 40000 4-01-86")},
      {{"--disk=shelf 3-12ab", "cd/SIMTEL/00-INDEX.TXT"},
       record("ZCHESS   COM shelf 3-12ab Chess")},
      {{"--disk-from=folder", "--no-description", "cd/SIMTEL/00-INDEX.TXT"},
       record("ZCHESS   COM SIMTEL")},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    // The catalogue is not removed between cases: each run finds whole 34-byte records from the
    // one before and may replace them without --force.
    std::vector<std::string> arguments = {"build", "-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(kCatalogue);
    EXPECT_EQ(run(arguments), kExitSuccess) << err.str();
    EXPECT_EQ(files.contents(kCatalogue), c.records);
  }

  files.setFile(kStandardInput, " Volume in drive B is SPARE\nA.BAS\n");
  EXPECT_EQ(run({"build", "-q", "--disk-from=volume", "-", kCatalogue}), kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue), record("A        BAS SPARE"));
  files.setFile(kStandardInput, "B.BAS\n");
  // Without a label, standard input has no file name to fall back on. This shows only once the
  // input is read, so the status is a failure and not a usage error, and the catalogue of the
  // previous run must survive.
  EXPECT_EQ(run({"build", "-q", "--disk-from=volume", "-", kCatalogue}), kExitFailure);
  EXPECT_EQ(errLines(), 1u);
  EXPECT_EQ(files.contents(kCatalogue), record("A        BAS SPARE"));
}

// Command lines refused before anything is written: a tag wanted from the name or folder of
// standard input, standard input read twice, even under its two spellings, a tag that is empty,
// holds a tab or exceeds 12 characters, tags from two sources, an unknown source, and options that
// contradict each other or belong to another command. The check mark in two of the names has no
// code-page-437 form, so no tag can be made from it.
TEST_F(CatalogueToolTest, StandardInputHasNoNameOfItsOwn) {
  // Both inputs exist, so a refusal in the cases that read them comes from the arguments and not
  // from a file that cannot be opened.
  files.setFile(kStandardInput, "A.BAS\n");
  files.setFile(kList, "B.BAS\n");
  const std::vector<std::vector<std::string>> cases = {
      {"build", "--disk-from-list", "-", kCatalogue},
      {"build", "--disk-from-list", kList, "/dev/stdin", kCatalogue},
      {"build", "-", kList, "/dev/stdin", kCatalogue},
      {"build", "--disk=", kList, kCatalogue},
      {"build", "--disk=A\tB", kList, kCatalogue},
      {"build", "--disk=X", "--disk-from-list", kList, kCatalogue},
      {"build", "--disk=X", "--disk-from=volume", kList, kCatalogue},
      {"build", "--disk=ABCDEFGHIJKLM", kList, kCatalogue},
      {"build", "--disk-from=drive", kList, kCatalogue},
      {"build", "--disk-from=list", "--disk-from=folder", kList, kCatalogue},
      {"build", "--disk-from=folder", "-", kCatalogue},
      {"build", "--disk-from=list", "\xE2\x9C\x93.DIR", kCatalogue},
      {"build", "--disk-from=folder", "\xE2\x9C\x93/DISK.DIR", kCatalogue},
      {"build", "-q", "-v", kList, kCatalogue},
      {"build", kList, "-"},
      {"check", "--force", kCatalogue},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[1] + " " + arguments[2]);
    EXPECT_EQ(run(arguments), kExitUsage);
    EXPECT_EQ(errLines(), 1u);
    EXPECT_FALSE(files.exists(kCatalogue));
  }
}

// "build lists/*.TXT" names the last list as the catalogue: a file that does not look like a
// catalogue is not replaced unless --force says so.
TEST_F(CatalogueToolTest, BuildReplacesOnlyWhatLooksLikeACatalogueUnlessForced) {
  files.setFile(kList, "A.BAS\n");
  // Two lines of 10 bytes make 20, which is no multiple of 34, so the length alone gives this list
  // away.
  const std::string lastList = "B.BAS one\nC.BAS two\n";
  files.setFile("LAST.TXT", lastList);
  EXPECT_EQ(run({"build", kList, "LAST.TXT"}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: LAST.TXT does not look like a catalogue (its length is "
                       "not a whole number of 34-byte records); it is not overwritten without "
                       "--force\n");
  EXPECT_EQ(files.contents("LAST.TXT"), lastList);
  // 10 + 23 + 1 = 34 bytes passes the test of length; only the line end at byte 10, inside the
  // record, shows that this is a list.
  const std::string evenList = "B.BAS one\n" + std::string(23, 'x') + "\n";  // 34 bytes
  files.setFile("LAST.TXT", evenList);
  EXPECT_EQ(run({"build", kList, "LAST.TXT"}), kExitFailure);
  EXPECT_NE(err.str().find("(line ends stand inside its records)"), std::string::npos);
  EXPECT_EQ(files.contents("LAST.TXT"), evenList);
  // A catalogue of other records says which.
  const std::string wide = "B        BAS" + std::string(68, ' ') + "\r\n" + "C        BAS" +
                           std::string(68, ' ') + "\r\n";
  files.setFile("WIDE.DAT", wide);
  EXPECT_EQ(run({"build", kList, "WIDE.DAT"}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: WIDE.DAT does not look like a catalogue (its length is "
                       "not a whole number of 34-byte records); it is not overwritten without "
                       "--force; is 82 bytes a record? merv.par's record length must be the "
                       "catalogue's\n");
  EXPECT_EQ(files.contents("WIDE.DAT"), wide);

  for (const char* force : {"-f", "--force"}) {
    // Set again for each spelling: the first forced run turns LAST.TXT into a catalogue, which the
    // second could replace without any force.
    files.setFile("LAST.TXT", lastList);
    EXPECT_EQ(run({"build", force, kList, "LAST.TXT"}), kExitSuccess);
    EXPECT_EQ(files.contents("LAST.TXT")->size(), 34u);
  }
  // A catalogue, empty or not, is replaced without a word.
  files.setFile(kCatalogue, "");
  EXPECT_EQ(run({"build", "-q", kList, kCatalogue}), kExitSuccess);
  // LAST.TXT is by now a catalogue of one record and serves here as a list; LIB.DAT holds the
  // record of the run before, so this is the replacement of a catalogue that is not empty.
  EXPECT_EQ(run({"build", "-q", "LAST.TXT", kCatalogue}), kExitSuccess);
  EXPECT_EQ(err.str(), "");
}

// No catalogue is replaced by one of no records, or by one built from a file that is not text,
// unless an empty one is asked for; an empty list among others is a disk with nothing on it.
TEST_F(CatalogueToolTest, BuildRefusesAnEmptyResultAndAListThatIsNotText) {
  // Exactly 32 + 2 bytes, so it looks like a catalogue and could be replaced. A refusal below
  // therefore comes from the lists.
  const std::string old = "OLD      DAT the good catalogue \r\n";
  files.setFile("EMPTY.TXT", "");
  files.setFile("HEADINGS.TXT", " Volume in drive A has no label\n Directory of A:\\\n");
  // The length 16 is given because the zero bytes would otherwise end the string early. The
  // literal is split after \x7F since E is a hexadecimal digit and would be taken into the escape.
  // The good name behind the control bytes must not save the file.
  files.setFile("BINARY", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) + "A.BAS\n");
  files.setFile(kList, "A.BAS\n");
  struct Case {
    std::vector<std::string> lists;
    int status;
    // Compared with the end of the error text only, as these runs are not quiet and may report on
    // the lists first.
    std::string lastError;
  };
  const std::string noFile =
      "merv-catalogue: the lists name no file; LIB.DAT is as it was (--allow-empty writes an "
      "empty catalogue)\n";
  const std::string notText =
      "merv-catalogue: BINARY: not a text list (control bytes where text would be); nothing "
      "written\n";
  // --allow-empty lifts the refusal of an empty result but not that of a list that is not text.
  // One list with a record is enough for the empty one beside it to be accepted.
  const Case cases[] = {
      {{"EMPTY.TXT"}, kExitFailure, noFile},
      {{"EMPTY.TXT", "HEADINGS.TXT"}, kExitFailure, noFile},
      {{"BINARY"}, kExitFailure, notText},
      {{kList, "BINARY"}, kExitFailure, notText},
      {{"--allow-empty", "BINARY"}, kExitFailure, notText},
      {{"EMPTY.TXT", kList}, kExitSuccess, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lists.back());
    // Put back for each case, so that the comparison after a failure never depends on what an
    // earlier case wrote.
    files.setFile(kCatalogue, old);
    std::vector<std::string> arguments = {"build"};
    arguments.insert(arguments.end(), c.lists.begin(), c.lists.end());
    arguments.push_back(kCatalogue);
    EXPECT_EQ(run(arguments), c.status);
    if (c.status == kExitFailure) {
      EXPECT_TRUE(err.str().ends_with(c.lastError)) << err.str();
      EXPECT_EQ(files.contents(kCatalogue), old);
    }
  }
  EXPECT_EQ(run({"build", "--allow-empty", "EMPTY.TXT", "HEADINGS.TXT", kCatalogue}),
            kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue), "");
}

// A build puts a new file in the catalogue's place and does not write into the old one, so a
// second name for the old file keeps the old bytes. The warning appears even with -q. The second
// run finds a file with a single name and says nothing.
TEST_F(CatalogueToolTest, BuildWarnsThatOtherHardLinksKeepTheOldCatalogue) {
  const std::string old = "OLD      DAT the good catalogue \r\n";
  files.setFile(kList, "A.BAS\n");
  files.setFile(kCatalogue, old);
  files.linkFile(kCatalogue, "BACKUP.DAT");
  EXPECT_EQ(run({"build", "-q", kList, kCatalogue}), kExitSuccess);
  EXPECT_EQ(err.str(), "merv-catalogue: warning: LIB.DAT had 1 other hard link, which still "
                       "give the old catalogue\n");
  EXPECT_EQ(files.contents("BACKUP.DAT"), old);
  EXPECT_EQ(run({"build", "-q", kList, kCatalogue}), kExitSuccess);
  EXPECT_EQ(err.str(), "");
}

// Names and texts from the command line reach the terminal with their control bytes shown.
TEST_F(CatalogueToolTest, MessagesShowControlBytesOfTheArgumentsEscaped) {
  // The expected text holds a backslash, an x and two digits in place of the escape byte, so a
  // file name cannot steer the terminal through an error message.
  EXPECT_EQ(run({"build", "NO\x1b[2J.TXT", kCatalogue}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: NO\\x1b[2J.TXT: cannot open: No such file or directory\n");
  EXPECT_EQ(run({"check", "\x1b]0;x\x07"}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: \\x1b]0;x\\x07: cannot open: No such file or directory\n");
  EXPECT_EQ(run({"frob\x1b"}), kExitUsage);
  EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
}

// Each option overrides its own number alone; the other still comes from merv.par, here length 20
// and key width 14.
TEST_F(CatalogueToolTest, RecordLengthAndKeyWidthComeFromMervParUnlessAnOptionGivesThem) {
  files.setFile("merv.par", "20,14,80\r\nLIB.DAT\r\n");
  files.setFile(kList, "A.BAS alpha\n");
  struct Case {
    std::vector<std::string> options;
    std::string record;
  };
  // The line end follows the key field directly and blanks fill the rest: 14 + 2 + 4 = 20 in the
  // first case, 16 + 2 + 2 = 20 in the second. With length 14 the key field takes the whole record
  // and no line end is written.
  const std::vector<Case> cases = {
      {{}, "A        BAS a\r\n    "},
      {{"--key-width", "16"}, "A        BAS alp\r\n  "},
      {{"--record-length=14"}, "A        BAS a"},
      {{"--record-length", "16", "--key-width=12"}, "A        BAS\r\n  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    std::vector<std::string> arguments = {"build"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {kList, kCatalogue});
    files.removeFile(kCatalogue);  // a catalogue of other records would need --force
    EXPECT_EQ(run(arguments), kExitSuccess);
    EXPECT_EQ(files.contents(kCatalogue), c.record);
  }
}

TEST_F(CatalogueToolTest, UnreadableMervParLeavesWhatMervWouldUseWithAWarning) {
  files.setFile("merv.par", "20\r\n");  // item 2 missing: merv keeps 34 and 32
  files.setFile(kList, "A.BAS\n");
  // A merv.par that cannot be read through does not stop the build: it goes on with 34 and 32, and
  // the warning is the only sign that the file was not used.
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue)->size(), 34u);
  EXPECT_NE(err.str().find("merv.par: Input past end"), std::string::npos);
}

// A key width above the record length is refused wherever it comes from, but the status tells the
// source: a usage error for the option, a failure for merv.par. The bounds are inclusive, 0 to 34
// for a record of 34 bytes.
TEST_F(CatalogueToolTest, LayoutThatMervCannotUseIsRefused) {
  files.setFile(kList, "A.BAS\n");
  EXPECT_EQ(run({"build", "--key-width", "35", kList, kCatalogue}), kExitUsage);
  EXPECT_EQ(errLines(), 1u);
  files.setFile("merv.par", "34,40,80\r\n");
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitFailure);
  EXPECT_NE(err.str().find("key width 40 is outside 0 to the record length 34"), std::string::npos);
  EXPECT_FALSE(files.exists(kCatalogue));
}

// The message is the one about the lists, although these 6 bytes do not look like a catalogue
// either: the comparison with the lists comes first. Otherwise the user would be pointed to
// --force, which would destroy the list.
TEST_F(CatalogueToolTest, BuildRefusesToOverwriteItsOwnList) {
  files.setFile(kList, "A.BAS\n");
  EXPECT_EQ(run({"build", kList, kList}), kExitFailure);
  EXPECT_EQ(files.contents(kList), "A.BAS\n");
  EXPECT_EQ(err.str(), "merv-catalogue: LIST.TXT is one of the lists (LIST.TXT); it is not "
                       "overwritten\n");
}

TEST_F(CatalogueToolTest, BuildFailuresOfTheFilesAreReportedWithTheirName) {
  // The list has not been set yet, so opening it fails. The message names the list, and no empty
  // catalogue is left behind.
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: LIST.TXT: cannot open: No such file or directory\n");
  EXPECT_FALSE(files.exists(kCatalogue));

  files.setFile(kList, "A.BAS\nB.BAS\n");
  // The two records need 68 bytes. When the writing fails on the way, the part already written
  // must not stay under the catalogue's name.
  files.failWrites(kDiskFull, 40);
  EXPECT_EQ(run({"build", "-q", kList, kCatalogue}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: LIB.DAT: Disk full\n");
  EXPECT_FALSE(files.exists(kCatalogue));
}

// A new catalogue that cannot be made whole, or cannot take the old one's place, leaves the
// old one as it was: a full disk (the new file needs room beside the old one), a failing
// sync, a failing rename.
TEST_F(CatalogueToolTest, AFailedBuildLeavesTheOldCatalogueAsItWas) {
  const std::string old = "OLD      DAT the good catalogue \r\n";
  struct Case {
    const char* name;
    // Applied after the list and the old catalogue are in place, so that it strikes the tool's own
    // work and not the setting up.
    std::function<void(MemoryFileSystem&)> fault;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"disk full", [](MemoryFileSystem& f) { f.setCapacity(100); }, "LIB.DAT: Disk full"},
      {"sync fails", [](MemoryFileSystem& f) { f.failClose(kDiskMediaError); },
       "LIB.DAT: Disk Media Error"},
      {"rename fails", [](MemoryFileSystem& f) { f.failRename(kDiskWriteProtect); },
       "LIB.DAT: Disk Write Protect"},
  };
  for (const char* command : {"build", "add"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + ": " + c.name);
      // A new file system for each case keeps a fault set for one from reaching the next. run
      // works on the fixture's files and streams, so the tool is called directly here.
      MemoryFileSystem fresh;
      fresh.setFile(kList, "A.BAS\nB.BAS\n");
      fresh.setFile(kCatalogue, old);
      c.fault(fresh);
      std::ostringstream output, errors;
      EXPECT_EQ(runCatalogueTool({command, "-q", kList, kCatalogue}, fresh, output, errors),
                kExitFailure);
      EXPECT_EQ(fresh.contents(kCatalogue), old);
      EXPECT_EQ(errors.str(), "merv-catalogue: " + c.message + "\n");
    }
  }
}

// A new disk's list added to the catalogue: its records and the catalogue's sorted together,
// a record held already not added again; the same list a second time adds nothing.
TEST_F(CatalogueToolTest, AddPutsTheNewRecordsAmongTheOldOnesOnce) {
  auto record = [](const std::string& keyField) {
    return (keyField + std::string(32, ' ')).substr(0, 32) + "\r\n";
  };
  files.setFile("DISK1.DIR", "ALERT.BAS  alarm\nZAP.COM  zapper\n");
  // The first ALERT equals a record held already and is dropped. The last one has the same file
  // name but another text, and since whole records are compared it counts as new: 2 held and 2 new
  // make 4.
  files.setFile("DISK2.DIR", "ALERT.BAS  alarm\nBOARD.BAS  chess\nALERT.BAS  beeps\n");
  // Without this catalogue every check below would fail for the wrong reason, so the test stops
  // here if the build does.
  ASSERT_EQ(run({"build", "-q", "DISK1.DIR", kCatalogue}), kExitSuccess);
  EXPECT_EQ(run({"add", "DISK2.DIR", kCatalogue}), kExitSuccess);
  const std::string added = record("ALERT    BAS alarm") + record("ALERT    BAS beeps") +
                            record("BOARD    BAS chess") + record("ZAP      COM zapper");
  EXPECT_EQ(files.contents(kCatalogue), added);
  EXPECT_EQ(err.str(),
            "merv-catalogue: DISK2.DIR: 3 records, 1 of them in the catalogue already\n"
            "merv-catalogue: wrote 4 records, 2 of them new, to LIB.DAT (record length 34, key "
            "width 32)\n");

  EXPECT_EQ(run({"add", "DISK2.DIR", "DISK1.DIR", kCatalogue}), kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue), added);
  EXPECT_EQ(err.str(),
            "merv-catalogue: DISK2.DIR: all 3 records are in the catalogue already\n"
            "merv-catalogue: DISK1.DIR: all 2 records are in the catalogue already\n"
            "merv-catalogue: nothing to add; LIB.DAT is as it was\n");

  // The tag is part of the record: the same file on another disk is a new record.
  EXPECT_EQ(run({"add", "-q", "--disk=DISK1", "DISK1.DIR", kCatalogue}), kExitSuccess);
  // Both files of DISK1.DIR come in once more because the tag makes their records differ from the
  // untagged ones: 4 + 2 = 6.
  EXPECT_EQ(files.contents(kCatalogue)->size(), 6u * 34);
}

// add takes only a good catalogue of the record length it is given, and every failure leaves
// the catalogue as it was.
TEST_F(CatalogueToolTest, AddRefusesWhatItCannotAddToAndKeepsTheCatalogue) {
  const std::string good = "ALERT    BAS alarm              \r\n";
  auto wide = [](const std::string& keyField) {
    return keyField + std::string(80 - keyField.size(), ' ') + "\r\n";
  };
  const std::string wider = wide("ALERT    BAS alarm") + wide("ZAP      COM zapper");
  struct Case {
    const char* name;
    std::string catalogue;  // empty: none
    std::string list;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no catalogue", "", kList, "LIB.DAT: no such catalogue (build makes one)"},
      {"a list that is not there", good, "MISSING.DIR",
       "MISSING.DIR: cannot open: No such file or directory"},
      {"a list that is not text", good, "BINARY.DIR",
       "BINARY.DIR: not a text list (control bytes where text would be); nothing written"},
      {"no whole records", good + "ALERT", kList,
       "LIB.DAT: not a good catalogue of 34-byte records (merv-catalogue check says why); "
       "nothing added"},
      {"records of another length", wider, kList,
       "LIB.DAT: not a good catalogue of 34-byte records (merv-catalogue check says why); "
       "nothing added (is 82 bytes a record? merv.par's record length must be the "
       "catalogue's)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.removeFile(kCatalogue);
    // An empty text in the table means that there is no file at all, not an empty catalogue, which
    // would be a good one to add to.
    if (!c.catalogue.empty()) files.setFile(kCatalogue, c.catalogue);
    files.setFile(kList, "BOARD.BAS  chess\n");
    // Zero bytes in front of a good name: the list is refused as a whole, not merely the line they
    // stand in.
    files.setFile("BINARY.DIR", std::string(64, '\0') + "A.BAS\n");
    EXPECT_EQ(run({"add", "-q", c.list, kCatalogue}), kExitFailure);
    EXPECT_EQ(err.str(), "merv-catalogue: " + c.message + "\n");
    if (c.catalogue.empty()) {
      EXPECT_FALSE(files.exists(kCatalogue));
    } else {
      EXPECT_EQ(files.contents(kCatalogue), c.catalogue);
    }
  }
}

TEST_F(CatalogueToolTest, BuildWarnsOfEachLineThatLostCharactersToCodePage437) {
  files.setFile(kList, "A.TXT caf\xC3\xA9\nB.TXT \xE2\x9C\x93 done \xE2\x9C\x93\n");
  EXPECT_EQ(run({"build", "-v", kList, kCatalogue}), kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue), "A        TXT caf\x82               \r\n"
                                        "B        TXT ? done ?           \r\n");
  EXPECT_EQ(err.str(),
            "merv-catalogue: LIST.TXT, line 2: characters without a code-page-437 form written "
            "as \"?\": B.TXT ? done ?\n"
            "merv-catalogue: LIST.TXT: 2 records\n"
            "merv-catalogue: 1 line: characters without a code-page-437 form written as \"?\"\n"
            "merv-catalogue: wrote 2 records to LIB.DAT (record length 34, key width 32)\n");
}

TEST_F(CatalogueToolTest, BuildRefusesMoreRecordsThanMervReachesAndWritesNothing) {
  std::string list;
  // Numbers 0 to 32767 give 32768 different names, one more than the 32767 records that merv can
  // count.
  for (int i = 0; i < 32768; ++i) list += "F" + std::to_string(i) + ".DAT\n";
  files.setFile(kList, list);
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitFailure);
  EXPECT_FALSE(files.exists(kCatalogue));
  EXPECT_NE(err.str().find("32768 records"), std::string::npos);
}

// Each finding of check on its own line, then the verdict with the number of records.
TEST_F(CatalogueToolTest, CheckReportsWhatItFinds) {
  auto record = [](const std::string& keyField) {
    return keyField + std::string(32 - keyField.size(), ' ') + "\r\n";
  };
  const std::string a = record("A        BAS"), b = record("B        BAS");
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    int status;
    std::string report;
  };
  // The findings and the verdict go to standard output even when the status is a failure; standard
  // error stays empty. Repeated keys do not spoil a catalogue: a, a, a, b counts 2, one for each
  // record equal to the one in front. With key width 0 all keys are empty and thus equal, so 8193
  // records give 8192 repeats. The reach of 8192 records of 1024 bytes is 8 MiB.
  const Case cases[] = {
      {"good", a + b, {}, kExitSuccess,
       "LIB.DAT: 2 records of 34 bytes, key width 32: a good catalogue\n"},
      {"empty", "", {}, kExitSuccess,
       "LIB.DAT: 0 records of 34 bytes, key width 32: a good catalogue\n"},
      {"repeated keys", a + a + a + b, {}, kExitSuccess,
       "2 records repeat the key field of the record in front (no fault: merv reports each "
       "entry)\n"
       "LIB.DAT: 4 records of 34 bytes, key width 32: a good catalogue\n"},
      {"out of order", a + b + a, {}, kExitFailure,
       "record 3 is out of order: \"A        BAS                    \" sorts before \"B        "
       "BAS                    \" of record 2\n"
       "LIB.DAT: 3 records of 34 bytes, key width 32: not a good catalogue\n"},
      {"part record", a + "AB", {}, kExitFailure,
       "the file ends in 2 bytes that are no whole record of 34 bytes\n"
       "LIB.DAT: 1 record of 34 bytes, key width 32: not a good catalogue\n"},
      {"more than merv counts", std::string(32768, 'A'), {"--record-length=1", "--key-width=1"},
       kExitFailure,
       "merv counts more than 32767 records and fails with \"Overflow in line 1300\"; a scripted "
       "run refuses the catalogue before it starts\n"
       "32767 records repeat the key field of the record in front (no fault: merv reports each "
       "entry)\n"
       "LIB.DAT: 32768 records of 1 bytes, key width 1: not a good catalogue\n"},
      {"beyond merv's reach", std::string(8193 * 1024, 'A'),
       {"--record-length=1024", "--key-width=0"}, kExitFailure,
       "merv reaches at most 8192 records of 1024 bytes\n"
       "8192 records repeat the key field of the record in front (no fault: merv reports each "
       "entry)\n"
       "LIB.DAT: 8193 records of 1024 bytes, key width 0: not a good catalogue\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.setFile(kCatalogue, c.bytes);
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(kCatalogue);
    EXPECT_EQ(run(arguments), c.status);
    EXPECT_EQ(out.str(), c.report);
    EXPECT_EQ(err.str(), "");
  }
}

// A catalogue checked with a record length it was not built with: check names the one that
// fits, whether the records come out whole or not.
TEST_F(CatalogueToolTest, CheckNamesTheRecordLengthThatFits) {
  files.setFile("merv.par", "34,32,80\r\n");
  // 17 records of 82 bytes are 1394 bytes, which is also 41 whole records of 34, so the length
  // alone shows nothing wrong. 2 records are 164 bytes and leave 28 over. The right length must be
  // named in both situations.
  for (int records : {17, 2}) {
    SCOPED_TRACE(records);
    std::string wide;
    // Counting from 10 keeps the numbers at two digits, so the names F10 to F26 have equal length
    // and ascend, and the check with the right length can pass.
    for (int i = 10; i < 10 + records; ++i) {
      std::string keyField = "F" + std::to_string(i) + "      DAT a wide record";
      wide += keyField + std::string(80 - keyField.size(), ' ') + "\r\n";
    }
    files.setFile(kCatalogue, wide);
    EXPECT_EQ(run({"check", kCatalogue}), kExitFailure);
    // The leading line end in the searched text requires the hint to stand on a line of its own,
    // behind another finding.
    EXPECT_NE(out.str().find("\nis 82 bytes a record? merv.par's record length must be the "
                             "catalogue's\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(run({"check", "--record-length=82", "--key-width=80", kCatalogue}), kExitSuccess);
    EXPECT_EQ(out.str().find("a record?"), std::string::npos);
  }
}

// Checking must not create a missing file, and a folder gets a message of its own instead of a
// report, with nothing on standard output.
TEST_F(CatalogueToolTest, CheckRefusesWhatIsNoCatalogueFile) {
  EXPECT_EQ(run({"check", "NONE.DAT"}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: NONE.DAT: cannot open: No such file or directory\n");
  EXPECT_FALSE(files.exists("NONE.DAT"));
  files.makeDirectory("SUB");
  EXPECT_EQ(run({"check", "SUB"}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: SUB: not a regular file, so no catalogue\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(CatalogueToolTest, HelpAndVersionGoToStandardOutputWhereverTheyStand) {
  // Arguments are taken from left to right, so --help wins over the bad option behind it; the
  // opposite order is a usage error in the test that follows. Help also excuses the missing
  // catalogue of build, and "--he" is short for it.
  const std::vector<std::vector<std::string>> help = {
      {"--help"}, {"-h"}, {"build", kList, "--help"}, {"--help", "--bogus"}, {"--he"}};
  for (const auto& arguments : help) {
    SCOPED_TRACE(arguments.back());
    EXPECT_EQ(run(arguments), kExitSuccess);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the usage line.
    EXPECT_EQ(out.str().rfind("Usage: merv-catalogue build", 0), 0u);
    EXPECT_EQ(err.str(), "");
  }
  EXPECT_EQ(run({"check", "--version", "--help"}), kExitSuccess);
  EXPECT_EQ(out.str().rfind("merv-catalogue ", 0), 0u);
  // The first line end is also the last character, so the version is exactly one line and the
  // --help behind it added nothing.
  EXPECT_EQ(out.str().find('\n'), out.str().size() - 1);
  EXPECT_EQ(err.str(), "");
}

TEST_F(CatalogueToolTest, BadArgumentsGiveOneLineOnStandardErrorAndOpenNothing) {
  files.setFile(kList, "A.BAS\n");
  // An option without a value takes the next argument, so "--record-length LIST.TXT" fails on a
  // value that is no number. Numbers are decimal only, which rules out 0x22, and a length of 0 or
  // 40000 is out of range. An empty operand is refused as an argument and not tried as a file
  // name.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"make"},
      {"--bogus", "--help"},
      {"build", kList, kCatalogue, "--record-length"},
      {"build", "-x", kList, kCatalogue},
      {"build", kList},
      {"check"},
      {"build", "--width", "3", kList, kCatalogue},
      {"build", "--record-length", kList, kCatalogue},
      {"build", "--record-length", "0x22", kList, kCatalogue},
      {"build", "--record-length=", kList, kCatalogue},
      {"build", "--key-width", "-1", kList, kCatalogue},
      {"check", "--record-length", "40000", kCatalogue},
      {"check", "--record-length", "0", kCatalogue},
      {"build", kList, ""},
      {"check", ""},
  };
  for (const auto& arguments : cases) {
    // The trace is joined from all arguments because the first case has none to index.
    std::string joined;
    for (const std::string& a : arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    EXPECT_EQ(run(arguments), kExitUsage);
    EXPECT_EQ(errLines(), 1u);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(files.exists(kCatalogue));
  }
}

// Options anywhere, in either form, a unique abbreviation, and "--" before operands that
// begin with "-".
TEST_F(CatalogueToolTest, OptionsFollowTheUsualRules) {
  files.setFile(kList, "A.BAS alpha\n");
  files.setFile("-LIST", "B.BAS beta\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string catalogue;
  };
  // Key width 15 of 16 leaves one byte, too few for a line end, so it is a blank; with 13 of 16
  // the line end fits and one blank follows. Of two values for one option the last counts: 14
  // would be too short for key width 16. Options may also stand before the command or after the
  // operands.
  const std::vector<Case> cases = {
      {{"build", "--record-length=16", "--key-width=15", kList, kCatalogue}, "A        BAS al "},
      {{"--record-length", "16", "--key-width", "16", "build", kList, kCatalogue},
       "A        BAS alp"},
      {{"build", kList, kCatalogue, "--key-width", "12", "--record-length=14"},
       "A        BAS\r\n"},
      {{"build", "--rec=16", "--key=13", kList, kCatalogue}, "A        BAS \r\n "},
      {{"build", "--record-length", "14", "--record-length", "16", "--key-width=16", kList,
        kCatalogue},
       "A        BAS alp"},
      {{"build", "--", "-LIST", kCatalogue}, "B        BAS beta               \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalogue);
    // Record lengths differ between the cases, so a catalogue left by one could be refused as the
    // target of the next for want of --force.
    files.removeFile(kCatalogue);
    EXPECT_EQ(run(c.arguments), kExitSuccess) << err.str();
    EXPECT_EQ(files.contents(kCatalogue), c.catalogue);
  }
}

}  // namespace
}  // namespace merv
