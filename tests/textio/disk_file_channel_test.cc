/*
 * Checks that report text reaches the disk in whole blocks, ended by the mark 1Ah and zero filler,
 * and that a disk failure is reported alike however many blocks are held back. Text goes through a
 * DiskFileChannel into a memory file system that can be told to fill up or fail, while a step
 * register says which program step is running. Fixed cases pin down blocks, columns and closing.
 * Random runs then compare writePrintableText with writeText, and the reported column with one
 * counted independently.
 */
#include "textio/disk_file_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "failure/failure.h"
#include "failure/step_register.h"

namespace merv {
namespace {

constexpr const char* kReportName = "REPORT.TXT";

// Pads with zero bytes to one block. The text must fit into a block, since resize would cut a
// longer one without notice.
std::string block(std::string text) {
  text.resize(kBlockSize, '\0');
  return text;
}

// The channel works on both members, so a test's local channel, which is destroyed before the
// fixture, never outlives them.
struct DiskFileTest : ::testing::Test {
  std::unique_ptr<DiskFileChannel> open(std::size_t blocksBuffered = 512) {
    return std::make_unique<DiskFileChannel>(files.createForWriting(kReportName), steps,
                                             blocksBuffered);
  }
  std::string file() const { return files.contents(kReportName).value_or("<none>"); }

