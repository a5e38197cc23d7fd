// Real listings through the real executable: listings written on Linux (lower case, LF line
// ends, in a pipe or a FIFO), files that are no listing, the table of matches and the summary
// at every end of a run, the report as Linux text, and standard input as a compare file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/terminal_session.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::kExampleCatalogue;
using testing::kMatchesHeader;
using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

// Runs the merv executable as a child process in temporary directories and compares its exit
// status, both output streams and the files left behind with exact expectations. Each test lays
// out a parameter file, a catalogue and a listing through writeLibrary, then starts merv directly
// or, where a pipe, a redirection or a background writer is needed, through /bin/sh. The expected
// texts hold counts and record numbers that follow from the shared listing and catalogue, so a
// change to either changes many expectations. The tests share no files, and so can run in any
// order.
const std::string kMerv = MERV_EXECUTABLE;

// The volume line is counted but not looked up, which gives 4 lines and 3 names. ALERT.BAS matches
// two catalogue entries, BRICKS.BAS one and MISSING.BAS none, hence the "2 found, 3 entries" that
// the summaries below expect.
const std::string kCapitals =
    " Volume in drive A is MAILING\r\n"
    "ALERT    BAS     1122  11-25-98  11:17a\r\n"
    "BRICKS.BAS\r\n"
    "MISSING  BAS      100   1-01-98  12:00p\r\n";

// merv.par names LIB.DAT and REP.TXT as the defaults, so a run without -c and -o looks names up in
// the one and leaves its report in the other.
void writeLibrary(const TemporaryDirectory& dir) {
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
  dir.write("LIB.DAT", kExampleCatalogue);
  dir.write("CAPS.DIR", kCapitals);
}

// Masks the date after each heading title, so that two runs on either side of midnight still
// compare equal. The mask has the ten characters of the date it covers, so no other text moves.
std::string withoutDates(std::string text) {
  const std::string title = "compare program -   ";
  for (std::size_t at = text.find(title); at != std::string::npos; at = text.find(title, at)) {
    // Stepping over the title puts the position on the date and also moves the next search past
    // this match; without it the loop would find the same title for ever.
    at += title.size();
    text.replace(at, 10, "MM-DD-YYYY");
  }
  return text;
}

// The exit status that comes back is the shell's own, which is that of its last command. A command
// that goes on after merv has to carry merv's status out itself.
ProcessResult shell(const std::string& command, const TemporaryDirectory& dir) {
  return runProcess("/bin/sh", {"-c", command}, "", dir.path());
}

TEST(RealListings, OptionsThatChangeNothingGiveTheScreenAndReportOfTheRunWithout) {
  // The first element spells out its type because the bare braces after it give the compiler
  // nothing to deduce one from.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--lf"}, {"-i"}, {"--ignore-case", "--lf"},
        {"--matches", "T.TSV"}, {"--dedent=4"}, {"--paths"}, {"--unseen", "U.TSV"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    // Both runs write REP.TXT, so each gets a directory of its own; in a shared one the second
    // report would replace the first before they are compared.
    TemporaryDirectory plain, optioned;
    writeLibrary(plain);
    writeLibrary(optioned);
    ProcessResult without = runProcess(kMerv, {"-n", "12", "CAPS.DIR"}, "", plain.path());
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-n", "12", "CAPS.DIR"});
    ProcessResult with = runProcess(kMerv, arguments, "", optioned.path());
    EXPECT_EQ(with.exitStatus, 0);
    EXPECT_EQ(with.err, "");
    EXPECT_EQ(withoutDates(with.out), withoutDates(without.out));
    EXPECT_EQ(withoutDates(optioned.read("REP.TXT")), withoutDates(plain.read("REP.TXT")));
  }
}

