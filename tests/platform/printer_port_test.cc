/*
 * Drives printer ports in the order present(), open(), then send() byte by byte, and checks the
 * status of each byte against what reached the paper. One parameterised test puts the same bytes
 * through the fake port and the Linux port; the rest bring out the failures of each port and the
 * choice of the device path. For the Linux port, scratch files, FIFOs and nodes such as /dev/full
 * serve as devices, so no printer is needed.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "platform/fakes/fake_printer_port.h"
#include "platform/printers/linux_printer_port.h"

namespace merv {
namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;

// A fresh directory for device stand-ins, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    // mkdtemp writes the name it chose over the six X's, so it needs the string's own writable
    // buffer; afterwards pattern holds the path of the new directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "merv-lp-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  // Tests have their directory before they make their ports, so the ports are destroyed first and
  // no device file is removed while a port still has it open.
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& base) const { return path_ + "/" + base; }

 private:
  std::string path_;
};

// Reads the file afresh at each call. The shared test calls it while its port is still open, so a
// port that held bytes back in a buffer of its own would come out short.
std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes on after a refusal, so the result has one status per byte and shows whether a port that has
// refused once keeps refusing.
std::vector<PrinterStatus> sendAll(PrinterPort& port, const std::string& bytes) {
  std::vector<PrinterStatus> statuses;
  for (char byte : bytes) statuses.push_back(port.send(static_cast<std::uint8_t>(byte)));
  return statuses;
}

// A port under test and what has reached its paper so far.
struct PortUnderTest {
  std::unique_ptr<PrinterPort> port;
  // For the fake this looks into the object that port owns, so call it while port is alive.
  std::function<std::string()> printed;
};

struct PortKind {
  const char* name;
  // A factory and not a finished port: GoogleTest copies the parameter values, and a unique_ptr
  // cannot be copied.
  std::function<PortUnderTest(const ScratchDirectory&)> make;
};

PortUnderTest fakePort(const ScratchDirectory&) {
  auto port = std::make_unique<FakePrinterPort>();
  // Taken before the move, which leaves the local pointer null. The object itself stays where it
  // is, so this address holds for as long as the returned port lives.
  FakePrinterPort* fake = port.get();
  return PortUnderTest{std::move(port), [fake] { return fake->printed(); }};
}

PortUnderTest linuxPortOnAFile(const ScratchDirectory& scratch) {
  std::string path = scratch.file("lp0");
  // The file has to exist beforehand, because the Linux port reports a missing path as not
  // present.
  std::ofstream(path).close();
  return PortUnderTest{std::make_unique<LinuxPrinterPort>(path),
                       [path] { return contentsOf(path); }};
}

class BothPrinterPorts : public ::testing::TestWithParam<PortKind> {
 protected:
  ScratchDirectory scratch;
};

TEST_P(BothPrinterPorts, PrintsEachByteAsItIsAndReportsReady) {
  PortUnderTest tested = GetParam().make(scratch);
  ASSERT_TRUE(tested.port->present());
  tested.port->open();
  // The s suffix makes a string of ten bytes. As a plain literal it would end at the 00h, and the
  // FFh after it would not be sent.
  const std::string bytes = "LIST\r\n\x0C\xB3\x00\xFF"s;
  for (PrinterStatus status : sendAll(*tested.port, bytes)) EXPECT_EQ(status, PrinterStatus::Ready);
  EXPECT_EQ(tested.printed(), bytes);
}

INSTANTIATE_TEST_SUITE_P(FakeAndLinux, BothPrinterPorts,
                         ::testing::Values(PortKind{"Fake", fakePort},
                                           PortKind{"Linux", linuxPortOnAFile}),
                         [](const ::testing::TestParamInfo<PortKind>& info) {
                           return std::string(info.param.name);
                         });

// Turns the exception of a refused open into a value that a test can examine. Number 0 stands for
// an open that went through; exceptions of other types pass on to the caller.
Failure openFailure(PrinterPort& port) {
  try {
    port.open();
  } catch (const Failure& failure) {
    return failure;
  }
  return Failure(0);
}

// Present: the device is there, is no folder and may be written; nothing is opened to know
// it. A port that is not present is unavailable at its open, with the system's reason.
TEST(LinuxPrinterPort, APortWhoseDeviceIsMissingOrAFolderHasNoPrinter) {
  ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.file("dir"));
  const std::pair<std::string, std::string> cases[] = {
      {scratch.file("missing"), "No such file or directory"},
      {scratch.file("dir"), "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    LinuxPrinterPort port(path);
    EXPECT_FALSE(port.present());
    Failure failure = openFailure(port);
    EXPECT_EQ(failure.number(), kDeviceUnavailable);
    // Stops the test on a null pointer, because the next lines follow it.
    ASSERT_NE(failure.cause(), nullptr);
    EXPECT_EQ(failure.cause()->subject, path);
    EXPECT_EQ(failure.cause()->reason, reason);
    // After the failed open the port can still be asked to print, and answers with a status
    // instead of an exception.
    EXPECT_EQ(port.send('A'), PrinterStatus::DeviceFault);
  }
}

// A FIFO without a reader opens as a printer device without its printer does: ENXIO. The
// look at the port does not open it (a reader would see its writer come and go, POLLHUP);
// the open is unavailable, and says why.
TEST(LinuxPrinterPort, ADeviceWithNoPrinterBehindItIsPresentButUnavailableAtItsOpen) {
  ScratchDirectory scratch;
  std::string path = scratch.file("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer.
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    LinuxPrinterPort looked(path);
    EXPECT_TRUE(looked.present());
  }
  // poll reports POLLHUP although the request names POLLIN alone, so a result of 0 rules out both
  // waiting data and a writer that has come and gone.
  pollfd watch{reader, POLLIN, 0};
  ASSERT_EQ(poll(&watch, 1, 0), 0) << "the look at the port opened its device";
  close(reader);

  LinuxPrinterPort port(path);
  ASSERT_TRUE(port.present());
  Failure failure = openFailure(port);
  EXPECT_EQ(failure.number(), kDeviceUnavailable);
  ASSERT_NE(failure.cause(), nullptr);
  EXPECT_EQ(failure.cause()->subject + ": " + failure.cause()->action + ": " +
                failure.cause()->reason,
            path + ": cannot open: no such device");
  EXPECT_EQ(port.send('A'), PrinterStatus::DeviceFault);
}

TEST(LinuxPrinterPort, ADeviceWithoutPrinterStatusIsReady) {
  LinuxPrinterPort port(std::string("/dev/null"));
  ASSERT_TRUE(port.present());
  port.open();
  EXPECT_EQ(port.send('A'), PrinterStatus::Ready);
}

TEST(LinuxPrinterPort, ADeviceThatRefusesForWantOfRoomIsOutOfPaper) {
  // /dev/full fails each write with ENOSPC, the error that has to come back as OutOfPaper.
  LinuxPrinterPort port(std::string("/dev/full"));
  ASSERT_TRUE(port.present());
  port.open();
  EXPECT_EQ(port.send('A'), PrinterStatus::OutOfPaper);
}

// A pipe that its reader never empties stands for a printer that stops taking bytes.
TEST(LinuxPrinterPort, APrinterThatTakesNoByteInTimeTimesOut) {
  ScratchDirectory scratch;
  std::string path = scratch.file("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Has to stay open until the byte has been tried: with no reader the port's open would fail, and
  // there would be no wait to time.
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Non-blocking, so that the filling loop ends with an error once the pipe is full instead of
  // hanging the test.
  int filler = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  // 4096 bytes is PIPE_BUF on Linux, and a non-blocking write of that size goes in whole or not at
  // all. At the usual capacity of 65,536 bytes sixteen blocks fill the pipe and leave no room for
  // the port's one byte.
  const std::string block(4096, 'x');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  LinuxPrinterPort port(path, milliseconds(20));
  ASSERT_TRUE(port.present());
  port.open();
  EXPECT_EQ(port.send('A'), PrinterStatus::Timeout);
  close(filler);
  close(reader);
}

// Port n is /dev/lp(n-1); /dev/usb/lp(n-1) only where that exists and the parallel one does
// not. The devices are those of a machine the test describes, not of this one.
TEST(LinuxPrinterPort, PortNIsTheParallelDeviceNumberedFromZeroOrElseTheUsbOne) {
  // These functions answer whether a path exists. With neither device there, port 1 still becomes
  // /dev/lp0, so the parallel name is also the fallback.
  auto none = [](const std::string&) { return false; };
  auto usbOnly = [](const std::string& path) { return path.starts_with("/dev/usb/"); };
  auto both = [](const std::string&) { return true; };
  for (int port = 1; port <= 3; ++port) {
    std::string number = std::to_string(port - 1);
    EXPECT_EQ(LinuxPrinterPort::devicePath(port, none), "/dev/lp" + number);
    EXPECT_EQ(LinuxPrinterPort::devicePath(port, usbOnly), "/dev/usb/lp" + number);
    EXPECT_EQ(LinuxPrinterPort::devicePath(port, both), "/dev/lp" + number);
  }
}

TEST(FakePrinterPort, RefusesEveryByteBeyondTheLimitWithTheStatusGiven) {
  for (PrinterStatus status :
       {PrinterStatus::OutOfPaper, PrinterStatus::DeviceFault, PrinterStatus::Timeout}) {
    SCOPED_TRACE(static_cast<int>(status));
    FakePrinterPort port;
    // The limit counts accepted bytes: with 3, the bytes A, B and C are printed, while D and E get
    // the status and leave nothing on the paper.
    port.failAfter(3, status);
    std::vector<PrinterStatus> expected = {PrinterStatus::Ready, PrinterStatus::Ready,
                                           PrinterStatus::Ready, status, status};
    EXPECT_EQ(sendAll(port, "ABCDE"), expected);
    EXPECT_EQ(port.printed(), "ABC");
  }
}

TEST(FakePrinterPort, OutOfPaperAtOnceWhenNoByteFits) {
  FakePrinterPort port;
  port.runOutOfPaperAfter(0);
  EXPECT_EQ(port.send('A'), PrinterStatus::OutOfPaper);
  EXPECT_EQ(port.printed(), "");
}

TEST(FakePrinterPort, IsOpenedOnlyWhenPresentAndTellsWhetherItWas) {
  FakePrinterPort absent(false);
  EXPECT_FALSE(absent.present());
  EXPECT_EQ(openFailure(absent).number(), kDeviceUnavailable);
  // An open that was refused must not count as opened.
  EXPECT_FALSE(absent.opened());
  FakePrinterPort port;
  EXPECT_TRUE(port.present());
  EXPECT_FALSE(port.opened());
  port.open();
  EXPECT_TRUE(port.opened());
}

}  // namespace
}  // namespace merv
