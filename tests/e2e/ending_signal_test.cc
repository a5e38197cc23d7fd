// SIGTERM, SIGHUP and SIGQUIT end a run as the break does: at a prompt at once, during a long
// report at the next compare line, and in every wait that might never end (a compare line
// that never ends, a FIFO without its other end). Either way the report is closed with its
// end mark, the screen shows "*Break*", the exit status is 130 and a terminal is left as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "support/process.h"
#include "support/terminal_session.h"
#include "support/transcript.h"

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
  dir.write("merv.par", "34,32,80\r\nLIB.DAT\r\nREP.TXT\r\n");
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

TEST(EndingSignal, DuringALongReportEndsAtTheNextLineWithTheReportClosed) {
  const std::string line = "-- a line --\r\n";
  std::string lines;
  for (int i = 0; i < 1000000; ++i) lines += line;
  for (const EndingSignal& signal : kEndingSignals) {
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

TEST(EndingSignal, EndsEveryWaitThatWouldNotEnd) {
  const long busyTicks = sysconf(_SC_CLK_TCK) / 4;
  const EndlessWait waits[] = {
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
  for (const EndlessWait& wait : waits) {
    SCOPED_TRACE(wait.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    wait.prepare(dir);
    bool sent = false;
    auto signalOnceWaiting = [&](pid_t pid, const std::string& screen) {
      if (sent) return;
      if (wait.busy ? processorTicks(pid) < busyTicks : !screen.ends_with(wait.shown)) return;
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