  MemoryFileSystem files;
  StepRegister steps;
};

TEST_F(DiskFileTest, ThreeShortLinesAreOneBlockWithEndMarkAndFiller) {
  auto channel = open();
  channel->writeTextLine("ONE");
  channel->writeTextLine("TWO");
  channel->writeTextLine("THREE");
  channel->close();
  EXPECT_EQ(file(), block("ONE\r\nTWO\r\nTHREE\r\n\x1a"));
  EXPECT_FALSE(channel->isOpen());
}

TEST_F(DiskFileTest, EndMarkAfterAFullBlockStartsAnotherBlock) {
  auto channel = open();
  // With CR and LF the line fills the block exactly, 126 + 2 = 128 bytes, so the end mark has to
  // open a second block.
  std::string full(kBlockSize - 2, 'x');
  channel->writeTextLine(full);
  channel->close();
  EXPECT_EQ(file(), full + "\r\n" + block("\x1a"));
}

TEST_F(DiskFileTest, EmptyReportIsOneBlockWithTheEndMark) {
  open()->close();
  EXPECT_EQ(file(), block("\x1a"));
}

TEST_F(DiskFileTest, HasNoLineLimitAndNothingIsBrokenOrInserted) {
  auto channel = open();
  EXPECT_EQ(channel->width(), kNoLineLimit);
  channel->writeText(std::string(200, 'a'));
  channel->writeText(std::string(300, 'b'));
  EXPECT_EQ(channel->column(), 244);  // 500 modulo 256
  channel->close();
  // The 501 bytes are the 500 written and the end mark. A line break put in anywhere would shift
  // them.
  EXPECT_EQ(file().substr(0, 501), std::string(200, 'a') + std::string(300, 'b') + "\x1a");
}

TEST_F(DiskFileTest, ColumnCountsPrintableBytesAndCarriageReturnResetsIt) {
  struct Case {
    std::string text;
    int column;
  };
  // Only CR resets the count. LF, tab and form feed leave it unchanged, and bytes from 80h up
  // count as printable. The first literal is split because C would otherwise be read as a hex
  // digit of the escape.
  const std::vector<Case> cases = {
      {"AB\x0c" "C", 3}, {"AB\rC", 1}, {"A\tB", 2}, {"AB\n", 2}, {"\x80\xff", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    auto channel = open();
    channel->writeText(c.text);
    EXPECT_EQ(channel->column(), c.column);
    channel->close();
  }
}

TEST_F(DiskFileTest, WholeBlocksAreBufferedUntilFlushOrTheLimit) {
  auto held = open(512);
  // These are 394 bytes, three whole blocks and ten bytes. Nothing reaches the file while 512
  // blocks may be held, and flush hands on the 384 bytes of whole blocks but keeps the unfinished
  // one.
  held->writeText(std::string(3 * kBlockSize + 10, 'x'));
  EXPECT_EQ(file(), "");
  held->flush();
  EXPECT_EQ(file().size(), 3 * kBlockSize);

  MemoryFileSystem plainFiles;
  // With a limit of one block, whole blocks go out during the write itself: of 266 bytes, 256 are
  // in the file without a flush.
  DiskFileChannel plain(plainFiles.createForWriting(kReportName), steps, 1);
  plain.writeText(std::string(2 * kBlockSize + 10, 'x'));
  EXPECT_EQ(plainFiles.contents(kReportName)->size(), 2 * kBlockSize);
}

TEST_F(DiskFileTest, FailedCloseStillClosesWithEverythingWritten) {
  // Only the close fails here, after the data has been written, so the file must be complete
  // although a failure is raised.
  files.failClose(kDiskNotReady);
  auto channel = open();
  channel->writeTextLine("LAST");
  try {
    channel->close();
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kDiskNotReady);
  }
  EXPECT_FALSE(channel->isOpen());
  EXPECT_EQ(file(), block("LAST\r\n\x1a"));
  // The failed close counts as done, so a second one must not raise the failure again.
  EXPECT_NO_THROW(channel->close());
}

// Ten chunks of 100 bytes, chunk i written in step 500 + i, and the close in step 1550:
// block k is filled by chunk (128 k + 127) / 100, the eighth block (k = 7) by the close.
struct Outcome {
  // Stays 0, as does the step, when no failure is raised, so a fault that goes unnoticed shows up
  // as a mismatch.
  int failure = 0;
  int step = 0;
  std::string file;
  bool channelOpen = true;
};

constexpr int kCloseStep = 1550;

std::string reportBytes() {
  std::string bytes;
  // Each chunk has its own letter, A to J, so lost or swapped bytes are visible in the comparison.
  for (char chunk = 'A'; chunk < 'A' + 10; ++chunk) bytes += std::string(100, chunk);
  return bytes;
}

Outcome writeReport(std::size_t blocksBuffered,
                    const std::function<void(MemoryFileSystem&)>& fault) {
  MemoryFileSystem files;
  // The fault is set before the file is created, so it is in force from the first byte.
  fault(files);
  StepRegister steps;
  DiskFileChannel channel(files.createForWriting(kReportName), steps, blocksBuffered);
  Outcome outcome;
  std::string bytes = reportBytes();
  try {
    for (int chunk = 0; chunk < 10; ++chunk) {
      // The step is entered before the write, because a failure has to name the step that filled
      // the lost block, even if that block goes to disk much later.
      steps.enter(500 + chunk);
      channel.writeText(std::string_view(bytes).substr(chunk * 100, 100));
    }
    steps.enter(kCloseStep);
    channel.close();
  } catch (const Failure& failure) {
    outcome.failure = failure.number();
    outcome.step = failure.step();
  }
  // Read after the failure was caught: the channel must have closed itself, and the file shows
  // what was kept.
  outcome.channelOpen = channel.isOpen();
  outcome.file = files.contents(kReportName).value_or("<none>");
  return outcome;
}

TEST(DiskFileFailure, KeepsTheWholeBlocksBeforeItAndNamesTheStepOfTheFirstLostBlock) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> fault;
    int failure;
    std::size_t blocksKept;
    int step;
  };
  // With room for 3 * 128 + 50 = 434 bytes, blocks 0 to 2 fit and block 3 is lost. Its last byte
  // is number 511, in chunk 5, hence step 505. The fault at byte 300 lies in block 2, whose last
  // byte 383 belongs to chunk 3, hence step 503 with two blocks kept.
  const std::vector<Case> cases = {
      {"full at the first block", [](MemoryFileSystem& f) { f.setCapacity(100); }, kDiskFull, 0,
       501},
      {"full in a middle block", [](MemoryFileSystem& f) { f.setCapacity(3 * kBlockSize + 50); },
       kDiskFull, 3, 505},
      {"full at a block's end", [](MemoryFileSystem& f) { f.setCapacity(3 * kBlockSize); },
       kDiskFull, 3, 505},
      {"full at the last block", [](MemoryFileSystem& f) { f.setCapacity(8 * kBlockSize - 1); },
       kDiskFull, 7, kCloseStep},
      {"write protected", [](MemoryFileSystem& f) { f.failWrites(kDiskWriteProtect, 300); },
       kDiskWriteProtect, 2, 503},
      {"drive not ready", [](MemoryFileSystem& f) { f.failWrites(kDiskNotReady, 0); },
       kDiskNotReady, 0, 501},
      {"media error", [](MemoryFileSystem& f) { f.failWrites(kDiskMediaError, 6 * kBlockSize); },
       kDiskMediaError, 6, 508},
  };
  std::string bytes = reportBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Holding back may change when the disk is written but not the outcome. At 512 the eight
    // blocks of this report wait for the close, yet the failure must still name a step such as
    // 501.
    for (std::size_t held : {std::size_t{1}, std::size_t{3}, std::size_t{512}}) {
      SCOPED_TRACE(::testing::Message() << held << " blocks held back");
      Outcome outcome = writeReport(held, c.fault);
      EXPECT_EQ(outcome.failure, c.failure);
      EXPECT_EQ(outcome.step, c.step);
      EXPECT_EQ(outcome.file, bytes.substr(0, c.blocksKept * kBlockSize));
      EXPECT_FALSE(outcome.channelOpen);
    }
  }
}

