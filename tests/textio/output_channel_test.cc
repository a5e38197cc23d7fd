#include "textio/output_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes/line_ends.h"
#include "platform/fakes/fake_printer_port.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/console/plain_display.h"
#include "platform/console/screen.h"
#include "textio/disk_file_channel.h"
#include "textio/printer_channel.h"
#include "textio/screen_channel.h"
#include "failure/step_register.h"

namespace merv {
namespace {

// What a channel of one kind has put out so far, with its line ends written as "\n".
class Rig {
 public:
  // The rigs are held as unique_ptr<Rig>, so the destructor must be virtual for the device and
  // channel of the derived rig to be destroyed.
  virtual ~Rig() = default;
  virtual const char* name() const = 0;
  virtual OutputChannel& channel() = 0;
  // The bytes as the device got them.
  virtual std::string raw() = 0;
  // Whether a line of limited width is broken at the width (screen and printer do).
  virtual bool breaksAtWidth() const = 0;

  // Joins each CR LF into one LF and copies every other byte, so a lone CR still shows up in a
  // comparison. It goes through raw(), which on a disk rig closes the file.
  std::string output() {
    std::string bytes = raw();
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Near the end compare looks at fewer than 2 characters, so a CR as the last byte is unequal
      // to the pair and is copied as it stands.
      if (bytes.compare(i, 2, "\r\n") == 0) {
        text += '\n';
        ++i;
      } else {
        text += bytes[i];
      }
    }
    return text;
  }
};

class ScreenRig final : public Rig {
 public:
  explicit ScreenRig(int columns) : display_(columns), screen_(display_), channel_(screen_) {}
  const char* name() const override { return "screen"; }
  OutputChannel& channel() override { return channel_; }
  std::string raw() override { return display_.text(); }
  bool breaksAtWidth() const override { return true; }

 private:
  // Members are constructed in the order of declaration, and here each one takes the one before
  // it: display, screen, channel. The order must stay as it is.
  PlainDisplay display_;
  Screen screen_;
  ScreenChannel channel_;
};

class PrinterRig final : public Rig {
 public:
  // The channel is already built by its member initializer when this body runs, so the width is
  // set on a finished channel.
  explicit PrinterRig(int width) { channel_.setWidth(width); }
  const char* name() const override { return "printer"; }
  OutputChannel& channel() override { return channel_; }
  std::string raw() override { return port_.printed(); }
  // Asks the channel for the width it has now: with kNoLineLimit there is no column at which a
  // line could be broken.
  bool breaksAtWidth() const override { return channel_.width() != kNoLineLimit; }

 private:
  FakePrinterPort port_;
  Printer printer_{port_};
  PrinterChannel channel_{printer_};
};

class DiskRig final : public Rig {
 public:
  explicit DiskRig(int width) { channel_.setWidth(width); }
  const char* name() const override { return "disk file"; }
  OutputChannel& channel() override { return channel_; }
  // Closes the file: its text up to the end mark.
  std::string raw() override {
    // The file is closed before it is read, so the comparison sees a finished file.
    channel_.close();
    std::string bytes = files_.contents("REPORT.TXT").value_or("");
    // Without an end mark find gives npos and substr keeps all bytes; with one, the mark and what
    // follows it are dropped.
    return bytes.substr(0, bytes.find(line_ends::kEndMark));
  }
  bool breaksAtWidth() const override { return false; }

