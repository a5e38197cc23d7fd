/*
 * Checks what reaches the printer port when text passes from a channel through the printer, using
 * a fake port that records the bytes and can be told to refuse them. The line width belongs to a
 * channel, while the column belongs to the printer and is shared by the channels on it. The tests
 * therefore cover full lines, uncounted control bytes, a second channel on a used printer, and
 * failures partway through a line.
 */
#include "textio/printer_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/fake_printer_port.h"
#include "failure/failure.h"

namespace merv {
namespace {

// The members are built from top to bottom, each on the one before, and must keep this order. The
// framework makes a new fixture for each test, so the column starts at zero.
struct PrinterTest : ::testing::Test {
  FakePrinterPort port;
  Printer printer{port};
  PrinterChannel channel{printer};
};

TEST(PrinterLine, OfExactlyTheWidthIsEndedByThePrinterSoALineEndGivesAnEmptyLine) {
  for (int width : {80, 120}) {
    SCOPED_TRACE(width);
    FakePrinterPort port;
    Printer printer{port};
    PrinterChannel channel(printer);
    channel.setWidth(width);
    channel.writeTextLine(std::string(width, 'x'));
    // The first line end comes from the printer on reaching the full width, the second from
    // writeTextLine, which leaves an empty line.
    EXPECT_EQ(port.printed(), std::string(width, 'x') + "\r\n\r\n");
  }
}

TEST_F(PrinterTest, WidthOfNoLimitNeverBreaksAndCountsTheColumnModulo256) {
  channel.setWidth(kNoLineLimit);
  channel.writeText(std::string(255, 'x'));
  EXPECT_EQ(channel.column(), 255);
  channel.writeText(std::string(45, 'y'));
  // 255 + 45 = 300 characters, and 300 - 256 = 44.
  EXPECT_EQ(channel.column(), 44);
  EXPECT_EQ(port.printed(), std::string(255, 'x') + std::string(45, 'y'));
}

TEST_F(PrinterTest, ControlBytesLeaveTheColumnAndCarriageReturnGetsALineFeed) {
  // The literal is split because E is a hexadecimal digit and would otherwise become part of the
  // escape. Only E, A and B count, which gives column 3.
  channel.writeText("\x1b" "E" "AB\x0c");
  EXPECT_EQ(channel.column(), 3);
  channel.writeText("C\r");
  EXPECT_EQ(channel.column(), 0);
  EXPECT_EQ(port.printed(), "\x1b" "EAB\x0c" "C\r\n");
}

TEST_F(PrinterTest, ColumnBelongsToThePrinterAndCarriesOverToTheNextChannel) {
  channel.setWidth(120);
  channel.writeText(std::string(100, 'x'));
  PrinterChannel next(printer);
  EXPECT_EQ(next.width(), kPrinterDefaultWidth);
  EXPECT_EQ(next.column(), 100);
  // Column 100 is past the width of 80: even one character starts a new line.
  next.writeText("y");
  EXPECT_EQ(port.printed(), std::string(100, 'x') + "\r\ny");
  // The first channel sees the column that the second one left, because both ask the same printer.
  EXPECT_EQ(channel.column(), 1);
}

TEST(PrinterFailure, RaisesThePortsStatusAndKeepsWhatWasPrintedBeforeIt) {
  struct Case {
    PrinterStatus status;
    std::size_t after;
    int failure;
    std::string printed;
  };
  // `after` is the number of bytes the port still accepts. With 5, all of HELLO is printed and the
  // carriage return is refused.
  const std::vector<Case> cases = {
      {PrinterStatus::OutOfPaper, 3, kOutOfPaper, "HEL"},
      {PrinterStatus::DeviceFault, 0, kDeviceFault, ""},
      {PrinterStatus::Timeout, 5, kDeviceTimeout, "HELLO"},
      // The line feed after the carriage return is refused too.
      {PrinterStatus::OutOfPaper, 6, kOutOfPaper, "HELLO\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "failure " << c.failure << " after " << c.after);
    FakePrinterPort port;
    Printer printer{port};
    PrinterChannel channel(printer);
    port.failAfter(c.after, c.status);
    try {
      channel.writeTextLine("HELLO");
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), c.failure);
      EXPECT_EQ(failure.step(), 0);
    }
    EXPECT_EQ(port.printed(), c.printed);
  }
}

}  // namespace
}  // namespace merv
