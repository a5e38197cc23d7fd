// Reports on a printer: the printer's line width breaks the entry lines, and a printer that
// fails ends the run for the step that was printing.

#include <gtest/gtest.h>

#include <string>

#include "support/fake_machine.h"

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
  m.files.setFile("merv.par", "34,32,80\r\nLIB.DAT\r\n");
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

TEST(PrinterReport, PrinterPortsAreInitialisedAtTheStartOfTheRun) {
  FakeMachine m("", true);
  m.run();
  EXPECT_TRUE(m.printer1.initialised());
  EXPECT_TRUE(m.printer3.initialised());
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
