// Scripted runs through the real executable: the answers on the command line give the screen
// and the report of the same answers piped in, byte for byte; answers that cannot work are
// refused before any file is touched; a failure names its file on standard error.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fifo_writer.h"
#include "support/process.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

// Compares scripted runs, whose answers stand on the command line, with the same answers piped
// into the dialogue, and checks how a scripted run is refused, warned, failed or interrupted. Each
// case gets fresh directories filled by writeLibrary, and a snapshot of names and bytes shows
// whether a refused run touched anything. The exit status tells the endings apart: 0 for a run
// that reached its stop, 1 for a failure on the way, 2 for a refusal before the start and 130 for
// a break or an ending signal.
const std::string kMerv = MERV_EXECUTABLE;

// The first two items are the default catalogue and report, used when -c and -o are not given. The
// quoted text and "end" are the opening and closing texts of the report.
const std::string kParameters =
    testing::parameterFile({"LIB.DAT", "REP.TXT", "\"Check of the December mailing\"", "end"});
// Two records are added to the three of the example, which makes the 5 that the record count shows
// in the signal test. Each is 32 characters and CR LF, 34 bytes, and they follow BRICKS in key
// order.
const std::string kCatalogue = testing::kExampleCatalogue +
                               "FOO      DQC quick C sample     \r\n"
                               "GAMES    LBR library of games   \r\n";
// FOO.DQX agrees with the catalogue's FOO.DQC in the first eight characters and differs in the
// extension, so the runs with 8 and with 12 significant characters have a different answer to
// give.
const std::string kListing =
    " Volume in drive A is MAILING\r\n"
    "ALERT    BAS     1122  11-25-98  11:17a\r\n"
    "FOO      DQX      512   1-01-98  12:00p\r\n"
    "GAMES    LBR    40960   3-08-97   9:15a\r\n"
    "MISSING  BAS      100   1-01-98  12:00p\r\n";
// The middle name is in lower case; it is the 1 name that kWantedWarning counts.
const std::string kDotted = "BRICKS.BAS\r\nreadme.1st\r\nALERT.BAS\r\n";

// The files of a directory, by name, with their bytes; folders as "<dir>".
using Snapshot = std::map<std::string, std::string>;

// Folders are entered and names are kept relative to the directory, so snapshots of two different
// directories can be compared. The map sorts the names, which makes the order of reading
// irrelevant.
Snapshot snapshot(const TemporaryDirectory& dir) {
  Snapshot files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    files[name] = entry.is_directory() ? "<dir>" : dir.read(name);
  }
  return files;
}

void writeLibrary(const TemporaryDirectory& dir) {
  dir.write("merv.par", kParameters);
  dir.write("LIB.DAT", kCatalogue);
  dir.write("DISK1.DIR", kListing);
  dir.write("WANTED.LST", kDotted);
  // The same listing with the end mark 1A behind it, so that one compare file ends with the mark
  // and the others without.
  dir.write("DISK3.DIR", kListing + "\x1A");
}

// The report with the date of its headings blanked, so that two runs a midnight apart compare.
std::string withoutDates(std::string text) {
  const std::string title = "compare program -   ";
  for (std::size_t at = text.find(title); at != std::string::npos; at = text.find(title, at)) {
    // Moves on to the date, and past this title for the next search, which would otherwise find it
    // again without end.
    at += title.size();
    text.replace(at, 10, "MM-DD-YYYY");
  }
  return text;
}

const std::string kWantedWarning =
    "merv: WANTED.LST: 1 name in lower case was not looked up; -i looks it up\n";

// One run described twice: as arguments and as the lines typed in the dialogue.
struct EqualityCase {
  const char* name;
  std::vector<std::string> arguments;
  // In the order of the questions: catalogue, report, first compare file, significant characters,
  // then further compare files until an empty line stops the run. An empty line at either of the
  // first two questions takes the default from merv.par. On the command line -n may stand
  // anywhere, but here it has to follow the first compare file.
  std::string pipedAnswers;
  std::string report;  // the file that receives the report, or "" for the screen
};

