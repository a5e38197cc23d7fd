// The real executables under the limits a shell can put on them: a file-size limit on the
// report, closed standard descriptors, and address-space limits from the lowest at which merv
// (and merv-catalogue) starts to one at which its run completes. Each ends as the run says,
// never by a signal, and a terminal is left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/sanitizers.h"
#include "support/terminal_session.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::ChildSetup;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kCatalogueTool = MERV_CATALOGUE_EXECUTABLE;
const std::string kAnswers = "\n\nLIST.DIR\n12\n\n";
const std::string kLine = "-- a line passed through --\r\n";

void writeMachine(const TemporaryDirectory& dir, int lines) {
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
  dir.write("LIB.DAT", "ALPHA    DAT  first entry       \r\n"
                       "BETA     DAT  second entry      \r\n");
  std::string list = "ALPHA.DAT\r\nGAMMA.DAT\r\n";
  for (int i = 0; i < lines; ++i) list += kLine;
  dir.write("LIST.DIR", list);
}

std::set<std::string> namesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A report that reaches the file-size limit fails as a disk that fills: the whole blocks that
// fit stay, for the step of the first that did not (a passed-through line, 1190).
constexpr rlim_t kFileSizeLimit = 16 * 1024;

TEST(ProcessLimits, AReportAtTheFileSizeLimitFailsAsAFullDisk) {
  TemporaryDirectory dir;
  writeMachine(dir, 5000);
  auto result = runProcess(kMerv, {}, kAnswers, dir.path(), std::chrono::seconds(20), {},
                           ChildSetup{.fileSizeBytes = kFileSizeLimit});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.out.ends_with(testing::recordCount(2) + "\nDisk full in line 1190\n\n"))
      << result.out;
  std::string report = dir.read("REP.TXT");
  EXPECT_EQ(report.size(), kFileSizeLimit);
  EXPECT_TRUE(testing::reportText(report).starts_with("opening\r\n"));
  EXPECT_EQ(report.find('\x1A'), std::string::npos);
}

TEST(ProcessLimits, AReportAtTheFileSizeLimitOnATerminalLeavesItAsItWas) {
  TemporaryDirectory dir;
  writeMachine(dir, 5000);
  testing::TerminalSession merv(
      dir.path(), {.typedAhead = "\r\rLIST.DIR\r12\r\r",
                   .child = ChildSetup{.fileSizeBytes = kFileSizeLimit}});
  ASSERT_TRUE(merv.started());
  EXPECT_EQ(merv.exitStatus(), 1);
  EXPECT_NE(merv.screen().find("\nDisk full in line 1190\n"), std::string::npos) << merv.screen();
  EXPECT_TRUE(merv.attributesRestored());
}

