// The line work on several cores against the serial path, over whole runs on the fake
// machine: the report, the screen, the counts and every failure with its step are the same
// byte for byte, whatever the batches, the line ends, a failing write or a failing read; a
// run ended by a signal leaves the serial report's first lines up to a line end, then the
// end mark.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/fakes/fake_threads.h"
#include "run/scripted_outcome.h"
#include "support/fake_machine.h"
#include "failure/failure.h"

namespace merv {
namespace {

using testing::FakeMachine;

constexpr std::size_t kRecordLength = 34;

std::string name(char letter, int number) {
  char text[16];
  std::snprintf(text, sizeof(text), "%c%04d   ", letter, number);
  return text;
}

// Records of names F0000 to F0299 with the extension COM, every seventh name three times.
std::string catalogue() {
  std::string records;
  for (int i = 0; i < 300; ++i) {
    for (int copy = 0; copy < (i % 7 == 0 ? 3 : 1); ++copy) {
      std::string record = name('F', i) + " COM entry " + std::to_string(copy);
      record.resize(kRecordLength - 2, ' ');
      records += record + "\r\n";
    }
  }
  return records;
}

// A listing of every kind of line and line end the compare file reads: names found and not
// found, lines passed through, names with a point, tabs, control codes, 00h, lines longer
// than the line width and than 255 characters and of 255 exactly, CR LF, CR, a stored LF,
// a CR behind a stored LF, 00h before a line end; keys shortened by the extension rules;
// ended by 1Ah and bytes after it where `endMark`.
std::string listing(std::size_t lines, unsigned seed, bool endMark) {
  std::mt19937 random(seed);
  const auto pick = [&](int below) { return static_cast<int>(random() % below); };
  const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\r\n", "\n\r\n",
                              std::string("\0\r\n", 3)};
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    const int number = pick(320);
    switch (pick(20)) {
      case 0: text += " Volume in drive A has no label"; break;
      case 1: text += "-- " + std::to_string(number); break;
      case 2: break;
      case 3: text += name('F', number).substr(0, 5) + ".COM"; break;
      case 4: text += name('F', number).substr(0, 5) + "\tCOM\t512"; break;
      case 5: text += name('F', number) + " COM \x01" + "x"; break;
      case 6: text += name('F', number) + std::string(1, '\0') + " COM  12"; break;
      case 7: text += name('F', number) + " COM " + std::string(80 + pick(240), 'w'); break;
      case 8: text += name('G', number) + " BAS     1122  11-25-98"; break;
      case 9: text += (name('F', number) + " COM ").append(255 - 13, 'c'); break;
      // Names a scripted run counts as not looked up: lower case, indented, a path, an
      // alias, bytes above 127.
      case 10: text += "f" + name('F', number).substr(1, 4) + "    com      512"; break;
      case 11: text += std::string(1 + pick(4), ' ') + name('F', number) + " COM      512"; break;
      case 12: text += "C:\\UTIL\\" + name('F', number).substr(0, 5) + ".COM"; break;
      case 13: text += "F~" + name('F', number).substr(2, 3) + "    COM      512"; break;
      case 14: text += "F\x82" + name('F', number).substr(2, 3) + "    COM      512"; break;
      // Keys of 10 and 8 characters, whose indexes are built while the batches go on.
      case 15: text += name('F', number) + " CQM     1024"; break;
      case 16: text += name('F', number) + " LBR     2048"; break;
      default: text += name('F', number) + " COM      512   3-08-85   1:10p"; break;
    }
    text += ends[pick(8)];
  }
  if (endMark) text += "\x1A" "F0001    COM after the end\r\n";
  return text;
}

struct LineWork {
  bool threaded;
  std::size_t batchLines = 256;
  int workers = 3;
  std::size_t batchBytes = 32 * 1024;
  bool scripted = false;  // answers given in advance: the names not looked up are counted
  bool ignoreCase = false;
};

struct RunResult {
  RunOutcome outcome;
  std::string report;
  std::string screen;
  std::vector<std::string> warnings;
  int threadsStarted = 0;
};