TEST(ScriptedRun, ScreenAndReportAreThoseOfTheSameAnswersPipedIn) {
  // The cases vary the form of the options (-n8, --catalogue=, a report named after the files),
  // the use of defaults, and answers with quotes, spaces and a drive letter, which have to be read
  // as the dialogue reads them: "A:OUT.TXT  " ends up in OUT.TXT.
  const EqualityCase cases[] = {
      {"one compare file", {"-c", "LIB.DAT", "-o", "OUT.TXT", "-n", "12", "DISK1.DIR"},
       "LIB.DAT\nOUT.TXT\nDISK1.DIR\n12\n\n", "OUT.TXT"},
      {"three compare files, 8", {"-n8", "--catalogue=LIB.DAT", "DISK1.DIR", "WANTED.LST",
                                  "DISK3.DIR", "--report", "OUT.TXT"},
       "LIB.DAT\nOUT.TXT\nDISK1.DIR\n8\nWANTED.LST\nDISK3.DIR\n\n", "OUT.TXT"},
      {"defaults from merv.par", {"--significant", "12", "WANTED.LST", "DISK1.DIR"},
       "\n\nWANTED.LST\n12\nDISK1.DIR\n\n", "REP.TXT"},
      {"quoted answers", {"-c", " \"LIB.DAT\"", "-o", "A:OUT.TXT  ", "-n", "12", "DISK1.DIR"},
       " \"LIB.DAT\"\nA:OUT.TXT  \nDISK1.DIR\n12\n\n", "OUT.TXT"},
      {"the screen as the report", {"-o", "SCRN:", "-n", "12", "DISK1.DIR", "WANTED.LST"},
       "\nSCRN:\nDISK1.DIR\n12\nWANTED.LST\n\n", ""},
  };
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both runs create a report of the same name, so they need separate directories.
    TemporaryDirectory piped, scripted;
    writeLibrary(piped);
    writeLibrary(scripted);
    ProcessResult byPipe = runProcess(kMerv, {}, c.pipedAnswers, piped.path());
    ProcessResult byArguments = runProcess(kMerv, c.arguments, "", scripted.path());
    EXPECT_EQ(byArguments.exitStatus, 0);
    EXPECT_EQ(byArguments.exitStatus, byPipe.exitStatus);
    // The only word on standard error: the lower-case name of WANTED.LST, not looked up.
    const bool wanted = std::ranges::find(c.arguments, "WANTED.LST") != c.arguments.end();
    // Standard error is compared with the piped run's in no case; the expected text depends on
    // whether WANTED.LST is among the arguments.
    EXPECT_EQ(byArguments.err, wanted ? kWantedWarning : "");
    EXPECT_EQ(withoutDates(byArguments.out), withoutDates(byPipe.out));
    // With the screen as the report there is no file to read; the comparison of standard output
    // has covered it already.
    if (!c.report.empty()) {
      EXPECT_EQ(withoutDates(scripted.read(c.report)), withoutDates(piped.read(c.report)));
      // Two reports that were both empty would also be equal, so one entry known to match must be
      // there.
      EXPECT_NE(piped.read(c.report).find("ALERT    BAS backup copy"), std::string::npos);
    }
    // Just the number of files is compared, because the reports inside the snapshots may carry
    // different dates.
    EXPECT_EQ(snapshot(scripted).size(), snapshot(piped).size());
  }
}

TEST(ScriptedRun, QuietWritesNothingToStandardOutputAndTheSameReport) {
  TemporaryDirectory piped, scripted;
  writeLibrary(piped);
  writeLibrary(scripted);
  // Run for its REP.TXT alone, the model for the quiet run's report; its screen and status are not
  // looked at.
  runProcess(kMerv, {}, "\n\nDISK1.DIR\n12\nWANTED.LST\n\n", piped.path());
  ProcessResult quiet = runProcess(kMerv, {"-q", "-n", "12", "DISK1.DIR", "WANTED.LST"}, "",
                                   scripted.path());
  EXPECT_EQ(quiet.exitStatus, 0);
  EXPECT_EQ(quiet.out, "");
  // -q silences standard output but not the warnings.
  EXPECT_EQ(quiet.err, kWantedWarning);
  EXPECT_EQ(withoutDates(scripted.read("REP.TXT")), withoutDates(piped.read("REP.TXT")));
}

// A refused run: exit status 2, the words on standard error, and every file as it was.
struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> words;  // each on standard error
  // Cases that leave this out get the usual parameter file. The one about a missing catalogue name
  // replaces it with a file that names none.
  std::string parameters = kParameters;
};

