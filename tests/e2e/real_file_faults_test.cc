// Faults of real files, as Linux gives them without special rights: a full device as the
// report, directories, unreadable files and failing reads as the compare file or the
// catalogue, and files that other processes change or remove while merv runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/terminal_session.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::foundLine;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kCatalogue =
    "ALPHA    DAT  first entry       \r\n"
    "BETA     DAT  second entry      \r\n";

void writeMachine(const TemporaryDirectory& dir) {
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
  dir.write("LIB.DAT", kCatalogue);
  dir.write("ONE.LST", "ALPHA.DAT\r\nGAMMA.DAT\r\n");
}

void expectClosedReport(const std::string& report, const std::string& textStart) {
  EXPECT_EQ(report.size() % 128, 0u);
  EXPECT_NE(report.find('\x1A'), std::string::npos) << "no end mark";
  EXPECT_TRUE(testing::reportText(report).starts_with(textStart));
}

struct ReportCase {
  const char* name;
  std::string input;
  std::string screenEnd;
};

// /dev/full takes no byte: the first block fails as a full disk, for the step that filled it
// (the heading line of the compare file, 141 bytes in) or, when the report is shorter than a
// block, for the close after the stop.
TEST(RealFileFaults, ReportOnAFullDeviceFailsAsAFullDisk) {
  const ReportCase cases[] = {
      {"a compare file", "\n/dev/full\nONE.LST\n12\n\n", "\n\nDisk full in line 630\n\n"},
      {"no compare file", "\n/dev/full\n\n12\n",
       "\nSTOP in line 560\n\n\nDisk full in line 560\n\n"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    writeMachine(dir);
    auto result = runProcess(kMerv, {}, c.input, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.ends_with(c.screenEnd)) << result.out;
  }
}

// Puts a fault in place in the directory; false when this user cannot have it (root reads
// any file).
using Fault = std::function<bool(const TemporaryDirectory&)>;

Fault directoryNamed(const std::string& name) {
  return [name](const TemporaryDirectory& dir) {
    return std::filesystem::create_directory(dir.path() / name);
  };
}

// A folder that may not be listed: a folder is read as a medium, so this one cannot be opened.
Fault unreadableFolder(const std::string& name) {
  return [name](const TemporaryDirectory& dir) {
    std::filesystem::create_directory(dir.path() / name);
    std::filesystem::permissions(dir.path() / name, std::filesystem::perms::none);
    return access((dir.path() / name).c_str(), R_OK) != 0;
  };
}

Fault unreadableFile(const std::string& name, const std::string& bytes) {
  return [name, bytes](const TemporaryDirectory& dir) {
    dir.write(name, bytes);
    std::filesystem::permissions(dir.path() / name, std::filesystem::perms::none);
    return access((dir.path() / name).c_str(), R_OK) != 0;
  };
}

Fault none() {
  return [](const TemporaryDirectory&) { return true; };
}

struct CompareFileCase {
  std::string compareFile;
  Fault fault;
  std::string line;
  std::string reportStart;
};

// /proc/self/mem opens as a file, but reading it from byte 0 fails with EIO.
TEST(RealFileFaults, CompareFileThatCannotBeReadEndsTheRunWithTheReportClosed) {
  const std::string heading = "opening\r\nMERV - TRAVEN Library filename compare program -   ";
  const CompareFileCase cases[] = {
      {"SUB", unreadableFolder("SUB"), "File not found in line 570", "opening\r\n"},
      {"/proc/self/mem", none(), "Disk Media Error in line 700", heading},
      {"SECRET.LST", unreadableFile("SECRET.LST", "ALPHA.DAT\r\n"), "File not found in line 570",
       "opening\r\n"},
  };
  for (const CompareFileCase& c : cases) {
    SCOPED_TRACE(c.compareFile);
    TemporaryDirectory dir;
    writeMachine(dir);
    if (!c.fault(dir)) continue;
    auto result = runProcess(kMerv, {}, "\n\n" + c.compareFile + "\n12\n", dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.ends_with("\n\n" + c.line + "\n\n")) << result.out;
    expectClosedReport(dir.read("REP.TXT"), c.reportStart);
  }
}

// A catalogue that cannot be opened is caught by the start-up guard: the message, and the
// prompt again; the default name then goes on to an ordinary run.
TEST(RealFileFaults, CatalogueThatCannotBeOpenedLeadsBackToItsPrompt) {
  const std::pair<std::string, Fault> cases[] = {
      {"SUB", directoryNamed("SUB")},
      {"SECRET.DAT", unreadableFile("SECRET.DAT", kCatalogue)},
  };
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    TemporaryDirectory dir;
    writeMachine(dir);
    if (!fault(dir)) continue;
    auto result = runProcess(kMerv, {}, name + "\n\n\n\n12\n", dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find(testing::cataloguePrompt("LIB.DAT") + name +
                              "\nno MERV.PAR file found\n\n\n" +
                              testing::cataloguePrompt("LIB.DAT") + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.ends_with("\nSTOP in line 560\n\n"));
    expectClosedReport(dir.read("REP.TXT"), "opening\r\nclosing\r\n");
  }
}

// merv on a terminal, through the first compare file (ONE.LST) up to the question for the
// next one, where another process may change the files before the user answers.
class AtTheNextCompareFile {
 public:
  AtTheNextCompareFile() { writeMachine(dir_); }

  ::testing::AssertionResult start() {
    return merv_.answer({{testing::cataloguePrompt("LIB.DAT"), "\r"},
                         {testing::reportPrompt("REP.TXT"), "\r"},
                         {testing::kCompareFilePrompt, "ONE.LST\r"},
                         {testing::kSignificantCharsPrompt, "12\r"},
                         {"to STOP - ? ", ""}});
  }
  const TemporaryDirectory& dir() const { return dir_; }
  testing::TerminalSession& merv() { return merv_; }
  // The report's text from the second heading on.
  std::string secondPages() const {
    std::string text = testing::reportText(dir_.read("REP.TXT"));
    std::size_t second = text.find("MERV - TRAVEN", text.find('\f'));
    return second == std::string::npos ? "" : text.substr(second);
  }

 private:
  TemporaryDirectory dir_;
  testing::TerminalSession merv_{dir_.path()};
};

struct ChangedCatalogue {
  const char* name;
  std::string bytes;
  int count;              // the record count shown for the second compare file
  std::string alphaLine;  // the report lines of ALPHA.DAT ...
  std::string gammaLine;  // ... and of GAMMA.DAT in the second pages
};

TEST(RealFileFaults, CatalogueChangedByAnotherProcessIsCountedAndReadAsItIsNow) {
  const std::string alpha = kCatalogue.substr(0, 32);
  const std::string gamma = "GAMMA    DAT  third entry       ";
  const ChangedCatalogue cases[] = {
      {"truncated to nothing", "", 0, "ALPHA.DAT\r\n", "GAMMA.DAT\r\n"},
      {"cut inside its second record", kCatalogue.substr(0, 40), 1, foundLine("ALPHA.DAT", alpha),
       "GAMMA.DAT\r\n"},
      {"grown by a record", kCatalogue + gamma + "\r\n", 3, foundLine("ALPHA.DAT", alpha),
       foundLine("GAMMA.DAT", gamma)},
  };
  for (const ChangedCatalogue& c : cases) {
    SCOPED_TRACE(c.name);
    AtTheNextCompareFile session;
    ASSERT_TRUE(session.start());
    session.dir().write("LIB.DAT", c.bytes);
    session.merv().type("ONE.LST\r");
    EXPECT_TRUE(session.merv().waitFor("Number of records in file: " + std::to_string(c.count) +
                                       " "));
    ASSERT_TRUE(session.merv().waitFor("to STOP - ? "));
    session.merv().type("\r");
    EXPECT_EQ(session.merv().exitStatus(), 0);
    EXPECT_NE(session.secondPages().find(" \r\n" + c.alphaLine + c.gammaLine + "\f\r\n"),
              std::string::npos)
        << session.secondPages();
  }
}

TEST(RealFileFaults, CompareFileRemovedBeforeItIsNamedIsNotFound) {
  AtTheNextCompareFile session;
  session.dir().write("TWO.LST", "BETA.DAT\r\n");
  ASSERT_TRUE(session.start());
  std::filesystem::remove(session.dir().path() / "TWO.LST");
  session.merv().type("TWO.LST\r");
  EXPECT_EQ(session.merv().exitStatus(), 1);
  EXPECT_NE(session.merv().screen().find("TWO.LST\n\nFile not found in line 570\n\n"),
            std::string::npos)
      << session.merv().screen();
  std::string report = session.dir().read("REP.TXT");
  expectClosedReport(report, "opening\r\n");
  EXPECT_TRUE(testing::reportText(report).ends_with("GAMMA.DAT\r\n\f\r\n"));
}

// A FIFO cannot seek: it is read forwards as its writer writes it, and gives the same report
// lines as the same bytes in a file.
TEST(RealFileFaults, AFifoAsTheCompareFileIsReadAsItsWriterWritesIt) {
  TemporaryDirectory dir;
  writeMachine(dir);
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += i % 3 == 0 ? "ALPHA.DAT\r\n" : "GAMMA.DAT\r\n";
  dir.write("FILE.LST", lines);
  auto fromFile = runProcess(kMerv, {}, "\n\nFILE.LST\n12\n\n", dir.path());
  ASSERT_EQ(fromFile.exitStatus, 0);
  const std::string fileReport = testing::reportText(dir.read("REP.TXT"));

  const std::filesystem::path fifo = dir.path() / "FIFO.LST";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int fd = -1;
    while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
           std::chrono::steady_clock::now() < deadline) {
      poll(nullptr, 0, 10);  // until merv has opened it
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    [[maybe_unused]] ssize_t written = write(fd, lines.data(), lines.size());
    close(fd);
  });
  auto fromFifo = runProcess(kMerv, {}, "\n\nFIFO.LST\n12\n\n", dir.path());
  writer.join();
  EXPECT_EQ(fromFifo.exitStatus, 0);
  std::string fifoReport = testing::reportText(dir.read("REP.TXT"));
  auto body = [](const std::string& report) { return report.substr(report.find("\r\n \r\n")); };
  EXPECT_EQ(body(fifoReport), body(fileReport));
}

}  // namespace
}  // namespace merv