// A run over DISK.DIR, its machine made ready by `prepare`.
template <typename Prepare>
RunResult runOver(const std::string& compareFile, const LineWork& work, bool lineFeedEnds,
            Prepare prepare, const std::string& lineWidth = "80") {
  FakeMachine m("\n\nDISK.DIR\n12\n\n");
  m.files.setFile("merv.par", "34,32," + lineWidth + "\r\nLIB.DAT\r\nREP.TXT\r\nopen\r\nend\r\n");
  m.files.setFile("LIB.DAT", catalogue());
  m.files.setFile("DISK.DIR", compareFile);
  prepare(m);
  FakeThreads threads(work.workers + 1);
  Platform platform = m.platform();
  platform.threads = &threads;
  RunOptions options;
  options.answersGivenInAdvance = work.scripted;
  options.script.lineFeedEnds = lineFeedEnds;
  options.script.ignoreCase = work.ignoreCase;
  options.lineWork = LineWorkOptions{work.threaded, work.workers, 1, work.batchLines,
                                     work.batchBytes, 0};
  RunResult run;
  options.warn = [&run](const std::string& line) { run.warnings.push_back(line); };
  run.outcome = runMerv(platform, options);
  run.report = m.file("REP.TXT");
  run.screen = m.screen();
  run.threadsStarted = threads.started();
  return run;
}

RunResult runOver(const std::string& compareFile, const LineWork& work, bool lineFeedEnds = false) {
  return runOver(compareFile, work, lineFeedEnds, [](FakeMachine&) {});
}

void expectSame(const RunResult& serial, const RunResult& threaded) {
  EXPECT_EQ(threaded.report, serial.report);
  EXPECT_EQ(threaded.screen, serial.screen);
  EXPECT_EQ(threaded.outcome.exitStatus, serial.outcome.exitStatus);
  EXPECT_EQ(summaryLines(threaded.outcome), summaryLines(serial.outcome));
  EXPECT_EQ(threaded.warnings, serial.warnings);
  ASSERT_EQ(threaded.outcome.failure.has_value(), serial.outcome.failure.has_value());
  if (serial.outcome.failure) {
    EXPECT_EQ(threaded.outcome.failure->number(), serial.outcome.failure->number());
    EXPECT_EQ(threaded.outcome.failure->step(), serial.outcome.failure->step());
  }
}

TEST(LineWorkers, GiveTheSerialRunForEveryLineEndAndBatchSize) {
  // Batches of lines the main thread reads, and of the bytes of whole lines, of every size.
  const LineWork shapes[] = {{true, 1, 1},       {true, 3, 3},       {true, 7, 2},
                             {true, 256, 4},     {true, 512, 3, 2},  {true, 512, 2, 90},
                             {true, 512, 4, 700}, {true, 4, 3, 4096}};
  for (bool lineFeedEnds : {false, true}) {
    for (bool endMark : {false, true}) {
      // A byte-order mark, which the first line alone loses, and only with any line end.
      const std::string compareFile =
          (endMark ? "\xEF\xBB\xBF" : "") + listing(900, endMark ? 7 : 11, endMark);
      const RunResult serial = runOver(compareFile, {false}, lineFeedEnds);
      ASSERT_EQ(serial.outcome.exitStatus, 0);
      for (const LineWork& shape : shapes) {
        SCOPED_TRACE("lf " + std::to_string(lineFeedEnds) + " end mark " +
                     std::to_string(endMark) + " batch " + std::to_string(shape.batchLines) +
                     " workers " + std::to_string(shape.workers));
        const RunResult threaded = runOver(compareFile, shape, lineFeedEnds);
        EXPECT_EQ(threaded.threadsStarted, shape.workers);
        expectSame(serial, threaded);
      }
    }
  }
}

// A scripted run counts the names it did not look up, by their cause, and looks at the
// first lines for the tool that wrote them: its summary and warnings are the serial run's.
TEST(LineWorkers, GiveTheSerialCountsOfNamesNotLookedUpInAScriptedRun) {
  // A listing of every kind, and ls -l's output, whose look its second line shows.
  std::string longLs = "total 4096\r\n";
  for (int i = 0; i < 1200; ++i) {
    longLs += "-rw-r--r-- 1 keeper keeper   512 Jan  1  1990 f" + std::to_string(1000 + i) +
              ".com\r\n";
  }
  for (const auto& [ignoreCase, compareFile] :
       {std::pair{false, listing(1500, 23, false)}, std::pair{true, listing(1500, 19, false)},
        std::pair{false, longLs}}) {
    const RunResult serial = runOver(compareFile, {false, 256, 3, 0, true, ignoreCase});
    ASSERT_EQ(serial.outcome.exitStatus, 0);
    ASSERT_FALSE(serial.warnings.empty());
    for (const LineWork shape : {LineWork{true, 4, 3, 300, true, ignoreCase},
                                 LineWork{true, 512, 2, 2000, true, ignoreCase}}) {
      SCOPED_TRACE("ignore case " + std::to_string(ignoreCase) + " batch bytes " +
                   std::to_string(shape.batchBytes));
      const RunResult threaded = runOver(compareFile, shape);
      EXPECT_EQ(threaded.threadsStarted, shape.workers);
      expectSame(serial, threaded);
    }
  }
}