TEST(ScriptedRun, AnswersThatCannotWorkAreRefusedBeforeAnyFileIsTouched) {
  // Each case spoils one answer and leaves the others usable, so that the words can be traced to
  // one cause. The last case has two bad names on purpose.
  const RefusalCase cases[] = {
      {"usage: no -n", {"DISK1.DIR"}, {"-n 8 or -n 12 is needed"}},
      {"usage: -n 9", {"-n", "9", "DISK1.DIR"}, {"-n takes 8 or 12, not '9'"}},
      {"usage: no compare file", {"-n", "12"}, {"at least one COMPARE-FILE"}},
      {"usage: unknown option", {"-x", "-n", "12", "DISK1.DIR"}, {"unknown option '-x'"}},
      {"usage: value missing", {"-n", "12", "DISK1.DIR", "--report"},
       {"option '--report' needs a value"}},
      {"quiet with the screen", {"-q", "-o", "scrn:", "-n", "8", "DISK1.DIR"},
       {"-q writes nothing to standard output", "(scrn:)"}},
      {"missing catalogue", {"-c", "NEW.DAT", "-n", "12", "DISK1.DIR"},
       {"merv: NEW.DAT: no such catalogue: No such file or directory"}},
      {"catalogue a directory", {"-c", "SUB", "-n", "12", "DISK1.DIR"},
       {"merv: SUB: a directory, not a catalogue"}},
      {"catalogue a device", {"-c", "SCRN:", "-n", "12", "DISK1.DIR"},
       {"merv: SCRN:: a device, not a catalogue file"}},
      {"no catalogue named", {"-n", "12", "DISK1.DIR"}, {"no catalogue named"},
       testing::parameterFile()},
      {"missing compare file", {"-n", "12", "DISK1.DIR", "NONE.DIR", "WANTED.LST"},
       {"merv: NONE.DIR: no such compare file: No such file or directory"}},
      {"eight characters before the point", {"-n", "12", "futura-club-raima_DIR.TXT"},
       {"merv: futura-club-raima_DIR.TXT: not a name merv takes: more than eight characters "
        "before the point in its last part"}},
      {"a leading point", {"-n", "12", "sub/.listing"},
       {"merv: sub/.listing: not a name merv takes: a point at the start of its last part"}},
      {"an unknown device", {"-o", "PRN:", "-n", "12", "DISK1.DIR"},
       {"merv: PRN:: not a name merv takes: \"PRN:\" is neither a drive letter nor a device"}},
      {"a character below 32", {"-n", "12", "DISK\t1.DIR"},
       {"merv: DISK\\x091.DIR: holds control characters"}},
      {"bytes the keyboard would drop", {"-o", "A\xff" "B.TXT", "-n", "12", "DISK1.DIR"},
       {"merv: A\\xffB.TXT: holds bytes that are not UTF-8;"}},
      {"a character without a code-page-437 form", {"-o", "\xe2\x82\xac.TXT", "-n", "12",
                                                     "DISK1.DIR"},
       {"merv: \xe2\x82\xac.TXT: holds characters that code page 437 lacks;"}},
      {"UTF-8 that code page 437 lacks", {"-n", "12", "\xe6\x97\xa5\xe6\x9c\xac.DIR"},
       {"merv: \xe6\x97\xa5\xe6\x9c\xac.DIR: holds characters that code page 437 lacks;"}},
      {"the current folder as compare file", {"-n", "12", "."},
       {"merv: .: not a name merv takes: "}},
      {"a shorter name helps", {"-n", "12", "futura-club-raima_DIR.TXT"},
       {"in its last part (a link or copy with a shorter name works)\n"}},
      {"a reply the question refuses", {"-n", "12", "DISK1.DIR", "A,B"},
       {"merv: A,B: the compare-file question would refuse this answer with ?Redo from start"}},
      {"an empty compare-file answer", {"-n", "12", "DISK1.DIR", "  ", "WANTED.LST"},
       {"merv: an empty compare-file name would stop the run there"}},
      {"the report is the catalogue", {"-o", "LIB.DAT", "-n", "12", "DISK1.DIR"},
       {"merv: LIB.DAT: the report is the catalogue LIB.DAT; it would be emptied"}},
      {"the report is a compare file by a link", {"-o", "LINK.DIR", "-n", "12", "DISK1.DIR"},
       {"merv: LINK.DIR: the report is the compare file DISK1.DIR; it would be emptied"}},
      {"the report is merv.par", {"-o", "merv.par", "-n", "12", "DISK1.DIR"},
       {"merv: merv.par: the report is merv.par; it would be emptied"}},
      {"the keyboard as the report", {"-o", "KYBD:", "-n", "12", "DISK1.DIR"},
       {"merv: KYBD:: the keyboard cannot take a report"}},
      {"the keyboard as compare file", {"-n", "12", "kybd:"},
       {"merv: kybd:: the keyboard has no end, so it cannot be a compare file"}},
      {"the report and the table both on standard output",
       {"-o", "-", "--matches", "-", "-n", "12", "DISK1.DIR"},
       {"merv: -o - and --matches - would both write to standard output (try 'merv --help')"}},
      {"the table on standard output with the screen as the report",
       {"--matches", "-", "-o", "SCRN:", "-n", "12", "DISK1.DIR"},
       {"merv: --matches - puts the table on standard output, so the report cannot be the "
        "screen (SCRN:)"}},
      {"standard input twice", {"-n", "12", "-", "DISK1.DIR", "-"},
       {"merv: '-' (standard input) can be a compare file only once"}},
      {"standard input as the catalogue", {"-c", "-", "-n", "12", "DISK1.DIR"},
       {"merv: -c - is not taken"}},
      {"an option beyond the dialogue without -n", {"--lf", "DISK1.DIR"},
       {"-n 8 or -n 12 is needed"}},
      {"the table is the report", {"-o", "OUT.TXT", "--matches", "OUT.TXT", "-n", "12",
                                   "DISK1.DIR"},
       {"merv: OUT.TXT: the table of matches is the report OUT.TXT; it would be emptied"}},
      {"the table is a compare file", {"--matches", "DISK1.DIR", "-n", "12", "DISK1.DIR"},
       {"merv: DISK1.DIR: the table of matches is the compare file DISK1.DIR"}},
      {"a report folder that does not exist", {"-o", "reports/X.TXT", "-n", "12", "DISK1.DIR"},
       {"merv: reports/X.TXT: the report cannot be made: its folder reports does not exist\n"}},
      {"a report folder that is a file", {"-o", "DISK1.DIR/X.TXT", "-n", "12", "WANTED.LST"},
       {"merv: DISK1.DIR/X.TXT: the report cannot be made: its folder DISK1.DIR is not a "
        "directory\n"}},
      {"a directory as the report", {"-o", "SUB", "-n", "12", "DISK1.DIR"},
       {"merv: SUB: a directory, not a report file\n"}},
      {"more records than the count takes", {"-c", "BIG.DAT", "-n", "12", "DISK1.DIR"},
       {"merv: BIG.DAT: holds 32768 records of 34 bytes, more than the 32767 merv counts "
        "(Overflow in line 1300)\n"}},
      {"several problems, one line each", {"-c", "NEW.DAT", "-n", "12", "NONE.DIR"},
       {"merv: NEW.DAT: no such catalogue", "\nmerv: NONE.DIR: no such compare file"}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeLibrary(dir);
    // Written after writeLibrary, so that the case's own parameter file replaces the usual one.
    dir.write("merv.par", c.parameters);
    // A report opened too early would be emptied, and this text makes that show in the snapshot.
    // The file is also the existing report that the table of matches must not share.
    dir.write("OUT.TXT", "an old report\r\n");
    std::filesystem::create_directory(dir.path() / "SUB");
    // A hard link is the same file under a second name. Comparing names would not show that
    // LINK.DIR is DISK1.DIR, so merv has to compare the files themselves.
    std::filesystem::create_hard_link(dir.path() / "DISK1.DIR", dir.path() / "LINK.DIR");
    // One byte more than 32767 records and a half of 34 bytes: 32768 by the count's rounding.
    dir.write("BIG.DAT", std::string(34 * 32767 + 17, 'A'));
    // Taken once all the files of the case are in place, since anything added later would look
    // like a change made by the run.
    const Snapshot before = snapshot(dir);
    ProcessResult result = runProcess(kMerv, c.arguments, "", dir.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    for (const std::string& words : c.words) {
      // The words may stand anywhere on standard error. In the case with two problems the second
      // text begins with a line feed, which shows that it has a line of its own.
      EXPECT_NE(result.err.find(words), std::string::npos) << result.err;
    }
    // Equal maps mean that no file was created, removed or altered by a byte.
    EXPECT_EQ(snapshot(dir), before);
  }
}

TEST(ScriptedRun, WarningsNameTheFileAndTheFixAndTheRunGoesOn) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  dir.write("LF.DIR", "ALERT    BAS     1122  11-25-98  11:17a\nBRICKS.BAS\n");
  // BRICKS stands before ALERT, which breaks the key order the lookup depends on.
  dir.write("UNSORTED.DAT", "BRICKS   BAS wall game          \r\n"
                            "ALERT    BAS QBasic source 98 Q \r\n");
  // Written with LF alone, so its items run together. The command line therefore names the
  // catalogue and the report itself and does not rely on the defaults.
  dir.write("merv.par", "34,32,80\nUNSORTED.DAT\nREP.TXT\n");
  ProcessResult result = runProcess(kMerv, {"-c", "UNSORTED.DAT", "-o", "OUT.TXT", "-n", "12",
                                            "LF.DIR", "DISK1.DIR"},
                                    "", dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  // The whole of standard error is compared, which also fixes the order of the warnings: parameter
  // file, catalogue, compare file.
  EXPECT_EQ(result.err,
            "merv: merv.par: LF line ends, no CR; a lone LF ends no item, so its items will run "
            "together (convert with unix2dos)\n"
            "merv: UNSORTED.DAT: not in key order, so names will be missed (merv-catalogue "
            "check UNSORTED.DAT says where)\n"
            "merv: LF.DIR: LF line ends, no CR; lines will run together (give --lf, or "
            "convert with unix2dos)\n");
  // DISK1.DIR comes after the listing that was warned about, so its heading in the report shows
  // that the run went on to the end.
  EXPECT_NE(dir.read("OUT.TXT").find("Compare filename: DISK1.DIR"), std::string::npos);
}

// A catalogue of 82-byte records read with merv.par's 34: the warning names the length that fits.
TEST(ScriptedRun, TheKeyOrderWarningNamesTheRecordLengthThatFits) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  std::string wide;
  // The numbers 10 to 26 make 17 records with rising keys. 17 * 82 = 1394 bytes is also 41 * 34,
  // so the file's size fits both record lengths and does not give the mistake away.
  for (int i = 10; i < 27; ++i) {
    std::string keyField = "F" + std::to_string(i) + "      DAT a wide record";
    // The key and text take 26 characters and are filled up to 80; CR LF makes 82. Read in steps
    // of 34, the second record begins inside the blanks, which sort before "F10", and so the key
    // order breaks.
    wide += keyField + std::string(80 - keyField.size(), ' ') + "\r\n";
  }
  dir.write("WIDE.DAT", wide);
  ProcessResult result = runProcess(
      kMerv, {"-c", "WIDE.DAT", "-o", "OUT.TXT", "-n", "12", "DISK1.DIR"}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err,
            "merv: WIDE.DAT: not in key order, so names will be missed (merv-catalogue check "
            "WIDE.DAT says where; is 82 bytes a record? merv.par's record length must be the "
            "catalogue's)\n");
}

// A failure of the run shows its report on the screen as the dialogue does, and one more line
// on standard error: the file, what was being done and the system's cause.
struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;
  // The end of standard output, where the dialogue's message stands with its line number;
  // errorLine is all of standard error.
  std::string screenEnd;
  std::string errorLine;
};