// A listing written on Linux: lower-case names and LF line ends, found with -i and --lf; a
// pipe or FIFO that held LF line ends without --lf gets the warning once it is read.
TEST(RealListings, ALinuxListingInAPipeOrAFifo) {
  // One name is in lower case and one in capitals, so the warning expected from the run without -i
  // counts exactly 1 name.
  const std::string listing = "alert    bas     1122  11-25-98  11:17a\nBRICKS.BAS\n";
  TemporaryDirectory dir;
  writeLibrary(dir);
  ProcessResult found = runProcess(kMerv, {"-q", "-i", "--lf", "--matches", "-", "-n", "12", "-"},
                                   listing, dir.path());
  EXPECT_EQ(found.exitStatus, 0);
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(found.out, kMatchesHeader +
                           "-\t1\tALERT    BAS\t1\tALERT    BAS QBasic source 98 Q\tALERT.BAS\n"
                           "-\t1\tALERT    BAS\t2\tALERT    BAS backup copy, disk B\tALERT.BAS\n"
                           "-\t2\tBRICKS   BAS\t3\tBRICKS   BAS wall game\tBRICKS.BAS\n");
  // The report is still written to its default file, with CR LF line ends although the listing had
  // none.
  EXPECT_NE(dir.read("REP.TXT").find("      Compare filename: -\r\n"), std::string::npos);

  // The same bytes without -i and --lf: both troubles are warnings, so the status stays 0.
  ProcessResult piped = runProcess(kMerv, {"-q", "-n", "12", "-"}, listing, dir.path());
  EXPECT_EQ(piped.exitStatus, 0);
  EXPECT_EQ(piped.err, "merv: -: LF line ends, no CR; its lines ran together (give --lf, or "
                       "convert with unix2dos)\n"
                       "merv: -: 1 name in lower case was not looked up; -i looks it up\n");

  // The FIFO must exist before the shell starts, or the redirection in the command would create an
  // ordinary file of that name.
  ASSERT_EQ(mkfifo((dir.path() / "LF.FIFO").c_str(), 0600), 0);
  // The writer runs in the background because opening a FIFO for writing blocks until a reader
  // opens it. merv's status is saved before wait, which would overwrite $?, and is then handed on
  // by exit.
  ProcessResult fifo = shell("printf 'BRICKS.BAS\\n' > LF.FIFO & " + kMerv +
                                 " -q -n 12 CAPS.DIR LF.FIFO; status=$?; wait; exit $status",
                             dir);
  EXPECT_EQ(fifo.exitStatus, 0);
  EXPECT_EQ(fifo.err, "merv: LF.FIFO: LF line ends, no CR; its lines ran together (give --lf, "
                      "or convert with unix2dos)\n");
}

TEST(RealListings, AFileThatIsNoListingIsRefusedWithWhatItLooksLike) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  // An image cut short after its first sectors: the root folder lies beyond its end.
  ProcessResult made = shell("mformat -C -f 1440 -N 12345678 -v DISK1 -i WHOLE.IMG :: && "
                             "head -c 4096 WHOLE.IMG > DISK1.IMG", dir);
  // When mformat fails, && skips head and the shell returns mformat's status. The test stops here
  // then, since the first case needs the image.
  ASSERT_EQ(made.exitStatus, 0) << "mformat (Debian's mtools) is needed: " << made.err;
  std::string program(4096, '\0');
  // Every third byte is a letter and the rest stay NUL: 1366 letters among 2730 control bytes.
  for (std::size_t i = 0; i < program.size(); i += 3) program[i] = 'A';
  dir.write("PROG.EXE", program);
  // The byte in the first message follows from the 1440 KB layout: one boot sector and two
  // allocation tables of 9 sectors make 19 sectors, and 19 * 512 = 9728. The image was cut at
  // 4096, well before that.
  const struct {
    std::string file;
    std::string line;
  } cases[] = {
      {"DISK1.IMG", "merv: DISK1.IMG: a FAT12 volume that cannot be read whole: the image ends "
                    "inside the root folder (byte 9728)\n"},
      {"PROG.EXE", "merv: PROG.EXE: not text (control bytes throughout), so not a listing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ProcessResult result = runProcess(kMerv, {"-o", "NEW.TXT", "-n", "12", c.file}, "", dir.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.line);
    // The refusal has to come before the report is opened, so not even an empty NEW.TXT may
    // appear.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW.TXT"));
  }
}

