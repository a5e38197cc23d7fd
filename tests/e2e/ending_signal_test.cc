// SIGTERM and SIGHUP end a run as the break does: at a prompt at once, during a long report at
// the next compare line. Either way the report is closed with its end mark, the screen shows
// "*Break*", the exit status is 130 and a terminal is left as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

const EndingSignal kEndingSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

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

}  // namespace
}  // namespace merv