TEST(ScriptedRun, AFailureNamesItsFileOnStandardError) {
  // Both files open without trouble and fail later, so the checks before the run cannot refuse
  // them. On Linux, reading /proc/self/mem from its start gives an input/output error, and each
  // write to /dev/full reports that no space is left.
  const FailureCase cases[] = {
      {"a compare file that cannot be read", {"-n", "12", "DISK1.DIR", "/proc/self/mem"},
       "\nDisk Media Error in line 700\n\n",
       "merv: /proc/self/mem: cannot read: Input/output error (Disk Media Error in line 700)\n"},
      {"a full device as the report", {"-o", "/dev/full", "-n", "12", "DISK1.DIR"},
       "\nDisk full in line 620\n\n",
       "merv: /dev/full: cannot write: No space left on device (Disk full in line 620)\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeLibrary(dir);
    ProcessResult result = runProcess(kMerv, c.arguments, "", dir.path());
    // The run had begun, so this is 1 and not the 2 of a refusal.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.ends_with(c.screenEnd)) << result.out;
    EXPECT_EQ(result.err, c.errorLine);
  }
}

// No one types at a scripted run, so a break cannot wait for a key read: SIGINT ends it as
// SIGTERM and SIGHUP do, here while it waits for a compare file (a FIFO without a writer).
TEST(ScriptedRun, ABreakOrAnEndingSignalEndsTheRunWithTheReportClosed) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TemporaryDirectory dir;
    writeLibrary(dir);
    // DISK1.DIR is worked through first; then merv stays at this FIFO, since nobody opens it for
    // writing.
    ASSERT_EQ(mkfifo((dir.path() / "WAIT.LST").c_str(), 0600), 0);
    bool sent = false;
    auto signalOnceWaiting = [&](pid_t pid, const std::string& screen) {
      // The run counts as waiting when its screen ends with the record count, 5 for the five
      // records of kCatalogue. The flag stops a second signal when more output, such as the
      // break's, calls this again.
      if (sent || !screen.ends_with(testing::recordCount(5))) return;
      kill(pid, signal);
      sent = true;
    };
    ProcessResult result = runProcess(kMerv, {"-o", "OUT.TXT", "-n", "12", "DISK1.DIR", "WAIT.LST"},
                                      "", dir.path(), std::chrono::seconds(10), signalOnceWaiting);
    // Without the signal the checks below would say nothing about a break, so the test stops here
    // and shows the screen.
    ASSERT_TRUE(sent) << result.out;
    // All three signals give the same status, 128 + 2, the one a shell shows for SIGINT.
    EXPECT_EQ(result.exitStatus, 130);
    EXPECT_TRUE(result.out.ends_with(testing::recordCount(5) + "\n*Break*\n")) << result.out;
    EXPECT_EQ(result.err, "");
    std::string report = dir.read("OUT.TXT");
    // A report that was closed properly fills whole blocks of 128 bytes, even when the run is
    // broken off.
    EXPECT_EQ(report.size() % 128, 0u);
    // The heading for WAIT.LST is written before its first line is read, so it is the last thing
    // in the report, with no entries after it.
    EXPECT_TRUE(testing::reportText(report).ends_with("Compare filename: WAIT.LST\r\n"
                                                      "       Output filename: OUT.TXT\r\n"
                                                      " # of significant char:  12 \r\n \r\n"))
        << report;
    EXPECT_NE(report.find('\x1A'), std::string::npos) << "no end mark";
  }
}

