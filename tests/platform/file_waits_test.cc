// What is not a disk file may have to be waited for: a FIFO is read forwards as its writer
// writes it, its open for writing waits for a reader, and the file system says so before it
// waits. A signal that ends the run ends each of those waits, and the wait for a printer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/printers/linux_printer_port.h"
#include "platform/files/posix_file_system.h"
#include "platform/process/signals.h"
#include "failure/run_end.h"
#include "support/failure_of.h"
#include "support/process.h"

namespace merv {
namespace {

using namespace std::string_literals;

// Ends the test process when a wait under test never ends.
constexpr unsigned kWatchdogSeconds = 10;
constexpr int kLaterMs = 150;

class FileWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    alarm(kWatchdogSeconds);
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override { alarm(0); }

  testing::TemporaryDirectory dir_;
  const std::string fifo_ = (dir_.path() / "F.LST").string();
  int waits_ = 0;
  PosixFileSystem files_{[this] { ++waits_; }};
};

TEST_F(FileWaits, AFifoIsReadForwardsAsItsWriterWritesIt) {
  std::unique_ptr<InputFile> reader = files_.openForReading(fifo_);
  std::thread writer([this] {
    int fd = open(fifo_.c_str(), O_WRONLY);
    poll(nullptr, 0, kLaterMs);
    [[maybe_unused]] ssize_t written = write(fd, "abc", 3);
    close(fd);
  });
  char buffer[8];
  EXPECT_EQ(reader->readAt(0, buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "abc\0\0\0\0\0"s);
  EXPECT_EQ(reader->readAt(3, buffer, 4), 0u);
  writer.join();
  EXPECT_GE(waits_, 1) << "no word before the wait";
  EXPECT_EQ(testing::failureOf([&] { reader->readAt(0, buffer, 1); }).number(), kDiskMediaError)
      << "a FIFO cannot be read again from an earlier offset";
}

TEST_F(FileWaits, AFifoOpenedForWritingWaitsForItsReader) {
  std::string received;
  std::thread reader([&] {
    poll(nullptr, 0, kLaterMs);
    int fd = open(fifo_.c_str(), O_RDONLY);
    char buffer[64];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
  });
  std::unique_ptr<OutputFile> report = files_.createForWriting(fifo_);
  EXPECT_GE(waits_, 1) << "no word before the wait";
  EXPECT_EQ(report->append("report").failure, 0);
  report->close();
  reader.join();
  EXPECT_EQ(received, "report");
}

TEST_F(FileWaits, ADiskFileIsNeverWaitedFor) {
  const std::string path = (dir_.path() / "LIB.DAT").string();
  std::unique_ptr<OutputFile> writer = files_.createForWriting(path);
  writer->append("records");
  char buffer[7];
  EXPECT_EQ(files_.openRecordFile(path)->readAt(0, buffer, sizeof buffer), 7u);
  EXPECT_EQ(waits_, 0);
}

// Runs `wait` in a child process with merv's signal handlers, the SIGTERM coming before the
// wait begins or while it waits: whether the wait ended with TerminationRequested.
bool endsAtTermination(const std::function<void()>& wait, bool requestedBefore) {
  pid_t child = fork();
  if (child == 0) {
    signals::install();
    if (requestedBefore) raise(SIGTERM);
    try {
      wait();
    } catch (const TerminationRequested&) {
      _exit(0);
    } catch (...) {
    }
    _exit(1);
  }
  if (!requestedBefore) {
    poll(nullptr, 0, kLaterMs);
    kill(child, SIGTERM);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    poll(nullptr, 0, 10);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileWaits, ATerminationEndsEveryWait) {
  struct Case {
    const char* name;
    std::function<void()> wait;
  };
  const Case cases[] = {
      {"a FIFO read without a writer",
       [this] {
         char byte;
         files_.openForReading(fifo_)->readAt(0, &byte, 1);
       }},
      {"a FIFO opened for writing without a reader", [this] { files_.createForWriting(fifo_); }},
      {"a printer that takes no bytes",
       [this] {
         [[maybe_unused]] int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
         int filler = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
         const std::string block(4096, 'x');
         while (write(filler, block.data(), block.size()) > 0) {
         }
         LinuxPrinterPort port(fifo_, std::chrono::seconds(60));
         port.open();
         port.send('A');
       }},
  };
  for (const Case& c : cases) {
    for (bool before : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (before ? ", asked before" : ", asked meanwhile"));
      EXPECT_TRUE(endsAtTermination(c.wait, before));
    }
  }
}

}  // namespace
}  // namespace merv