TEST_F(DiskFileTest, ChannelClosedByAFailureRefusesWritesAndClosesQuietly) {
  files.setCapacity(kBlockSize);
  auto channel = open(1);
  // The first block fills the disk and the second one fails, which closes the channel.
  EXPECT_THROW(channel->writeText(std::string(2 * kBlockSize, 'x')), Failure);
  try {
    channel->writeText("more");
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), kBadFileNumber);
  }
  EXPECT_NO_THROW(channel->close());
  // A further write is refused with an error of its own, but close and flush stay silent, so that
  // cleaning up after a failure raises nothing new.
  EXPECT_NO_THROW(channel->flush());
  EXPECT_EQ(file(), std::string(kBlockSize, 'x'));
}

// A run of report items, each in a step of its own: texts of printable bytes, texts of any
// bytes (CR and control codes among them), tabs, line ends and looks at the column.
struct Item {
  // The text is used by the first two kinds only, and the column by Tab only.
  enum class Kind { Printable, AnyBytes, Tab, LineEnd, Column } kind;
  std::string text;
  int column = 0;
};

// Takes the generator by reference, so successive calls go on in its sequence and give different
// items. Six items in ten are printable text and the other four kinds get one in ten each. Lengths
// reach 140, so a single text can span more than a block.
std::vector<Item> randomItems(std::mt19937& random) {
  static constexpr char kAnyBytes[] = {'A', ' ', '.', '\r', '\t', '\x01', '\x1A', '\0', '\xE1'};
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::size_t> length(0, 140);
  // The array is a list of characters without a closing zero, so the last index is its size less
  // one, here 8.
  std::uniform_int_distribution<std::size_t> anyByte(0, sizeof kAnyBytes - 1);
  std::vector<Item> items;
  for (int n = 0; n < 400; ++n) {
    Item item{Item::Kind::Printable, "", 0};
    switch (kind(random)) {
      case 0:
        item.kind = Item::Kind::AnyBytes;
        item.text.resize(length(random));
        for (char& c : item.text) c = kAnyBytes[anyByte(random)];
        break;
      case 1:
        item.kind = Item::Kind::Tab;
        item.column = static_cast<int>(length(random));
        break;
      case 2:
        item.kind = Item::Kind::LineEnd;
        break;
      case 3:
        item.kind = Item::Kind::Column;
        break;
      default:
        item.text = std::string(length(random), static_cast<char>('a' + n % 26));
        break;
    }
    items.push_back(item);
  }
  return items;
}

