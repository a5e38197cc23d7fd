// The example script of the README and the manual page: the same text in both and in
// examples/, and it runs: its exit status, what it says, and the lines of its report.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/transcript.h"

namespace merv {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::filesystem::path kSource = MERV_SOURCE_DIR;
// The example folder as the build leaves it: the files of examples/ and the catalogue built
// from its list.
const std::filesystem::path kExamples = MERV_EXAMPLE_DIR;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The text of the fenced block that begins with `opening` in a Markdown file.
std::string fencedBlock(const std::string& markdown, const std::string& opening) {
  std::size_t start = markdown.find(opening);
  if (start == std::string::npos) return "";
  start = markdown.find('\n', start) + 1;
  return markdown.substr(start, markdown.find("```", start) - start);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

TEST(ExampleScript, TheReadmeAndTheManualPageShowTheScriptOfExamples) {
  const std::string script = fileText(kSource / "examples/check-listings.sh");
  ASSERT_NE(script, "");
  EXPECT_EQ(fencedBlock(fileText(kSource / "README.md"), "```sh\n#!/bin/sh"), script);
  ProcessResult page = runProcess(
      "/bin/sh", {"-c", "groff -man -Tascii -P-cbou man/merv.1"}, "", kSource);
  ASSERT_EQ(page.exitStatus, 0) << page.err;
  for (const std::string& line : lines(script)) {
    EXPECT_NE(page.out.find(line), std::string::npos) << "not in the manual page: " << line;
  }
}

// The script runs on the example listings in a copy of the example folder, and its report
// holds the entry lines that the README shows for WANTED.LST.
TEST(ExampleScript, RunsOnTheExampleListings) {
  TemporaryDirectory dir;
  for (const char* name : {"check-listings.sh", "merv.par", "LIBRARY.DAT", "PAPA.DIR",
                           "WANTED.LST"}) {
    std::filesystem::copy_file(kExamples / name, dir.path() / name);
  }
  const std::string bin = std::filesystem::path(MERV_EXECUTABLE).parent_path().string();
  ProcessResult result = runProcess(
      "/bin/sh", {"-c", "PATH=" + bin + ":$PATH sh check-listings.sh PAPA.DIR WANTED.LST"}, "",
      dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "checked 2 listings: the report is in RECEIVED.TXT\n");
  EXPECT_EQ(result.err, "merv: WANTED.LST: 1 name in lower case was not looked up; -i looks it up\n");

  std::string report = testing::reportText(dir.read("RECEIVED.TXT"));
  EXPECT_NE(report.find("      Compare filename: PAPA.DIR\r\n"), std::string::npos);
  EXPECT_NE(report.find("      Compare filename: WANTED.LST\r\n"), std::string::npos);
  const std::string shown = fencedBlock(fileText(kSource / "README.md"),
                                        "```\nLibrary check of the diskettes");
  std::size_t from = shown.find("Files wanted");
  std::size_t to = shown.find("<form feed>");
  ASSERT_NE(from, std::string::npos);
  std::string entries;
  for (const std::string& line : lines(shown.substr(from, to - from))) entries += line + "\r\n";
  EXPECT_NE(report.find(entries + "\f\r\n"), std::string::npos) << "not in the report:\n"
                                                                 << entries;
  EXPECT_TRUE(report.ends_with("\f\r\nEnd of the library check\r\n"));
}

}  // namespace
}  // namespace merv