// -o -: the report's lines as Linux text on standard output, the summary on standard error.
TEST(RealListings, TheReportOnStandardOutputIsLinuxText) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  // The literal is split after \x07 because a hex escape takes every hex digit that follows, and
  // the B of BRICKS is one.
  dir.write("ESC.DIR", "\x1B[2J\x07" "BRICKS.BAS\r\n");
  ProcessResult result =
      runProcess(kMerv, {"--summary", "-o", "-", "-n", "12", "CAPS.DIR", "ESC.DIR"}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  const std::string& out = result.out;
  // NUL, the 1A end mark, CR and ESC must all be gone from the Linux text, whereas the report in a
  // file keeps its CR LF line ends and its end mark.
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_EQ(out.find('\x1A'), std::string::npos);
  EXPECT_EQ(out.find('\r'), std::string::npos);
  EXPECT_EQ(out.find('\x1B'), std::string::npos);
  // The control bytes come out as the characters code page 437 shows for them, 27 as a left arrow
  // and 7 as a bullet, so a listing cannot send commands to the terminal.
  EXPECT_NE(out.find("\n\u2190[2J\u2022BRICKS.BAS\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ALERT    BAS     1122  11-25-98  11:17a  ....."), std::string::npos);
  EXPECT_NE(out.find("\n\f\nMERV - TRAVEN"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\f\n\n")) << "the page end, then the empty closing text";
  EXPECT_NE(out.find("       Output filename: -\n"), std::string::npos);
  // The name in ESC.DIR is looked up but not found, as two control characters and "[2J" stand
  // before it. The totals add up to 4 + 1 lines and 3 + 1 names.
  EXPECT_EQ(result.err, "CAPS.DIR: 4 lines, 3 looked up, 2 found, 3 entries\n"
                        "ESC.DIR: 1 lines, 1 looked up, 0 found, 0 entries\n"
                        "total: 2 files, 5 lines, 4 looked up, 2 found, 3 entries\n");
  // The "-" must be taken as standard output and not as the name of a file to create.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "-"));
}

// A reader that takes what it wants and closes the pipe ends merv as it ends any Unix tool:
// by SIGPIPE, without a word, the report closed whole.
TEST(RealListings, AReaderThatClosesThePipeEndsMervQuietly) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  std::string many;
  // 30000 lines of 11 bytes make 330000 bytes of input, so the output far exceeds what a Linux
  // pipe holds by default (64 KiB) and merv is still writing when head leaves.
  for (int i = 0; i < 30000; ++i) many += "ALERT.BAS\r\n";
  dir.write("MANY.LST", many);
  for (const std::string options : {"-o -", "--matches -"}) {
    SCOPED_TRACE(options);
    // The status of the pipeline would be head's, so the subshell prints merv's own on standard
    // error. A process ended by SIGPIPE, signal 13, shows there as 128 + 13 = 141.
    ProcessResult result = shell("(" + kMerv + " " + options +
                                     " -n 12 MANY.LST; echo \"status $?\" >&2) | head -n 1",
                                 dir);
    EXPECT_EQ(result.err, "status 141\n");
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "one line taken";
  }
  // This report comes from the run with --matches -, since the one with -o - sends its report down
  // the pipe. A length in whole blocks of 128 bytes and an end mark show that it was closed
  // properly.
  const std::string report = dir.read("REP.TXT");
  EXPECT_EQ(report.size() % 128, 0u);
  EXPECT_NE(report.rfind('\x1A'), std::string::npos) << "the report behind the table is whole";
}

TEST(RealListings, TheSummaryAtTheStopAtAFailureAndAtABreak) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  // With -q nothing else uses standard output, so the summary goes there.
  ProcessResult stop = runProcess(kMerv, {"-q", "--summary", "-n", "12", "CAPS.DIR"}, "",
                                  dir.path());
  EXPECT_EQ(stop.exitStatus, 0);
  EXPECT_EQ(stop.out, "CAPS.DIR: 4 lines, 3 looked up, 2 found, 3 entries\n"
                      "total: 1 files, 4 lines, 3 looked up, 2 found, 3 entries\n");

  // /dev/full opens normally and fails on writing. All 4 lines of the first listing are counted
  // although it is marked as cut short, and the total says 1 file because the second CAPS.DIR is
  // not begun.
  ProcessResult failure = runProcess(kMerv, {"-q", "--summary", "-o", "/dev/full", "-n", "12",
                                             "CAPS.DIR", "CAPS.DIR"},
                                     "", dir.path());
  EXPECT_EQ(failure.exitStatus, 1);
  EXPECT_EQ(failure.out, "CAPS.DIR: 4 lines, 3 looked up, 2 found, 3 entries (cut short)\n"
                         "total: 1 files, 4 lines, 3 looked up, 2 found, 3 entries\n");

  // A FIFO whose writer sends nothing: once merv waits on it, the signal ends the run there.
  ASSERT_EQ(mkfifo((dir.path() / "WAIT.FIFO").c_str(), 0600), 0);
  // On Linux, opening a FIFO for both reading and writing does not block. It also keeps a write
  // end open, so merv waits for data instead of meeting the end of the file.
  const int writer = open((dir.path() / "WAIT.FIFO").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  bool sent = false;
  // The screen shows the record count of the FIFO only once merv waits on it.
  auto signalOnceItWaits = [&sent](pid_t pid, const std::string& out) {
    const std::string count = testing::recordCount(3);
    const std::size_t first = out.find(count);
    if (sent || first == std::string::npos ||
        out.find(count, first + count.size()) == std::string::npos) {
      return;
    }
    kill(pid, SIGTERM);
    sent = true;
  };
  ProcessResult broken = runProcess(
      kMerv, {"--summary", "--matches", "T.TSV", "-n", "12", "CAPS.DIR", "WAIT.FIFO"}, "",
      dir.path(), std::chrono::seconds(20), signalOnceItWaits);
  // The write end stays open until the run is over; closed earlier, it would give merv an end of
  // file and an ordinary end of the listing.
  close(writer);
  ASSERT_TRUE(sent);
  // SIGTERM gives the status of a keyboard break, 128 + 2, and not 128 + 15.
  EXPECT_EQ(broken.exitStatus, 130);
  EXPECT_TRUE(broken.out.ends_with(
      "*Break*\n"
      "CAPS.DIR: 4 lines, 3 looked up, 2 found, 3 entries\n"
      "WAIT.FIFO: 0 lines, 0 looked up, 0 found, 0 entries (cut short)\n"
      "total: 2 files, 4 lines, 3 looked up, 2 found, 3 entries\n"))
      << broken.out;
  // The rows of the listing finished before the break are all in the file. A name without a match
  // has record 0 and an empty entry.
  EXPECT_EQ(dir.read("T.TSV"),
            kMatchesHeader +
                "CAPS.DIR\t2\tALERT    BAS\t1\tALERT    BAS QBasic source 98 Q\tALERT.BAS\n"
                "CAPS.DIR\t2\tALERT    BAS\t2\tALERT    BAS backup copy, disk B\tALERT.BAS\n"
                "CAPS.DIR\t3\tBRICKS   BAS\t3\tBRICKS   BAS wall game\tBRICKS.BAS\n"
                "CAPS.DIR\t4\tMISSING  BAS\t0\t\tMISSING.BAS\n");
}

TEST(RealListings, StandardInputIsACompareFileOnceAndNeitherATerminalNorTheReport) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  // A terminal session is needed here because runProcess gives merv its input as text, not from a
  // terminal.
  testing::TerminalSession terminal(dir.path(), {.arguments = {"-n", "12", "-"}});
  ASSERT_TRUE(terminal.started());
  EXPECT_EQ(terminal.exitStatus(), 2);
  EXPECT_NE(terminal.screen().find("merv: - (standard input): a terminal; give the listing in a "
                                   "pipe or from a file"),
            std::string::npos)
      << terminal.screen();

  dir.write("OLD.TXT", "an old report\r\n");
  // The shell's "<" opens OLD.TXT without changing it, so its text is lost only if merv opens the
  // report. merv has to see that its standard input and the report are one file, though the name
  // "-" does not show it.
  ProcessResult report = shell(kMerv + " -o OLD.TXT -n 12 - < OLD.TXT", dir);
  EXPECT_EQ(report.exitStatus, 2);
  EXPECT_EQ(report.err, "merv: - (standard input): the report OLD.TXT; it would be emptied\n");
  EXPECT_EQ(dir.read("OLD.TXT"), "an old report\r\n");

  // A file really called "-" can be reached as "./-". Standard input is empty in this run, so the
  // entry found in the report shows that the file was read.
  dir.write("-", kCapitals);
  ProcessResult named = runProcess(kMerv, {"-q", "-o", "R.TXT", "-n", "12", "./-"}, "", dir.path());
  EXPECT_EQ(named.exitStatus, 0);
  EXPECT_NE(dir.read("R.TXT").find("ALERT    BAS backup copy"), std::string::npos);

  ProcessResult redirected = shell(kMerv + " -q -o R2.TXT -n 12 - < CAPS.DIR", dir);
  EXPECT_EQ(redirected.exitStatus, 0);
  const std::string fromStandardInput = dir.read("R2.TXT");
  EXPECT_NE(fromStandardInput.find("      Compare filename: -\r\n"), std::string::npos);
  EXPECT_NE(fromStandardInput.find("ALERT    BAS backup copy"), std::string::npos);
}

}  // namespace
}  // namespace merv
