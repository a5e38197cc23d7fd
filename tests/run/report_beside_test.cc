// A disk report written beside the line work, through a disk in memory that can be made slow:
// its writes wait until the lines have gone on. A failure of such a write is shown with the
// step of its block, before any failure that comes later in the flow; an ending signal at any
// point of the writer's work ends the run with the report whole.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "failure/failure.h"
#include "support/fake_machine.h"
#include "support/transcript.h"
#include "textio/disk_file_channel.h"

namespace merv {
namespace {

using testing::FakeMachine;
using testing::reportText;

constexpr std::uint64_t kChunk = 64 * 1024;  // the compare file is read a chunk at a time
constexpr std::size_t kBatch = kBlocksHeldBack * kBlockSize;  // the report, a batch at a time
static_assert(kBatch % kChunk == 0);
constexpr int kPassedLineStep = 1190;

const std::string kEntryLine = "COMMAND  COM      512   3-08-85   1:10p";
const std::string kCatalogue =
    "COMMAND  COM first              \r\nCOMMAND  COM second             \r\n";

// Found lines first, which the report holds at six times their length: the report's first
// batch is full before the compare file is read at the batch's size, and its second batch
// only after that. Then passed-through lines, about three batches of them.
std::string longCompareFile() {
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += kEntryLine + "\r\n";
  for (int i = 0; lines.size() < 3 * kBatch; ++i) {
    lines += " passed-through line number " + std::to_string(i) + "\r\n";
  }
  return lines;
}

std::unique_ptr<FakeMachine> machine(const std::string& input) {
  auto m = std::make_unique<FakeMachine>(input);
  m->files.setFile("merv.par", "34,32,80\r\nLIB.DAT\r\nREP.TXT\r\nopening\r\nclosing\r\n");
  m->files.setFile("LIB.DAT", kCatalogue);
  m->files.setFile("DISK.DIR", longCompareFile());
  m->files.setFile("SMALL.DIR", "ONE.BAS\r\n");
  return m;
}

std::uint64_t bytesBesideTheReport(const FakeMachine& m) {
  std::uint64_t held = 0;
  for (const char* name : {"merv.par", "LIB.DAT", "DISK.DIR", "SMALL.DIR"}) {
    held += m.file(name).size();
  }
  return held;
}

// The first batch is handed to the writer, which waits to write it until the lines have gone
// on past as many bytes of the compare file; there `alsoThen` happens to the run.
void slowDiskUntilTheLinesGoOn(FakeMachine& m, std::function<void(FakeMachine&)> alsoThen) {
  m.files.holdWrites();
  m.files.atRead("DISK.DIR", kBatch, [&m, alsoThen] {
    if (alsoThen) alsoThen(m);
    m.files.releaseWrites();
  });
}

struct LaterEvent {
  const char* name;
  std::function<void(FakeMachine&)> happen;
};

// The disk fills in the first batch, which the writer meets while the lines go on; whatever
// comes next in the flow, the full disk is what the screen shows, for the step that filled
// its block, and the report keeps the whole blocks before that one.
TEST(ReportBeside, AWriteFailureMetWhileTheLinesWentOnIsShownBeforeAnythingAfterIt) {
  const std::string input = "\n\nDISK.DIR\n12\n\n";
  auto probe = machine(input);
  ASSERT_EQ(probe->run(), 0);
  const std::string whole = probe->file("REP.TXT");
  ASSERT_GT(whole.size(), 3 * kBatch);
  const std::size_t kept = 300;  // blocks: inside the first batch, in the passed-through lines
  ASSERT_NE(whole.substr(0, kept * 128).find(" passed-through"), std::string::npos);

  const LaterEvent events[] = {
      {"the lines go on into the next batch", nullptr},
      {"a read error of the compare file",
       [](FakeMachine& m) { m.files.failReads("DISK.DIR", kDiskMediaError, kBatch); }},
      {"an ending signal", [](FakeMachine& m) { m.keyboard.requestTermination(); }},
  };
  for (const LaterEvent& event : events) {
    SCOPED_TRACE(event.name);
    auto m = machine(input);
    m->files.setCapacity(bytesBesideTheReport(*m) + kept * 128 + 50);
    slowDiskUntilTheLinesGoOn(*m, event.happen);
    EXPECT_EQ(m->run(), 1);
    const std::string shown = std::string(failureMessage(kDiskFull)) + " in line " +
                              std::to_string(kPassedLineStep);
    EXPECT_TRUE(m->screen().ends_with("\n\n" + shown + "\n\n")) << m->screen();
    EXPECT_EQ(m->screen().find(" in line "), m->screen().rfind(" in line ")) << m->screen();
    EXPECT_EQ(m->file("REP.TXT"), whole.substr(0, kept * 128));
  }
}

struct SignalStage {
  const char* name;
  std::string input;
  std::function<void(FakeMachine&)> prepare;
  std::size_t leastText;  // report bytes that must be there
};

// The signal before the writer has a batch, while a batch waits to be written, and while the
// writer waits between compare files: the run ends as at the break, with every line it wrote
// in the report and the end mark after them.
TEST(ReportBeside, AnEndingSignalAtEveryStageOfTheWriterClosesTheReportWhole) {
  const std::string bothFiles = "\n\nDISK.DIR\n12\nSMALL.DIR\n\n";
  auto probe = machine(bothFiles);
  ASSERT_EQ(probe->run(), 0);
  const std::string wholeText = reportText(probe->file("REP.TXT"));
  const auto terminate = [](FakeMachine& m) { m.keyboard.requestTermination(); };

  const SignalStage stages[] = {
      {"before the first batch", bothFiles,
       [terminate](FakeMachine& m) { m.files.atRead("DISK.DIR", 0, [&m, terminate] { terminate(m); }); },
       0},
      {"a batch waiting to be written", bothFiles,
       [terminate](FakeMachine& m) { slowDiskUntilTheLinesGoOn(m, terminate); }, kBatch},
      {"the writer idle between compare files", bothFiles,
       [terminate](FakeMachine& m) { m.files.atRead("SMALL.DIR", 0, [&m, terminate] { terminate(m); }); },
       3 * kBatch},
  };
  for (const SignalStage& stage : stages) {
    SCOPED_TRACE(stage.name);
    auto m = machine(stage.input);
    stage.prepare(*m);
    EXPECT_EQ(m->run(), 130);
    EXPECT_TRUE(m->screen().ends_with("\n*Break*\n")) << m->screen();
    const std::string report = m->file("REP.TXT");
    EXPECT_EQ(report.size() % 128, 0u);
    const std::string text = reportText(report);
    ASSERT_LT(text.size(), report.size()) << "no end mark";
    EXPECT_GE(text.size(), stage.leastText);
    EXPECT_TRUE(text.ends_with("\r\n")) << "a line cut off";
    EXPECT_EQ(text, wholeText.substr(0, text.size()));
  }
}

}  // namespace
}  // namespace merv