// A closed standard descriptor is opened on /dev/null before anything else: closed input is
// the end of input at the first question, closed output or error output leaves the report as
// it is with them open.
TEST(ProcessLimits, ClosedStandardDescriptorsAreTakenByNoFileOfTheRun) {
  TemporaryDirectory reference;
  writeMachine(reference, 3);
  auto open = runProcess(kMerv, {}, kAnswers, reference.path());
  ASSERT_EQ(open.exitStatus, 0);
  const std::string report = reference.read("REP.TXT");
  struct Case {
    const char* name;
    std::vector<int> closed;
    int exitStatus;
  };
  const Case cases[] = {
      {"input", {0}, 130},
      {"output", {1}, 0},
      {"error output", {2}, 0},
      {"all three", {0, 1, 2}, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeMachine(dir, 3);
    std::set<std::string> before = namesIn(dir.path());
    auto result = runProcess(kMerv, {}, kAnswers, dir.path(), std::chrono::seconds(20), {},
                             ChildSetup{.closedDescriptors = c.closed});
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    if (c.exitStatus == 130) {
      EXPECT_EQ(namesIn(dir.path()), before) << "a closed input answered a question";
    } else {
      EXPECT_EQ(dir.read("REP.TXT"), report);
      EXPECT_EQ(dir.read("merv.par"), reference.read("merv.par"));
    }
  }
}

// The address-space sweep, left out of a sanitized build (support/sanitizers.h).
#ifndef MERV_UNDER_SANITIZERS

bool closedWithEndMark(const std::string& report) {
  return report.size() % 128 == 0 && report.find('\x1A') != std::string::npos;
}

constexpr rlim_t kSweepStep = 8 * 1024;
constexpr rlim_t kLowestTried = 256 * 1024;
constexpr rlim_t kHighestTried = 1024 * 1024 * 1024;
// Beyond the lowest limit at which merv starts, the sweep gives up after this much.
constexpr rlim_t kSweepReach = 64 * 1024 * 1024;
constexpr int kNotStarted = 127;  // the loader, or the exec itself, found too little memory

// The lowest limit, in steps of the sweep, at which a program gets past the loader.
template <typename Run>
rlim_t lowestStart(Run runWithin) {
  rlim_t low = kLowestTried, high = kHighestTried;
  while (high - low > kSweepStep) {
    rlim_t middle = low + (high - low) / 2;
    (runWithin(middle).exitStatus == kNotStarted ? low : high) = middle;
  }
  return high;
}

class AddressSpaceSweep : public ::testing::Test {
 protected:
  void SetUp() override { writeMachine(dir_, 200); }

  testing::ProcessResult runWithin(rlim_t bytes) {
    std::filesystem::remove(dir_.path() / "REP.TXT");
    return runProcess(kMerv, {}, kAnswers, dir_.path(), std::chrono::seconds(20), {},
                      ChildSetup{.addressSpaceBytes = bytes});
  }

  rlim_t lowestStart() {
    return merv::lowestStart([this](rlim_t bytes) { return runWithin(bytes); });
  }

  TemporaryDirectory dir_;
};

// Before the run shows anything: one line on standard error. After: the screen shows the
// failure report of its step, or the start-up guard took it and the run went on. A report
// that was opened is always closed with its end mark.
TEST_F(AddressSpaceSweep, NoLimitEndsMervOtherwiseThanTheRunSays) {
  const rlim_t lowest = lowestStart();
  bool completed = false;
  for (rlim_t limit = lowest; !completed && limit < lowest + kSweepReach; limit += kSweepStep) {
    SCOPED_TRACE(limit);
    testing::ProcessResult result = runWithin(limit);
    ASSERT_EQ(result.signal, 0) << result.err;
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1 || result.exitStatus == 130)
        << result.exitStatus << ": " << result.err;
    if (result.exitStatus == 1) {
      EXPECT_TRUE(result.err == "merv: out of memory\n" ||
                  (result.err.empty() && result.out.find(" in line ") != std::string::npos))
          << result.out << result.err;
    }
    if (std::filesystem::exists(dir_.path() / "REP.TXT")) {
      EXPECT_TRUE(closedWithEndMark(dir_.read("REP.TXT")));
    }
    completed = result.exitStatus == 0 && result.out.ends_with("\nSTOP in line 560\n\n");
  }
  EXPECT_TRUE(completed) << "no limit up to " << lowest + kSweepReach << " let the run complete";
}

// The same on a terminal, with the answers typed ahead: the terminal is left as it was.
TEST_F(AddressSpaceSweep, EveryLimitLeavesTheTerminalAsItWas) {
  const rlim_t lowest = lowestStart();
  bool completed = false;
  for (rlim_t limit = lowest; !completed && limit < lowest + kSweepReach; limit += kSweepStep) {
    SCOPED_TRACE(limit);
    testing::TerminalSession merv(
        dir_.path(), {.typedAhead = "\r\rLIST.DIR\r12\r\r",
                      .child = ChildSetup{.addressSpaceBytes = limit}});
    ASSERT_TRUE(merv.started());
    int status = merv.exitStatus();
    ASSERT_TRUE(status == 0 || status == 1 || status == 130 || status == kNotStarted)
        << status << ": " << merv.screen();
    ASSERT_TRUE(merv.attributesRestored());
    completed = status == 0;
  }
  EXPECT_TRUE(completed) << "no limit up to " << lowest + kSweepReach << " let the run complete";
}