// The file, the columns looked at and the failure of the items written to a disk that holds
// `capacity` bytes, the printable texts as printable or as any other.
std::string writeItems(const std::vector<Item>& items, bool asPrintable, std::size_t held,
                       std::uint64_t capacity) {
  MemoryFileSystem files;
  files.setCapacity(capacity);
  StepRegister steps;
  DiskFileChannel channel(files.createForWriting(kReportName), steps, held);
  // Gathers the columns and then the failure, so that comparing one string covers them together
  // with the file bytes.
  std::string seen;
  try {
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Each item has its own step, 1000 to 1399 for 400 items, so a failure names the item it is
      // charged to.
      steps.enter(static_cast<int>(1000 + i));
      const Item& item = items[i];
      switch (item.kind) {
        case Item::Kind::Printable:
          if (asPrintable) {
            channel.writePrintableText(item.text);
          } else {
            channel.writeText(item.text);
          }
          break;
        case Item::Kind::AnyBytes:
          channel.writeText(item.text);
          break;
        case Item::Kind::Tab:
          channel.tabTo(item.column);
          break;
        case Item::Kind::LineEnd:
          channel.writeTextLine("");
          break;
        case Item::Kind::Column:
          seen += std::to_string(channel.column()) + " ";
          break;
      }
    }
    steps.enter(2000);
    channel.close();
  } catch (const Failure& failure) {
    seen += "failure " + std::to_string(failure.number()) + " in " + std::to_string(failure.step());
  }
  return seen + "\n" + files.contents(kReportName).value_or("<none>");
}

TEST(DiskFilePrintableText, GivesTheFileColumnsAndFailuresOfTheSameTextWrittenAsAny) {
  // The fixed seed makes the engine give the same numbers in each run, so a mismatch can be
  // repeated.
  std::mt19937 random(128);
  for (int run = 0; run < 20; ++run) {
    const std::vector<Item> items = randomItems(random);
    for (std::size_t held : {std::size_t{1}, std::size_t{3}, std::size_t{512}}) {
      // The first capacity is far beyond what 400 such items need. The second grows from 5000 to
      // 16609 bytes, and as 611 is no multiple of 128, the disk fills at varying places within a
      // block.
      for (std::uint64_t capacity : {std::uint64_t{1} << 30, std::uint64_t{5000} + run * 611}) {
        SCOPED_TRACE(::testing::Message() << "run " << run << ", " << held
                                          << " blocks held back, capacity " << capacity);
        EXPECT_EQ(writeItems(items, true, held, capacity),
                  writeItems(items, false, held, capacity));
      }
    }
  }
}


// The column asked for after texts of every kind, whole blocks handed on between them: the
// printable bytes behind the last CR since the last line end, modulo 256.
TEST(DiskFilePrintableText, TheColumnCountsThePrintableBytesBehindTheLastReturn) {
  std::mt19937 random(1540);
  for (int run = 0; run < 20; ++run) {
    std::vector<Item> items = randomItems(random);
    for (std::size_t held : {std::size_t{1}, std::size_t{512}}) {
      SCOPED_TRACE(::testing::Message() << "run " << run << ", " << held << " blocks held back");
      MemoryFileSystem files;
      StepRegister steps;
      DiskFileChannel channel(files.createForWriting(kReportName), steps, held);
      std::string line;  // since the last line end
      for (const Item& item : items) {
        switch (item.kind) {
          case Item::Kind::Printable:
            channel.writePrintableText(item.text);
            line += item.text;
            break;
          case Item::Kind::AnyBytes:
            channel.writeText(item.text);
            line += item.text;
            break;
          // A tab is replaced by a line end here, so the expected count need not know how many
          // blanks tabTo would write.
          case Item::Kind::Tab:
          case Item::Kind::LineEnd:
            channel.writeTextLine("");
            line.clear();
            break;
          case Item::Kind::Column: {
            // Without a CR the count starts at the front of the line, otherwise just behind the
            // last CR.
            const std::size_t lastReturn = line.rfind('\r');
            const std::size_t from = lastReturn == std::string::npos ? 0 : lastReturn + 1;
            // The cast matters where char is signed: E1h would be negative and be taken for a
            // control code.
            const auto printable = std::count_if(line.begin() + from, line.end(), [](char c) {
              return static_cast<unsigned char>(c) >= 32;
            });
            // ASSERT ends the test at the first wrong column, since later ones would most likely
            // be wrong as well.
            ASSERT_EQ(channel.column(), printable % 256);
            break;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace merv