// The report spans a hand-over of blocks to the file; the write fails from each block on.
TEST(LineWorkers, AFailedWriteAtEveryBlockIsTheSerialRunsFailure) {
  const std::string compareFile = listing(1100, 3, false);
  const std::size_t blocks = runOver(compareFile, {false}).report.size() / 128;
  ASSERT_GT(blocks, 512u);
  const std::uint64_t beside = catalogue().size() + compareFile.size();
  struct Fault {
    int failure;
    bool capacity;
  };
  for (const Fault fault : {Fault{kDiskFull, true}, Fault{kDiskWriteProtect, false},
                            Fault{kDiskMediaError, false}}) {
    for (std::size_t kept = 0; kept < blocks; ++kept) {
      SCOPED_TRACE("failure " + std::to_string(fault.failure) + " after block " +
                   std::to_string(kept));
      const auto inject = [&](FakeMachine& m) {
        const std::uint64_t bytes = kept * 128 + 60;
        if (fault.capacity) {
          m.files.setCapacity(beside + m.file("merv.par").size() + bytes);
        } else {
          m.files.failWrites(fault.failure, bytes);
        }
      };
      const RunResult serial = runOver(compareFile, {false}, false, inject);
      EXPECT_NE(serial.outcome.exitStatus, 0);
      expectSame(serial, runOver(compareFile, {true, 5, 3}, false, inject));
    }
  }
}

TEST(LineWorkers, AFailedReadOfTheCompareFileComesAfterTheLinesBeforeIt) {
  const std::string compareFile = listing(3000, 5, false);
  for (std::uint64_t offset : {0u, 1000u, 65535u, 65536u, 70000u, 131072u}) {
    SCOPED_TRACE("read fails from " + std::to_string(offset));
    const auto inject = [&](FakeMachine& m) {
      m.files.failReads("DISK.DIR", kDiskMediaError, offset);
    };
    const RunResult serial = runOver(compareFile, {false}, false, inject);
    ASSERT_TRUE(serial.outcome.failure.has_value());
    expectSame(serial, runOver(compareFile, {true, 16, 3}, false, inject));
  }
}

// The workers start before the record count; a catalogue the count cannot hold in memory
// (a read error in it) sends them away, and the serial path meets the error where it would.
TEST(LineWorkers, ACatalogueNotHeldInMemoryLeavesTheLinesToTheSerialPath) {
  const std::string compareFile = listing(2000, 21, false);
  for (std::uint64_t offset : {0u, 34u * 150u}) {
    SCOPED_TRACE("catalogue read fails from " + std::to_string(offset));
    const auto inject = [&](FakeMachine& m) {
      m.files.failReads("LIB.DAT", kDiskMediaError, offset);
    };
    const RunResult serial = runOver(compareFile, {false}, false, inject);
    const RunResult threaded = runOver(compareFile, {true, 16, 3}, false, inject);
    expectSame(serial, threaded);
    EXPECT_EQ(threaded.threadsStarted, 3);
  }
}

// A catalogue of over 2 MiB is read by the count in parts at once, on the workers and this
// thread; the run, with or without a read error in it, is the serial run.
TEST(LineWorkers, ALargeCatalogueReadInPartsAtOnceGivesTheSerialRun) {
  std::string records;
  for (int i = 0; i < 8300; ++i) {
    std::string record = name('F', i) + " COM entry";
    record.resize(254, ' ');
    records += record + "\r\n";
  }
  const std::string compareFile = listing(2000, 23, false);
  for (std::optional<std::uint64_t> failingFrom : {std::optional<std::uint64_t>{},
                                                   std::optional<std::uint64_t>{256u * 5000u}}) {
    SCOPED_TRACE(failingFrom ? "a read error in the catalogue" : "no read error");
    const auto large = [&](FakeMachine& m) {
      m.files.setFile("merv.par", "256,32,80\r\nLIB.DAT\r\nREP.TXT\r\nopen\r\nend\r\n");
      m.files.setFile("LIB.DAT", records);
      if (failingFrom) m.files.failReads("LIB.DAT", kDiskMediaError, *failingFrom);
    };
    const RunResult serial = runOver(compareFile, {false}, false, large);
    expectSame(serial, runOver(compareFile, {true, 16, 3}, false, large));
    if (!failingFrom) {
      EXPECT_NE(serial.report.find("F0319    COM entry"), std::string::npos);
    }
  }
}

