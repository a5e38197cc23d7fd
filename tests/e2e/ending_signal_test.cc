// SIGTERM, SIGHUP and SIGQUIT end a run as the break does: at a prompt at once, during a long
// report at the next compare line, and in every wait that might never end (a compare line
// that never ends, a FIFO without its other end). Either way the report is closed with its
// end mark, the screen shows "*Break*", the exit status is 130 and a terminal is left as it was.
// Two such signals together still leave the report whole; a further one ends merv at once only
// where it is blocked. Every other signal that ends a process does so after the same end. The
// break key acts at once where merv waits on or reads what is not a disk file, and when it is
// pressed again before the next key read.

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/fifo_writer.h"
#include "support/process.h"
#include "support/sanitizers.h"
#include "support/terminal_session.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::TemporaryDirectory;

struct EndingSignal {
  int number;
  const char* name;
};

const EndingSignal kEndingSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};

void writeMachine(const TemporaryDirectory& dir) {
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
  dir.write("LIB.DAT", "ALPHA    DAT  first entry       \r\n"
                       "BETA     DAT  second entry      \r\n");
}

// The report file ends with its end mark, followed by nothing but filler in its last block.
void expectEndMark(const std::string& report) {
  EXPECT_EQ(report.size() % 128, 0u);
  std::size_t last = report.find_last_not_of('\0');
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(report[last], '\x1A');
}