 private:
  // The file system must come before the channel, whose initializer creates the file in it and
  // also takes the step register.
  MemoryFileSystem files_;
  StepRegister steps_;
  DiskFileChannel channel_{files_.createForWriting("REPORT.TXT"), steps_};
};

// A fresh channel of every kind that can have this width (the screen only its own 80 or 40).
std::vector<std::unique_ptr<Rig>> rigsOfWidth(int width) {
  std::vector<std::unique_ptr<Rig>> rigs;
  // Width 80 or 40 gives three rigs, any other width two. The order screen, printer, disk file is
  // the same at each call, and the test of printable text relies on it when it pairs results by
  // index.
  if (width == 80 || width == 40) rigs.push_back(std::make_unique<ScreenRig>(width));
  rigs.push_back(std::make_unique<PrinterRig>(width));
  rigs.push_back(std::make_unique<DiskRig>(width));
  return rigs;
}

// New rigs are built for each call, so a check begins at column 0 on an empty device.
template <typename Check>
void onEveryKind(int width, Check check) {
  for (auto& rig : rigsOfWidth(width)) {
    SCOPED_TRACE(rig->name());
    check(*rig);
  }
}

std::string chars(std::size_t count, char c) { return std::string(count, c); }

// At width 80 and column 60 there are 20 columns left: 20 characters stay on the line, 21 start a
// new one. At 255 nothing moves, not even 300 characters at column 200.
TEST(TextItem, StartsANewLineOnlyWhenItDoesNotFitTheRestOfTheLine) {
  struct Case {
    int width;
    std::size_t column;
    std::size_t length;
    bool newLine;
  };
  const std::vector<Case> cases = {
      {80, 60, 30, true},     {80, 60, 20, false},    {80, 60, 21, true},
      {40, 30, 10, false},    {40, 30, 11, true},     {120, 100, 20, false},
      {120, 100, 21, true},   {255, 200, 100, false}, {255, 200, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << ", column " << c.column
                                      << ", length " << c.length);
    onEveryKind(c.width, [&](Rig& rig) {
      rig.channel().writeText(chars(c.column, 'a'));
      rig.channel().writeText(chars(c.length, 'b'));
      std::string expected = chars(c.column, 'a') + (c.newLine ? "\n" : "") + chars(c.length, 'b');
      // Just the beginning is compared: 60 + 20 characters fill a line of 80 exactly, and what a
      // device puts out after a full line is left open here.
      EXPECT_EQ(rig.output().substr(0, expected.size()), expected);
    });
  }
}

// At column 0 a new line would gain no room, so none is written first. Width 80 gives 110
// characters: screen and printer show 80, a line end and 30 more, the disk file one line of 110.
TEST(TextItem, LongerThanTheWidthAtColumnZeroIsWrittenWhole) {
  for (int width : {80, 120}) {
    SCOPED_TRACE(width);
    onEveryKind(width, [&](Rig& rig) {
      std::size_t length = width + 30;
      rig.channel().writeTextLine(chars(length, 'b'));
      std::string expected = rig.breaksAtWidth()
                                 ? chars(width, 'b') + "\n" + chars(30, 'b') + "\n"
                                 : chars(length, 'b') + "\n";
      EXPECT_EQ(rig.output(), expected);
    });
  }
}

TEST(TextLine, EndsTheLineAndTheEmptyTextGivesAnEmptyLine) {
  for (int width : {80, 120, 255}) {
    SCOPED_TRACE(width);
    onEveryKind(width, [](Rig& rig) {
      rig.channel().writeTextLine("ONE");
      rig.channel().writeTextLine("");
      rig.channel().writeText("TW");
      rig.channel().writeTextLine("O");
      EXPECT_EQ(rig.channel().column(), 0);
      EXPECT_EQ(rig.output(), "ONE\n\nTWO\n");
    });
  }
}

// Compares raw() because output() would hide the difference in line ends: LF on the screen, CR LF
// on printer and disk.
TEST(TextLine, FormFeedLineReachesEveryKind) {
  ScreenRig screen(80);
  PrinterRig printer(80);
  DiskRig disk(255);
  struct Case {
    Rig& rig;
    std::string raw;
  };
  const std::vector<Case> cases = {
      {screen, "x\f\n"}, {printer, "x\x0c\r\n"}, {disk, "x\x0c\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rig.name());
    c.rig.channel().writeText("x");
    c.rig.channel().writeTextLine("\x0c");
    EXPECT_EQ(c.rig.raw(), c.raw);
  }
}

// A number that is not negative has a blank in the place of its sign, so 12 takes four characters
// and -1 three.
TEST(WholeNumberItem, IsSignDigitsAndOneBlank) {
  struct Case {
    int number;
    std::string item;
  };
  const std::vector<Case> cases = {
      {32767, " 32767 "}, {-1, "-1 "}, {0, " 0 "}, {-32768, "-32768 "}, {12, " 12 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    for (int width : {80, 120, 255}) {
      SCOPED_TRACE(width);
      onEveryKind(width, [&](Rig& rig) {
        rig.channel().writeWholeNumberLine(c.number);
        EXPECT_EQ(rig.output(), c.item + "\n");
      });
    }
  }
}

// Column 73 leaves 7 columns of 80, just enough; column 74 leaves 6, and the item moves to the
// next line.
TEST(WholeNumberItem, FitCheckCountsTheClosingBlank) {
  struct Case {
    std::size_t column;
    bool newLine;
  };
  // " 32767" is 6 characters and fits in 6 columns; with its closing blank it needs 7.
  for (const Case c : {Case{73, false}, Case{74, true}}) {
    SCOPED_TRACE(c.column);
    onEveryKind(80, [&](Rig& rig) {
      rig.channel().writeText(chars(c.column, 'a'));
      rig.channel().writeWholeNumberLine(32767);
      std::string expected = chars(c.column, 'a') + (c.newLine ? "\n" : "") + " 32767 ";
      EXPECT_EQ(rig.output().substr(0, expected.size()), expected);
    });
  }
}

// Targets count from 1, so a tab to 85 from column 83 writes one blank. At width 80 the 85 becomes
// 5, which is 4 blanks from column 0; from column 10 that place has been passed, so a line end
// comes first. Targets of 0 and below act like 1.
TEST(TabItem, WritesBlanksUpToTheTargetTakenModuloTheWidth) {
  struct Case {
    int width;
    std::size_t column;
    int target;
    std::string moves;  // what the tab writes
  };
  const std::vector<Case> cases = {
      {120, 83, 85, " "},
      {255, 83, 85, " "},
      {120, 0, 85, chars(84, ' ')},
      {255, 0, 85, chars(84, ' ')},
      {80, 0, 85, chars(4, ' ')},
      {40, 0, 45, chars(4, ' ')},
      {80, 10, 85, "\n" + chars(4, ' ')},
      {80, 5, 81, "\n"},
      {255, 0, 300, chars(44, ' ')},
      {80, 3, 4, ""},
      {80, 0, 1, ""},
      {80, 0, 0, ""},
      {80, 3, 0, "\n"},
      {80, 3, -5, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << ", column " << c.column
                                      << ", tab to " << c.target);
    onEveryKind(c.width, [&](Rig& rig) {
      rig.channel().writeText(chars(c.column, 'a'));
      rig.channel().tabTo(c.target);
      // The mark shows where the tab stopped, also when the tab wrote nothing.
      rig.channel().writeText("|");
      EXPECT_EQ(rig.output(), chars(c.column, 'a') + c.moves + "|");
    });
  }
}

TEST(PrintableTextItem, IsWrittenAsTheSameTextItemIs) {
  struct Item {
    std::string text;
    int tab;  // a tab to this column after the text, when not 0
  };
  const std::vector<Item> items = {
      {"LINE", 0}, {chars(70, 'a'), 0}, {"  ", 85}, {chars(30, '.'), 0}, {"END", 0},
      {chars(200, 'b'), 0}, {chars(100, 'c'), 10}, {"x", 0}};
  for (int width : {40, 80, 120, 255}) {
    SCOPED_TRACE(width);
    std::vector<std::string> outputs;
    for (bool printable : {false, true}) {
      onEveryKind(width, [&](Rig& rig) {
        for (const Item& item : items) {
          if (printable) {
            rig.channel().writePrintableText(item.text);
          } else {
            rig.channel().writeText(item.text);
          }
          if (item.tab != 0) rig.channel().tabTo(item.tab);
        }
        // The column is read before this line is written, so the two runs must agree on the count
        // as well as on the bytes.
        rig.channel().writeTextLine("|" + std::to_string(rig.channel().column()));
        outputs.push_back(std::string(rig.name()) + ": " + rig.output());
      });
    }
    // The first half holds the writeText runs, the second the writePrintableText runs. At width 80
    // there are 6 entries, and entry 3 is compared with entry 0, both from the screen.
    const std::size_t kinds = outputs.size() / 2;
    for (std::size_t kind = 0; kind < kinds; ++kind) {
      EXPECT_EQ(outputs[kinds + kind], outputs[kind]);
    }
  }
}

// The year is padded to four digits: 980 becomes 0980.
TEST(DateText, IsMonthDayYearWithLeadingZeros) {
  struct Case {
    CalendarDate date;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{1986, 3, 5}, "03-05-1986"}, {{2024, 12, 31}, "12-31-2024"}, {{980, 1, 9}, "01-09-0980"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dateText(FixedClock(c.date)), c.text);
  }
}

}  // namespace
}  // namespace merv
