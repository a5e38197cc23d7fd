// Standard output that cannot be written ends the run, never as a success: a full disk or a
// file-size limit gives exit status 1 and one line on standard error; a closed pipe ends merv
// quietly by SIGPIPE. Either way a report file that is open is closed whole, with its end
// mark, and one that was not opened yet is not created.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/transcript.h"
#include "support/report_lines.h"

extern char** environ;

namespace merv {
namespace {

using testing::ChildSetup;
using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kDialogueAnswers = "\n\nWAIT.DIR\n12\n\n";
const std::vector<std::string> kScripted = {"-o", "REP.TXT", "-n", "12", "WAIT.DIR"};
const std::string kCompareQuestion = "Name of file to compare against";
const std::string kRecordCount = "Number of records in file:";

// WAIT.DIR is a FIFO: merv shows its screen before it waits for the compare file, with the
// report open.
void writeMachine(const TemporaryDirectory& dir) {
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
  dir.write("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
  ASSERT_EQ(mkfifo((dir.path() / "WAIT.DIR").c_str(), 0600), 0);
}

bool closedWhole(const std::string& report) {
  return !report.empty() && report.size() % 128 == 0 && report.find('\x1A') != std::string::npos;
}

// merv with its standard output on a pipe that the test reads until merv waits for WAIT.DIR
// with the record count shown; the test then closes the pipe and gives WAIT.DIR one line, so
// that merv's next screen write finds the pipe closed.
ProcessResult runUntilThePipeCloses(const std::vector<std::string>& args,
                                    const std::string& input, const TemporaryDirectory& dir) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  std::vector<char*> argv{const_cast<char*>(kMerv.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.path().c_str()) == 0) execve(kMerv.c_str(), argv.data(), environ);
    _exit(127);
  }
  for (int fd : {in[0], out[1], err[1]}) close(fd);
  ProcessResult result;
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) return result;
  close(in[1]);
  char buffer[4096];
  while (result.out.find(kRecordCount) == std::string::npos) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int fifo = open((dir.path() / "WAIT.DIR").c_str(), O_WRONLY);
  const std::string line = "ALPHA.DAT\r\n";
  if (fifo >= 0 && write(fifo, line.data(), line.size()) >= 0) close(fifo);
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
    result.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

TEST(StandardOutput, AClosedPipeEndsMervBySigpipeWithTheReportClosedWhole) {
  for (bool scripted : {false, true}) {
    SCOPED_TRACE(scripted ? "scripted" : "dialogue");
    TemporaryDirectory dir;
    writeMachine(dir);
    auto result = runUntilThePipeCloses(scripted ? kScripted : std::vector<std::string>{},
                                        scripted ? "" : kDialogueAnswers, dir);
    ASSERT_NE(result.out.find(kRecordCount), std::string::npos) << result.out;
    EXPECT_EQ(result.signal, SIGPIPE);
    EXPECT_EQ(result.err, "");
    std::string report = dir.read("REP.TXT");
    EXPECT_TRUE(closedWhole(report)) << report;
    EXPECT_NE(testing::reportText(report).find("ALPHA.DAT"), std::string::npos) << report;
  }
}

// The screen into a file that fills (a file-size limit) once the report is open: exit status
// 1, one line with the cause, the report closed with its end mark. The limit lets the screen
// through the report question, so the compare-file question is the first write that fails.
TEST(StandardOutput, AScreenFileThatFillsEndsTheRunWithTheReportClosedWhole) {
  TemporaryDirectory probe;
  probe.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
  probe.write("LIB.DAT", "");
  probe.write("WAIT.DIR", "");
  const std::size_t room = runProcess(kMerv, kScripted, "", probe.path()).out.find(kCompareQuestion);
  ASSERT_NE(room, std::string::npos);
  for (bool scripted : {false, true}) {
    SCOPED_TRACE(scripted ? "scripted" : "dialogue");
    TemporaryDirectory dir;
    writeMachine(dir);
    const std::string screen = (dir.path() / "s.txt").string();
    auto result = runProcess(kMerv, scripted ? kScripted : std::vector<std::string>{},
                             scripted ? "" : kDialogueAnswers, dir.path(),
                             std::chrono::seconds(20), {},
                             ChildSetup{.fileSizeBytes = room, .standardOutputFile = screen.c_str()});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "merv: standard output: cannot write: File too large\n");
    EXPECT_EQ(dir.read("s.txt").size(), room);
    EXPECT_TRUE(closedWhole(dir.read("REP.TXT")));
  }
}

// /dev/full takes not even the banner: the run ends before the report is opened, and creates
// nothing.
TEST(StandardOutput, AFullDeviceEndsTheRunBeforeAnyReportIsCreated) {
  for (bool scripted : {false, true}) {
    SCOPED_TRACE(scripted ? "scripted" : "dialogue");
    TemporaryDirectory dir;
    writeMachine(dir);
    auto result = runProcess(kMerv, scripted ? kScripted : std::vector<std::string>{},
                             scripted ? "" : kDialogueAnswers, dir.path(),
                             std::chrono::seconds(20), {},
                             ChildSetup{.standardOutputFile = "/dev/full"});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "merv: standard output: cannot write: No space left on device\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "REP.TXT"));
  }
}