TEST(EndingSignal, AtAPromptEndsAsTheBreakWithTheReportClosedAndTheTerminalRestored) {
  for (const EndingSignal& signal : kEndingSignals) {
    SCOPED_TRACE(signal.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    testing::TerminalSession merv(dir.path());
    ASSERT_TRUE(merv.started());
    ASSERT_TRUE(merv.waitFor(testing::cataloguePrompt("LIB.DAT")));
    merv.type("\r");
    ASSERT_TRUE(merv.waitFor(testing::reportPrompt("REP.TXT")));
    merv.type("\r");
    ASSERT_TRUE(merv.waitFor(testing::kCompareFilePrompt));
    kill(merv.pid(), signal.number);
    EXPECT_EQ(merv.exitStatus(), 130);
    EXPECT_NE(merv.screen().find(testing::kCompareFilePrompt + "\n*Break*\n"), std::string::npos)
        << merv.screen();
    EXPECT_TRUE(merv.attributesRestored());
    expectEndMark(dir.read("REP.TXT"));
  }
}

// The report is written into a FIFO that the test reads: merv cannot run ahead of the reader,
// so the signal reliably comes in the middle of a compare file of a million lines, once the
// report has begun to arrive. The report then holds whole lines and no form feed.
class ReportPipe {
 public:
  explicit ReportPipe(const std::filesystem::path& path) {
    if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~ReportPipe() {
    if (fd_ >= 0) close(fd_);
  }
  bool opened() const { return fd_ >= 0; }
  // Takes what the pipe holds now; false once the writer has closed it and it is empty.
  bool drain() {
    char buffer[65536];
    for (;;) {
      ssize_t count = read(fd_, buffer, sizeof buffer);
      if (count > 0) {
        bytes_.append(buffer, static_cast<std::size_t>(count));
      } else {
        return count < 0 && errno == EAGAIN;  // a writer may still come; 0: the end
      }
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  int fd_ = -1;
  std::string bytes_;
};

// The break key does the same: merv waits for the reader, and the FIFO is not a disk file.
TEST(EndingSignal, DuringALongReportEndsAtTheNextLineWithTheReportClosed) {
  const std::string line = "-- a line --\r\n";
  std::string lines;
  for (int i = 0; i < 1000000; ++i) lines += line;
  const EndingSignal signals[] = {kEndingSignals[0], kEndingSignals[1], kEndingSignals[2],
                                  {SIGINT, "SIGINT"}};
  for (const EndingSignal& signal : signals) {
    SCOPED_TRACE(signal.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    dir.write("BIG.DIR", lines);
    ReportPipe report(dir.path() / "REP.TXT");
    ASSERT_TRUE(report.opened());
    bool sent = false;
    auto signalOnceTheReportArrives = [&](pid_t pid, const std::string&) {
      report.drain();
      if (sent || report.bytes().empty()) return;
      kill(pid, signal.number);
      sent = true;
    };
    auto result = testing::runProcess(MERV_EXECUTABLE, {}, "\n\nBIG.DIR\n12\n\n", dir.path(),
                                      std::chrono::seconds(60), signalOnceTheReportArrives);
    while (report.drain()) {
    }
    ASSERT_TRUE(sent);
    EXPECT_EQ(result.exitStatus, 130);
    EXPECT_TRUE(result.out.ends_with(testing::recordCount(2) + "\n*Break*\n")) << result.out;
    expectEndMark(report.bytes());
    std::string text = testing::reportText(report.bytes());
    std::size_t body = text.find("\r\n \r\n");
    ASSERT_NE(body, std::string::npos);
    body += 5;
    std::size_t written = (text.size() - body) / line.size();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, 1000000u);
    EXPECT_EQ(text.substr(body), lines.substr(0, written * line.size()));
  }
}

// Every other signal whose default action ends a process ends the run as the break does, the
// terminal restored and the report closed, and merv then ends by that signal, so that its
// parent sees what ended it. A fault restores the terminal and leaves the report alone.
TEST(EndingSignal, OtherSignalsEndMervByThemselvesWithTheTerminalRestored) {
  struct OtherSignal {
    int number;
    bool closesReport;
  };
  const OtherSignal others[] = {
      {SIGALRM, true},   {SIGUSR1, true},   {SIGUSR2, true},  {SIGVTALRM, true},
      {SIGPROF, true},   {SIGXCPU, true},   {SIGSYS, true},   {SIGTRAP, true},
      {SIGPWR, true},    {SIGSTKFLT, true}, {SIGIO, true},    {SIGRTMIN, true},
      {SIGRTMAX, true},  {SIGSEGV, false},  {SIGBUS, false},  {SIGFPE, false},
      {SIGILL, false},   {SIGABRT, false},
  };
  for (const OtherSignal& other : others) {
    SCOPED_TRACE(strsignal(other.number));
    TemporaryDirectory dir;
    writeMachine(dir);
    testing::TerminalSession merv(dir.path(), {.child = {.coreFileBytes = 0}});
    ASSERT_TRUE(merv.answer({{testing::cataloguePrompt("LIB.DAT"), "\r"},
                             {testing::reportPrompt("REP.TXT"), "\r"}}));
    ASSERT_TRUE(merv.waitFor(testing::kCompareFilePrompt));
    kill(merv.pid(), other.number);
    EXPECT_EQ(merv.endingSignal(), other.number);
    EXPECT_TRUE(merv.attributesRestored());
    const std::string report = dir.read("REP.TXT");
    if (other.closesReport) {
      EXPECT_NE(merv.screen().find(testing::kCompareFilePrompt + "\n*Break*\n"),
                std::string::npos)
          << merv.screen();
      expectEndMark(report);
    } else {
      EXPECT_EQ(report.find('\x1A'), std::string::npos);
    }
  }
}

// Two ending signals that come together once merv has read the lines of a compare file from
// a FIFO, more than its buffer holds: the run still ends at a line end, the report whole with
// its end mark, and the exit status is the break's.
TEST(EndingSignal, TwoSignalsTogetherLeaveTheReportWhole) {
  const std::string line = "-- a line --\r\n";
  const std::string lines = testing::repeat(line, 10000);
  const std::vector<std::string> scripted = {"-q", "-o", "REP.TXT", "-n", "12", "F.LST"};
  struct Together {
    const char* name;
    std::vector<std::string> arguments;
    std::string answers;
    int first;
    int second;
  };
  const Together cases[] = {
      {"a scripted run, SIGTERM and SIGHUP", scripted, "", SIGTERM, SIGHUP},
      {"a scripted run, Ctrl-C and SIGTERM", scripted, "", SIGINT, SIGTERM},
      {"the dialogue, SIGHUP and SIGQUIT", {}, "\n\nF.LST\n12\n", SIGHUP, SIGQUIT},
  };
  for (const Together& together : cases) {
    SCOPED_TRACE(together.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    testing::FifoWriter compareFile(dir.path() / "F.LST");
    ASSERT_TRUE(compareFile.made());
    bool sent = false;
    auto signalOnceTheLinesAreRead = [&](pid_t pid, const std::string&) {
      if (sent) return;
      if (!compareFile.isOpen()) {
        compareFile.openAndWrite(lines);
      } else if (compareFile.allRead()) {
        sent = testing::signalWhileStopped(pid, {together.first, together.second});
      }
    };
    auto result = testing::runProcess(MERV_EXECUTABLE, together.arguments, together.answers,
                                      dir.path(), std::chrono::seconds(20),
                                      signalOnceTheLinesAreRead);
    ASSERT_TRUE(sent);
    EXPECT_EQ(result.exitStatus, 130);
    const std::string report = dir.read("REP.TXT");
    expectEndMark(report);
    const std::string text = testing::reportText(report);
    std::size_t body = text.find("\r\n \r\n");
    ASSERT_NE(body, std::string::npos) << text;
    const std::string written = text.substr(body + 5);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.size() % line.size(), 0u);
    EXPECT_TRUE(lines.starts_with(written)) << written.size() << " bytes of lines";
  }
}

// The processor time the process `pid` has used so far, in clock ticks.
long processorTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text(std::istreambuf_iterator<char>(stat), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 13; ++i) fields >> field;  // state to cmajflt
  fields >> user >> system;
  return user + system;
}

// A wait that nothing but the signal would end: what the screen ends with when merv waits
// (it shows what it wrote before a wait), and whether merv is busy instead (reading bytes that
// never end a line, with nothing shown until the end).
struct EndlessWait {
  const char* name;
  std::function<void(const TemporaryDirectory&)> prepare;
  std::string answers;
  std::string shown;
  bool busy;
};

const long kBusyTicks = sysconf(_SC_CLK_TCK) / 4;

const EndlessWait kEndlessWaits[] = {
    {"a compare line that never ends",
     [](const TemporaryDirectory& dir) {
       std::filesystem::create_symlink("/dev/zero", dir.path() / "ZERO.LST");
     },
     "\n\nZERO.LST\n12\n", testing::recordCount(2), true},
    {"a compare file, a FIFO without a writer",
     [](const TemporaryDirectory& dir) { mkfifo((dir.path() / "F.LST").c_str(), 0600); },
     "\n\nF.LST\n12\n", testing::recordCount(2), false},
    {"the report, a FIFO without a reader",
     [](const TemporaryDirectory& dir) { mkfifo((dir.path() / "R.TXT").c_str(), 0600); },
     "\nR.TXT\nF.LST\n12\n", testing::reportPrompt("REP.TXT") + "R.TXT\n", false},
    {"merv.par, a FIFO without a writer",
     [](const TemporaryDirectory& dir) {
       std::filesystem::remove(dir.path() / "merv.par");
       mkfifo((dir.path() / "merv.par").c_str(), 0600);
     },
     "\n\nF.LST\n12\n", testing::bannerText(), false},
};

TEST(EndingSignal, EndsEveryWaitThatWouldNotEnd) {
  for (const EndlessWait& wait : kEndlessWaits) {
    SCOPED_TRACE(wait.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    wait.prepare(dir);
    bool sent = false;
    auto signalOnceWaiting = [&](pid_t pid, const std::string& screen) {
      if (sent) return;
      if (wait.busy ? processorTicks(pid) < kBusyTicks : !screen.ends_with(wait.shown)) return;
      kill(pid, SIGTERM);
      sent = true;
    };
    auto result = testing::runProcess(MERV_EXECUTABLE, {}, wait.answers, dir.path(),
                                      std::chrono::seconds(10), signalOnceWaiting);
    ASSERT_TRUE(sent) << result.out;
    EXPECT_EQ(result.exitStatus, 130);
    EXPECT_TRUE(result.out.ends_with(wait.shown + "\n*Break*\n")) << result.out;
    if (std::filesystem::is_regular_file(dir.path() / "REP.TXT")) {
      expectEndMark(dir.read("REP.TXT"));
    }
  }
}

// The break key (Ctrl-C on the terminal) where merv waits on or reads what is not a disk file:
// it acts at once instead of at the next key read, which would never come.
TEST(BreakKey, ActsAtOnceWhereMervWaitsOnOrReadsWhatIsNotADiskFile) {
  for (const EndlessWait& wait : kEndlessWaits) {
    SCOPED_TRACE(wait.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    wait.prepare(dir);
    std::string keys = wait.answers;
    std::replace(keys.begin(), keys.end(), '\n', '\r');
    testing::TerminalSession merv(dir.path(), {.typedAhead = keys});
    ASSERT_TRUE(merv.started());
    if (wait.busy) {
      auto deadline = testing::SteadyClock::now() + testing::kPatience;
      while (processorTicks(merv.pid()) < kBusyTicks && testing::SteadyClock::now() < deadline) {
        poll(nullptr, 0, testing::kPollMs);
      }
    } else {
      ASSERT_TRUE(merv.waitFor(wait.shown)) << merv.screen();
    }
    merv.type("\x03");
    EXPECT_TRUE(merv.waitFor("\n*Break*\n")) << merv.screen();
    EXPECT_EQ(merv.exitStatus(), 130);
    EXPECT_TRUE(merv.attributesRestored());
    if (std::filesystem::is_regular_file(dir.path() / "REP.TXT")) {
      expectEndMark(dir.read("REP.TXT"));
    }
  }
}

// Whether `signal` waits to be handled by the process `pid` (its pending masks in /proc).
bool signalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
    if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0) return true;
  }
  return false;
}

// Ctrl-C, as the terminal sends it, with merv stopped meanwhile, so that it handles the break
// before it goes on with its work; true once it has handled it.
bool pressBreak(pid_t pid) {
  if (!testing::signalWhileStopped(pid, {SIGINT})) return false;
  auto deadline = testing::SteadyClock::now() + testing::kPatience;
  while (signalPending(pid, SIGINT)) {
    if (testing::SteadyClock::now() > deadline) return false;
    poll(nullptr, 0, 1);
  }
  return true;
}

// During a regular compare file, however large, one press of the break key is remembered
// until the next key read, the next-file question; pressed again before that read, it acts
// at once, at the next line, and the report is whole.
TEST(BreakKey, PressedAgainBeforeTheNextKeyReadActsAtOnce) {
  const std::string line = "-- a line --\r\n";
  const std::string lines = testing::repeat(line, 1000000);
  for (int presses : {1, 2}) {
    SCOPED_TRACE(std::to_string(presses) + " presses");
    TemporaryDirectory dir;
    writeMachine(dir);
    dir.write("BIG.DIR", lines);
    testing::TerminalSession merv(dir.path(), {.typedAhead = "\r\rBIG.DIR\r12\r"});
    ASSERT_TRUE(merv.started());
    const std::filesystem::path report = dir.path() / "REP.TXT";
    auto deadline = testing::SteadyClock::now() + testing::kPatience;
    std::error_code absent;
    while (std::filesystem::file_size(report, absent) == 0 || absent) {
      ASSERT_LT(testing::SteadyClock::now(), deadline) << "the report did not begin";
      poll(nullptr, 0, 1);
    }
    for (int press = 0; press < presses; ++press) ASSERT_TRUE(pressBreak(merv.pid()));
    EXPECT_EQ(merv.exitStatus(), 130);
    const std::string afterTheFile = presses == 1 ? testing::kNextFilePrompt : testing::recordCount(2);
    EXPECT_NE(merv.screen().find(afterTheFile + "\n*Break*\n"), std::string::npos)
        << merv.screen();
    const std::string bytes = dir.read("REP.TXT");
    expectEndMark(bytes);
    const std::string text = testing::reportText(bytes);
    const std::size_t body = text.find("\r\n \r\n");
    ASSERT_NE(body, std::string::npos);
    const std::string written = text.substr(body + 5);
    if (presses == 1) {
      EXPECT_EQ(written, lines + "\f\r\n");
    } else {
      EXPECT_EQ(written.size() % line.size(), 0u);
      EXPECT_LT(written.size(), lines.size());
      EXPECT_TRUE(lines.starts_with(written));
    }
  }
}

// Where merv is blocked on something that may never come, here its screen, a terminal stopped
// with Ctrl-S, the first signal cannot end the run; a further one ends merv at once once it
// has been blocked for a moment, with the terminal as it was. Left out of a build under
// ThreadSanitizer (support/sanitizers.h).
#ifndef MERV_UNDER_THREAD_SANITIZER
TEST(EndingSignal, AFurtherSignalEndsMervAtOnceWhereItIsBlocked) {
  TemporaryDirectory dir;
  writeMachine(dir);
  dir.write("A.LST", "ALPHA.DAT\r\n");
  testing::TerminalSession merv(
      dir.path(), {.arguments = {"-o", "REP.TXT", "-n", "12", "A.LST"}, .outputStopped = true});
  ASSERT_TRUE(merv.started());
  auto deadline = testing::SteadyClock::now() + testing::kPatience;
  while (testing::processState(merv.pid()) != 'S') {
    ASSERT_LT(testing::SteadyClock::now(), deadline) << "merv never waited";
    poll(nullptr, 0, 1);
  }
  kill(merv.pid(), SIGTERM);
  while (signalPending(merv.pid(), SIGTERM)) {
    ASSERT_LT(testing::SteadyClock::now(), deadline) << "merv never took the signal";
    poll(nullptr, 0, 1);
  }
  constexpr int kLongerThanAMomentMs = 400;
  poll(nullptr, 0, kLongerThanAMomentMs);
  ASSERT_EQ(testing::processState(merv.pid()), 'S') << "the first signal ended the wait";
  kill(merv.pid(), SIGTERM);
  EXPECT_EQ(merv.exitStatus(), 130);
  EXPECT_TRUE(merv.attributesRestored());
}
#endif

// The report or the table on standard output, a pipe whose reader takes nothing: the write
// blocks as the screen's does, and so a further signal ends merv at once. Left out of a build
// under ThreadSanitizer, as above.
#ifndef MERV_UNDER_THREAD_SANITIZER
TEST(EndingSignal, AFurtherSignalEndsMervBlockedOnStandardOutput) {
  const std::string lines = testing::repeat("ALPHA.DAT\r\n", 20000);
  for (const char* output : {"-o", "--matches"}) {
    SCOPED_TRACE(output);
    TemporaryDirectory dir;
    writeMachine(dir);
    dir.write("BIG.DIR", lines);
    std::vector<std::string> arguments = {output, "-", "-n", "12", "BIG.DIR"};
    if (std::string(output) == "--matches") arguments.insert(arguments.begin(), {"-o", "R.TXT"});
    int sent = 0;
    testing::SteadyClock::time_point firstSent;
    std::uint64_t written = 0;
    // Blocked: asleep, with nothing more written since the last turn.
    auto blocked = [&written](pid_t pid) {
      std::uint64_t now = testing::processIo(pid, "wchar");
      bool still = now > 0 && now == written && testing::processState(pid) == 'S';
      written = now;
      return still;
    };
    auto signalTwiceOnceBlocked = [&](pid_t pid, const std::string&) {
      if (sent == 0 && blocked(pid)) {
        kill(pid, SIGTERM);
        firstSent = testing::SteadyClock::now();
        sent = 1;
      } else if (sent == 1 && !signalPending(pid, SIGTERM) &&
                 testing::SteadyClock::now() - firstSent > std::chrono::milliseconds(400)) {
        kill(pid, SIGTERM);
        sent = 2;
      }
    };
    auto result = testing::runProcess(MERV_EXECUTABLE, arguments, "", dir.path(),
                                      std::chrono::seconds(10), signalTwiceOnceBlocked,
                                      testing::ChildSetup{.standardOutputStuckPipe = true});
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(result.signal, 0) << "still blocked after the second signal";
    EXPECT_EQ(result.exitStatus, 130);
  }
}
#endif

// A compare file in a FIFO is worked through line by line as the lines arrive: a signal once
// merv has read 32 of them leaves all 32 in the report and the summary.
TEST(EndingSignal, LinesFromAFifoCountOnceTheyHaveArrived) {
  TemporaryDirectory dir;
  writeMachine(dir);
  testing::FifoWriter listing(dir.path() / "WAIT.DIR");
  ASSERT_TRUE(listing.made());
  bool sent = false;
  auto result = testing::runProcess(
      MERV_EXECUTABLE, {"-q", "--summary", "-o", "REP.TXT", "-n", "12", "WAIT.DIR"}, "",
      dir.path(), std::chrono::seconds(10), [&](pid_t pid, const std::string&) {
        if (sent) return;
        if (!listing.isOpen()) {
          listing.openAndWrite(testing::repeat("ALPHA.DAT\r\n", 32));
          return;
        }
        if (!listing.allRead() || testing::processState(pid) != 'S') return;
        kill(pid, SIGTERM);
        sent = true;
      });
  EXPECT_TRUE(sent);
  EXPECT_EQ(result.exitStatus, 130);
  EXPECT_EQ(result.out,
            "WAIT.DIR: 32 lines, 32 looked up, 32 found, 32 entries (cut short)\n"
            "total: 1 files, 32 lines, 32 looked up, 32 found, 32 entries\n");
  const std::string report = testing::reportText(dir.read("REP.TXT"));
  std::size_t entries = 0;
  for (std::size_t at = report.find("first entry"); at != std::string::npos;
       at = report.find("first entry", at + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, 32u);
}

// A FIFO as the table, whose reader never comes: a signal ends the wait as the break does.
TEST(EndingSignal, EndsTheWaitForTheReaderOfATableFifo) {
  TemporaryDirectory dir;
  writeMachine(dir);
  dir.write("A.LST", "ALPHA.DAT\r\n");
  ASSERT_EQ(mkfifo((dir.path() / "T.TSV").c_str(), 0600), 0);
  bool sent = false;
  auto result = testing::runProcess(
      MERV_EXECUTABLE, {"-q", "-o", "REP.TXT", "--matches", "T.TSV", "-n", "12", "A.LST"}, "",
      dir.path(), std::chrono::seconds(10), [&](pid_t pid, const std::string&) {
        if (sent || testing::processState(pid) != 'S') return;
        kill(pid, SIGTERM);
        sent = true;
      });
  EXPECT_TRUE(sent);
  EXPECT_EQ(result.exitStatus, 130);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "REP.TXT"));
}

// A reader that takes nothing more keeps the end mark from the report: once the signal came,
// the run waits for it only briefly, and the report that could not be closed is a failure.
TEST(EndingSignal, AReportReaderThatTakesNothingMoreEndsTheRunAsAFailure) {
  TemporaryDirectory dir;
  writeMachine(dir);
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "-- a line --\r\n";
  dir.write("BIG.DIR", lines);
  ReportPipe report(dir.path() / "REP.TXT");
  ASSERT_TRUE(report.opened());
  bool sent = false;
  auto signalOnceTheReportStalls = [&](pid_t pid, const std::string& screen) {
    if (sent || !screen.ends_with(testing::recordCount(2))) return;
    kill(pid, SIGTERM);
    sent = true;
  };
  auto result = testing::runProcess(MERV_EXECUTABLE, {}, "\n\nBIG.DIR\n12\n\n", dir.path(),
                                    std::chrono::seconds(10), signalOnceTheReportStalls);
  ASSERT_TRUE(sent);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.out.ends_with("\n\nDevice Timeout in line 1190\n\n")) << result.out;
}

}  // namespace
}  // namespace merv