// A line width beyond 32767 overflows at the leader of the first line found: the lines
// before it are written, then the failure, at its step.
TEST(LineWorkers, AnOverflowInTheLineWorkIsTheSerialRunsFailure) {
  const std::string compareFile = std::string(" Volume in drive A\r\nG0001    BAS\r\n") +
                                  listing(500, 9, false);
  const auto nothing = [](FakeMachine&) {};
  const RunResult serial = runOver(compareFile, {false}, false, nothing, "40000");
  ASSERT_TRUE(serial.outcome.failure.has_value());
  EXPECT_EQ(serial.outcome.failure->number(), kOverflow);
  for (std::size_t batch : {1u, 4u, 256u}) {
    expectSame(serial, runOver(compareFile, {true, batch, 2}, false, nothing, "40000"));
  }
}

// Where no thread starts, or too few CPUs are free, the serial path runs.
TEST(LineWorkers, NoThreadOrTooFewCpusRunTheSerialPath) {
  const std::string compareFile = listing(400, 13, false);
  const RunResult serial = runOver(compareFile, {false});
  for (const auto& [cpus, startable] : {std::pair{1, 10}, std::pair{2, 10}, std::pair{8, 0}}) {
    FakeMachine machine("\n\nDISK.DIR\n12\n\n");
    machine.files.setFile("merv.par", "34,32,80\r\nLIB.DAT\r\nREP.TXT\r\nopen\r\nend\r\n");
    machine.files.setFile("LIB.DAT", catalogue());
    machine.files.setFile("DISK.DIR", compareFile);
    FakeThreads threads(cpus, startable);
    Platform platform = machine.platform();
    platform.threads = &threads;
    RunOutcome outcome = runMerv(platform, RunOptions{});
    EXPECT_EQ(threads.started(), 0);
    EXPECT_EQ(machine.file("REP.TXT"), serial.report);
    EXPECT_EQ(summaryLines(outcome), summaryLines(serial.outcome));
  }
}

// The run ends at a line end, with the end mark: the serial report's first lines.
TEST(LineWorkers, ASignalAtAnyStageEndsTheReportAtALineEnd) {
  const std::string compareFile = listing(600, 17, false);
  const RunResult whole = runOver(compareFile, {false});
  const std::string wholeText = testing::reportText(whole.report);
  bool ranToTheEnd = false;
  for (std::size_t looks = 0; !ranToTheEnd && looks < 2000; ++looks) {
    SCOPED_TRACE("signal after " + std::to_string(looks) + " looks");
    const auto signal = [&](FakeMachine& m) { m.keyboard.requestTerminationAfter(looks); };
    const RunResult stopped = runOver(compareFile, {true, 9, 3}, false, signal);
    ranToTheEnd = stopped.outcome.exitStatus == 0;
    if (ranToTheEnd) {
      EXPECT_EQ(stopped.report, whole.report);
      break;
    }
    const std::size_t mark = stopped.report.find('\x1A');
    ASSERT_NE(mark, std::string::npos);
    const std::string text = stopped.report.substr(0, mark);
    EXPECT_TRUE(wholeText.starts_with(text));
    EXPECT_TRUE(text.ends_with("\r\n"));
    EXPECT_EQ(stopped.report.size() % 128, 0u);
    EXPECT_EQ(stopped.report.find_first_not_of('\0', mark + 1), std::string::npos);
    const RunResult serialStopped = runOver(compareFile, {false}, false, signal);
    EXPECT_EQ(stopped.outcome.exitStatus, serialStopped.outcome.exitStatus);
  }
  EXPECT_TRUE(ranToTheEnd);
}

}  // namespace
}  // namespace merv