// A signal while the checks wait for merv.par (a FIFO whose writer sends nothing yet) ends the
// run as the break does, before it has begun: nothing shown, nothing created or emptied.
TEST(ScriptedRun, AnEndingSignalDuringTheChecksEndsTheRunAsTheBreakWithNothingTouched) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    TemporaryDirectory dir;
    writeLibrary(dir);
    // The ordinary file has to go first, because the FIFO is made under the same name.
    std::filesystem::remove(dir.path() / "merv.par");
    testing::FifoWriter parameters(dir.path() / "merv.par");
    ASSERT_TRUE(parameters.made());
    // Named as the report below, so a run that opened its report during the checks would empty it.
    dir.write("OLD.TXT", "an old report");
    bool sent = false;
    auto signalOnceReading = [&](pid_t pid, const std::string&) {
      // Until the FIFO could be opened for merv the function returns and a later call tries again.
      // The screen text is ignored, as nothing is shown during the checks that could be waited
      // for.
      if (sent || !parameters.openAndWrite("")) return;
      kill(pid, signal);
      sent = true;
    };
    ProcessResult result = runProcess(kMerv, {"-o", "OLD.TXT", "-n", "12", "DISK1.DIR"}, "",
                                      dir.path(), std::chrono::seconds(10), signalOnceReading);
    ASSERT_TRUE(sent);
    EXPECT_EQ(result.exitStatus, 130);
    // Unlike a break during the run, this one does not even print "*Break*", because the dialogue
    // has not begun.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.read("OLD.TXT"), "an old report");
    EXPECT_EQ(dir.read("LIB.DAT"), kCatalogue);
  }
}

}  // namespace
}  // namespace merv
