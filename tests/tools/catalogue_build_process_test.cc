// merv-catalogue build as its own process: lists from pipes and FIFOs read to their end, and
// an old catalogue kept byte for byte when a build cannot finish (a file-size limit, a
// signal, a list that cannot be read), with no file of its own left behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fifo_writer.h"
#include "support/process.h"

namespace merv {
namespace {

using testing::FifoWriter;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kTool = MERV_CATALOGUE_EXECUTABLE;
const std::string kList = "ZED.BAS last\nALPHA.BAS first\n";
const std::string kBuilt =
    "ALPHA    BAS first              \r\n"
    "ZED      BAS last               \r\n";
const std::string kOldCatalogue = "OLD      DAT the good catalogue \r\n";

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A list of `count` names, each giving one record.
std::string longList(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += "F" + std::to_string(i) + ".DAT file number\n";
  return list;
}

// Whether the process has a handler for `signal` (the SigCgt mask of /proc/PID/status).
bool catchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal - 1) & 1) != 0;
  }
  return false;
}

// Whether the process sleeps: merv-catalogue sleeps only where it waits for a FIFO or a pipe.
bool isWaiting(pid_t pid) { return testing::processState(pid) == 'S'; }

TEST(CatalogueBuildProcess, ReadsAListFromAPipeToItsEnd) {
  TemporaryDirectory dir;
  auto result = runProcess(kTool, {"build", "/dev/stdin", "LIB.DAT"}, kList, dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(dir.read("LIB.DAT"), kBuilt);

  // More than a pipe holds at once: many reads.
  auto longer = runProcess(kTool, {"build", "/dev/stdin", "LONG.DAT"}, longList(5000), dir.path());
  EXPECT_EQ(longer.exitStatus, 0) << longer.err;
  EXPECT_EQ(dir.read("LONG.DAT").size(), 5000u * 34);
}

TEST(CatalogueBuildProcess, ReadsAListFromAFifoToItsEnd) {
  TemporaryDirectory dir;
  FifoWriter writer(dir.path() / "LIST.FIFO");
  ASSERT_TRUE(writer.made());
  bool written = false;
  auto result = runProcess(kTool, {"build", "LIST.FIFO", "LIB.DAT"}, "", dir.path(),
                           std::chrono::seconds(20), [&](pid_t, const std::string&) {
                             if (written || !writer.openAndWrite(kList)) return;
                             writer.close();
                             written = true;
                           });
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(dir.read("LIB.DAT"), kBuilt);
}

struct SignalCase {
  int number;
  const char* words;  // the system's name of the signal
};

// SIGINT, SIGTERM and SIGHUP while the tool waits at the open of a FIFO without a writer, and
// while it waits for the rest of a list that its writer has not finished: the signal cuts
// the wait short.
TEST(CatalogueBuildProcess, ASignalDuringTheBuildLeavesTheOldCatalogueAsItWas) {
  const SignalCase signals[] = {{SIGINT, "Interrupt"}, {SIGTERM, "Terminated"}, {SIGHUP, "Hangup"}};
  for (const SignalCase& signal : signals) {
    for (bool listBegun : {false, true}) {
      SCOPED_TRACE(std::string(signal.words) + (listBegun ? " inside the list" : " at the open"));
      TemporaryDirectory dir;
      dir.write("LIB.DAT", kOldCatalogue);
      FifoWriter writer(dir.path() / "LIST.FIFO");
      ASSERT_TRUE(writer.made());
      bool sent = false;
      auto result = runProcess(
          kTool, {"build", "LIST.FIFO", "LIB.DAT"}, "", dir.path(), std::chrono::seconds(20),
          [&](pid_t pid, const std::string&) {
            if (sent) return;
            if (listBegun && !writer.isOpen()) {
              writer.openAndWrite("A.BAS first part of the list\n");
            } else if ((!listBegun || writer.isOpen()) && catchesSignal(pid, signal.number) &&
                       isWaiting(pid)) {
              kill(pid, signal.number);
              sent = true;
            }
          });
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_EQ(result.err, "merv-catalogue: stopped by a signal (" + std::string(signal.words) +
                                "); LIB.DAT is as it was\n");
      EXPECT_EQ(dir.read("LIB.DAT"), kOldCatalogue);
      EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"LIB.DAT", "LIST.FIFO"}));
    }
  }
}

// Two signals together, while the tool waits for the rest of its list: the build stops as at
// one signal, and the second neither ends the tool at once nor leaves its new file behind.
TEST(CatalogueBuildProcess, TwoSignalsTogetherStopTheBuildAsOneDoes) {
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kOldCatalogue);
  FifoWriter writer(dir.path() / "LIST.FIFO");
  ASSERT_TRUE(writer.made());
  bool sent = false;
  auto result = runProcess(kTool, {"build", "LIST.FIFO", "LIB.DAT"}, "", dir.path(),
                           std::chrono::seconds(20), [&](pid_t pid, const std::string&) {
                             if (sent) return;
                             if (!writer.isOpen()) {
                               writer.openAndWrite("A.BAS first part of the list\n");
                             } else if (writer.allRead()) {
                               sent = testing::signalWhileStopped(pid, {SIGTERM, SIGHUP});
                             }
                           });
  ASSERT_TRUE(sent);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.err == "merv-catalogue: stopped by a signal (Hangup); LIB.DAT is as it was\n" ||
              result.err == "merv-catalogue: stopped by a signal (Terminated); LIB.DAT is as it was\n")
      << result.err;
  EXPECT_EQ(dir.read("LIB.DAT"), kOldCatalogue);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"LIB.DAT", "LIST.FIFO"}));
}

// ulimit -f 16: the new catalogue does not fit, which is an error like a full disk.
TEST(CatalogueBuildProcess, AFileSizeLimitLeavesTheOldCatalogueAsItWas) {
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kOldCatalogue);
  dir.write("LIST.TXT", longList(1000));
  auto result = runProcess(kTool, {"build", "LIST.TXT", "LIB.DAT"}, "", dir.path(),
                           std::chrono::seconds(20), {},
                           testing::ChildSetup{.fileSizeBytes = 16 * 1024});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "merv-catalogue: LIST.TXT: 1000 records\n"
                        "merv-catalogue: LIB.DAT: cannot write: File too large\n");
  EXPECT_EQ(dir.read("LIB.DAT"), kOldCatalogue);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"LIB.DAT", "LIST.TXT"}));
}

TEST(CatalogueBuildProcess, AListThatCannotBeReadLeavesTheOldCatalogueAsItWas) {
  struct Case {
    const char* list;
    const char* message;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: longer than 64 MiB, no list of a catalogue; nothing written"},
      // A folder is read as a medium: an empty one names no file.
      {"SUB", "SUB: 0 records\nmerv-catalogue: the lists name no file; LIB.DAT is as it was "
              "(--allow-empty writes an empty catalogue)"},
      {"NONE.TXT", "NONE.TXT: cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    TemporaryDirectory dir;
    dir.write("LIB.DAT", kOldCatalogue);
    std::filesystem::create_directory(dir.path() / "SUB");
    auto result = runProcess(kTool, {"build", c.list, "LIB.DAT"}, "", dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "merv-catalogue: " + std::string(c.message) + "\n");
    EXPECT_EQ(dir.read("LIB.DAT"), kOldCatalogue);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"LIB.DAT", "SUB"}));
  }
}

}  // namespace
}  // namespace merv