// merv-catalogue under the same limits: a build writes the whole catalogue or leaves the old
// one as it was, with no file of its own left behind; --help prints its text or runs out of
// memory in one line. Never a signal.
TEST(CatalogueToolAddressSpaceSweep, NoLimitEndsMervCatalogueOtherwiseThanInOrder) {
  TemporaryDirectory dir;
  const std::string old = "OLD      DAT the good catalogue \r\n";
  std::string list;
  for (int i = 0; i < 200; ++i) list += "F" + std::to_string(i) + ".DAT file number\n";
  dir.write("LIST.TXT", list);
  const std::set<std::string> names = {"LIB.DAT", "LIST.TXT"};
  auto build = [&](rlim_t bytes) {
    dir.write("LIB.DAT", old);
    return runProcess(kCatalogueTool, {"build", "-q", "LIST.TXT", "LIB.DAT"}, "", dir.path(),
                      std::chrono::seconds(20), {}, ChildSetup{.addressSpaceBytes = bytes});
  };
  const rlim_t lowest = lowestStart(build);
  bool completed = false;
  for (rlim_t limit = lowest; !completed && limit < lowest + kSweepReach; limit += kSweepStep) {
    SCOPED_TRACE(limit);
    testing::ProcessResult result = build(limit);
    ASSERT_EQ(result.signal, 0) << result.err;
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.exitStatus << ": "
                                                                  << result.err;
    EXPECT_EQ(namesIn(dir.path()), names);
    if (result.exitStatus == 1) {
      EXPECT_EQ(result.err, "merv-catalogue: out of memory\n");
      EXPECT_EQ(dir.read("LIB.DAT"), old);
    }
    testing::ProcessResult help =
        runProcess(kCatalogueTool, {"--help"}, "", dir.path(), std::chrono::seconds(20), {},
                   ChildSetup{.addressSpaceBytes = limit});
    ASSERT_EQ(help.signal, 0) << help.err;
    ASSERT_TRUE(help.exitStatus == 0 || help.exitStatus == 1) << help.exitStatus << ": "
                                                              << help.err;
    if (help.exitStatus == 1) {
      EXPECT_EQ(help.err, "merv-catalogue: out of memory\n");
    }
    completed = result.exitStatus == 0 && dir.read("LIB.DAT").size() == 200u * 34;
  }
  EXPECT_TRUE(completed) << "no limit up to " << lowest + kSweepReach << " let the build complete";
}

// Too few descriptors (ulimit -n 4: one beyond the standard ones) for the files a scripted
// run holds from its checks on: the checks name the catalogue and the system's cause, with
// every file as it was. Left out of a sanitized build
// too: the sanitizers' runtime opens descriptors of its own (a pipe to probe memory).
TEST(ProcessLimits, TooFewDescriptorsForTheCheckedFilesAreRefusedNamingTheFile) {
  TemporaryDirectory dir;
  writeMachine(dir, 3);
  dir.write("REP.TXT", "an old report\r\n");
  std::set<std::string> before = namesIn(dir.path());
  auto result = runProcess(kMerv, {"-n", "12", "LIST.DIR"}, "", dir.path(),
                           std::chrono::seconds(20), {}, ChildSetup{.openFiles = 4});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "merv: LIB.DAT: cannot be opened: Too many open files\n");
  EXPECT_EQ(namesIn(dir.path()), before);
  EXPECT_EQ(dir.read("REP.TXT"), "an old report\r\n");
}

#endif  // MERV_UNDER_SANITIZERS

}  // namespace
}  // namespace merv