const std::string kCatalogueTool = MERV_CATALOGUE_EXECUTABLE;

struct OutputCase {
  const char* name;
  std::string program;
  std::vector<std::string> arguments;
};

// Whatever the programs put on standard output, into a full device or a closed pipe: exit
// status 1 and one line, or the end by SIGPIPE without a word; never the success of a text
// nobody got (a check that says "good catalogue" in a status only).
TEST(StandardOutput, EveryWriteOfBothProgramsIsCheckedAndAFailureIsNoSuccess) {
  const OutputCase cases[] = {
      {"merv --help", kMerv, {"--help"}},
      {"merv --version", kMerv, {"--version"}},
      {"the summary", kMerv, {"-q", "--summary", "-o", "REP.TXT", "-n", "12", "LIST.DIR"}},
      {"merv-catalogue --help", kCatalogueTool, {"--help"}},
      {"merv-catalogue --version", kCatalogueTool, {"--version"}},
      {"merv-catalogue check", kCatalogueTool, {"check", "LIB.DAT"}},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    dir.write("LIST.DIR", "ALPHA.DAT\r\n");
    const std::string program = c.program == kMerv ? "merv" : "merv-catalogue";
    auto full = runProcess(c.program, c.arguments, "", dir.path(), std::chrono::seconds(20), {},
                           ChildSetup{.standardOutputFile = "/dev/full"});
    EXPECT_EQ(full.signal, 0);
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.err, program + ": standard output: cannot write: No space left on device\n");
    auto closed = runProcess(c.program, c.arguments, "", dir.path(), std::chrono::seconds(20), {},
                             ChildSetup{.standardOutputClosedPipe = true});
    EXPECT_EQ(closed.signal, SIGPIPE);
    EXPECT_EQ(closed.err, "");
  }
}

// Standard output appended to a file that the run reads or writes is refused before anything
// is touched: merv would read its own report without end, or write the table into the
// catalogue.
TEST(StandardOutput, AFileTheRunUsesIsRefusedAsStandardOutput) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* appendedTo;
    std::string error;
  } cases[] = {
      {"the report into its compare file", {"-o", "-", "-n", "12", "LIST.DIR"}, "LIST.DIR",
       "merv: standard output: is the compare file LIST.DIR; merv would write into a file it "
       "uses\n"},
      {"the table into the catalogue",
       {"-o", "REP.TXT", "--matches", "-", "-n", "12", "LIST.DIR"}, "LIB.DAT",
       "merv: standard output: is the catalogue LIB.DAT; merv would write into a file it uses\n"},
      {"the screen into merv.par", {"-o", "REP.TXT", "-n", "12", "LIST.DIR"}, "merv.par",
       "merv: standard output: is merv.par; merv would write into a file it uses\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    dir.write("LIST.DIR", "ALPHA.DAT\r\n");
    const std::string before = dir.read(c.appendedTo);
    const std::string target = (dir.path() / c.appendedTo).string();
    auto result = runProcess(kMerv, c.arguments, "", dir.path(), std::chrono::seconds(20), {},
                             ChildSetup{.standardOutputAppendsTo = target.c_str()});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(dir.read(c.appendedTo), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "REP.TXT"));
  }
}

// The table fails inside a report line (its rows go out in batches, here in the middle of a
// long listing): the report is closed as at every end, its last line whole, then the end mark.
TEST(StandardOutput, ATableThatFailsLeavesTheReportWholeToItsLastLine) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    ChildSetup child;
  } cases[] = {
      {"--matches - into a full device", {"--matches", "-"}, {.standardOutputFile = "/dev/full"}},
      {"--matches - into a closed pipe", {"--matches", "-"}, {.standardOutputClosedPipe = true}},
      {"a table file that cannot be written", {"--matches", "/dev/full"}, {}},
  };
  std::string listing;
  for (int line = 0; line < 3000; ++line) listing += "ALPHA.DAT\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    dir.write("LIST.DIR", listing);
    std::vector<std::string> arguments = c.arguments;
    for (const char* a : {"-q", "-o", "REP.TXT", "-n", "12", "LIST.DIR"}) arguments.push_back(a);
    auto result = runProcess(kMerv, arguments, "", dir.path(), std::chrono::seconds(20), {},
                             c.child);
    EXPECT_TRUE(result.exitStatus == 1 || result.signal == SIGPIPE) << result.err;
    const std::string report = dir.read("REP.TXT");
    ASSERT_TRUE(closedWhole(report));
    const std::string written = report.substr(0, report.find('\x1A'));
    EXPECT_TRUE(written.ends_with("first entry       \r\n")) << written.substr(written.size() - 80);
  }
}

}  // namespace
}  // namespace merv
