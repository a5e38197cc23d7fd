// Reports on a printer: the printer's line width breaks the entry lines, and a printer that
// fails ends the run for the step that was printing.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/printers/linux_printer_port.h"
#include "support/fake_machine.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::FakeMachine;

const std::string kLine = "COMMAND  COM      512   3-08-85   1:10p";
const std::string kFirst = "COMMAND  COM first                 ";
const std::string kSecond = "COMMAND  COM second                ";

std::string catalogue() {
  return kFirst.substr(0, 32) + "\r\n" + kSecond.substr(0, 32) + "\r\n";
}

FakeMachine& prepare(FakeMachine& m, const std::string& compareFile) {
  m.files.setFile("merv.par", testing::parameterFile({"LIB.DAT"}));
  m.files.setFile("LIB.DAT", catalogue());
  m.files.setFile("DISK.DIR", compareFile);
  return m;
}

TEST(PrinterReport, EightyColumnPrinterBreaksTheEntryLineByTheFitAndTabRules) {
  FakeMachine m("\nLPT1:\nDISK.DIR\n12\n\n", true);
  prepare(m, kLine + "\r\n");
  EXPECT_EQ(m.run(), 0);
  const std::string& paper = m.printer1.printed();
  std::size_t start = paper.find(kLine);
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(paper.substr(start), kLine + "  \r\n" + std::string(42, '.') + "\r\n" + "    " +
                                     kFirst.substr(0, 32) + "\r\n" + "    " +
                                     kSecond.substr(0, 32) + "\r\n" + "\f\r\n" + "\r\n");
}

TEST(PrinterReport, LowerCaseLpt1IsPrinted120WideAndTheEntryLineIsNotBroken) {
  FakeMachine m("\nlpt1:\nDISK.DIR\n12\n\n", true);
  prepare(m, kLine + "\r\n");
  EXPECT_EQ(m.run(), 0);
  std::string expected = kLine + "  " + std::string(42, '.') + " " + kFirst.substr(0, 32) + "\r\n";
  EXPECT_NE(m.printer1.printed().find(expected), std::string::npos);
}

// Only the printer that is the report is opened and initialised; a run with a disk report
// opens none.
TEST(PrinterReport, OnlyThePrinterOpenedAsTheReportIsOpenedAndInitialised) {
  FakeMachine printed("\nLPT2:\nDISK.DIR\n12\n\n", true);
  prepare(printed, kLine + "\r\n");
  EXPECT_EQ(printed.run(), 0);
  EXPECT_FALSE(printed.printer1.opened());
  EXPECT_TRUE(printed.printer2.opened());
  EXPECT_FALSE(printed.printer3.opened());

  FakeMachine onDisk("\nREP.TXT\nDISK.DIR\n12\n\n", true);
  prepare(onDisk, kLine + "\r\n");
  EXPECT_EQ(onDisk.run(), 0);
  for (const FakePrinterPort* port : {&onDisk.printer1, &onDisk.printer2, &onDisk.printer3}) {
    EXPECT_FALSE(port->opened());
  }
}

// The real port on a FIFO that stands for its device. A reader that waits on the FIFO sees
// a writer come and go (POLLHUP) once anything opens it; a run with a disk report never does.
// Without a reader the FIFO opens as a device without its printer: 68 at the report's open.
class FifoAsPrinterDevice : public ::testing::Test {
 protected:
  FifoAsPrinterDevice() {
    path_ = (std::filesystem::temp_directory_path() / ("merv-lpt-" + std::to_string(getpid())))
                .string();
    std::filesystem::remove(path_);
    if (mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_;
  }
  ~FifoAsPrinterDevice() override { std::filesystem::remove(path_); }

  int runOn(FakeMachine& m, std::string_view compareFile) {
    prepare(m, std::string(compareFile));
    LinuxPrinterPort port(path_);
    Platform machine = m.platform();
    machine.printers[0] = &port;
    return runMerv(machine);
  }

  std::string path_;
};

TEST_F(FifoAsPrinterDevice, ARunWithADiskReportNeverOpensThePrinter) {
  int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FakeMachine m("\nREP.TXT\nDISK.DIR\n12\n\n");
  EXPECT_EQ(runOn(m, kLine + "\r\n"), 0);
  pollfd watch{reader, POLLIN, 0};
  EXPECT_EQ(poll(&watch, 1, 0), 0) << "the printer's device was opened";
  close(reader);
}

TEST_F(FifoAsPrinterDevice, APresentDeviceWithoutItsPrinterIsUnavailableAtTheReportsOpen) {
  FakeMachine m("\nLPT1:\nDISK.DIR\n12\n\n");
  EXPECT_EQ(runOn(m, kLine + "\r\n"), 1);
  EXPECT_TRUE(m.screen().ends_with("\nDevice Unavailable in line 460\n\n")) << m.screen();
}

struct PaperCase {
  const char* name;
  std::string compareFile;
  std::string failAt;  // printing stops at the first byte of this text
  std::size_t into;    // ... plus this many bytes
  PrinterStatus status;
  std::string report;
};

TEST(PrinterReport, PrinterFailureEndsTheRunForTheStepThatWasPrinting) {
  const PaperCase cases[] = {
      {"passed-through line", " Volume in drive A\r\n", " Volume", 3, PrinterStatus::OutOfPaper,
       "Out of Paper in line 1190"},
      {"line end after a looked-up line", "MISSING.BAS\r\n", "MISSING.BAS\r", 11,
       PrinterStatus::OutOfPaper, "Out of Paper in line 1070"},
      {"looked-up line itself", "MISSING.BAS\r\n", "MISSING.BAS", 2, PrinterStatus::DeviceFault,
       "Device Fault in line 970"},
      {"dot leader", kLine + "\r\n", "....", 0, PrinterStatus::Timeout,
       "Device Timeout in line 1000"},
      {"heading", "", "Sorted random", 0, PrinterStatus::OutOfPaper,
       "Out of Paper in line 620"},
  };
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine probe("\nLPT2:\nDISK.DIR\n12\n\n", true);
    prepare(probe, c.compareFile);
    probe.run();
    std::size_t offset = probe.printer2.printed().find(c.failAt);
    ASSERT_NE(offset, std::string::npos);

    FakeMachine m("\nLPT2:\nDISK.DIR\n12\n\n", true);
    prepare(m, c.compareFile);
    m.printer2.failAfter(offset + c.into, c.status);
    EXPECT_EQ(m.run(), 1);
    EXPECT_EQ(m.printer2.printed(), probe.printer2.printed().substr(0, offset + c.into));
    EXPECT_NE(m.screen().find("\n\n" + c.report + "\n\n"), std::string::npos) << m.screen();
  }
}

}  // namespace
}  // namespace merv
