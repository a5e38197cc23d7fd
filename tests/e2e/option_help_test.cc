// The option lists: what --help prints, kept byte for byte as it stands in tests/e2e/help/,
// and the options the README and the manual pages describe, each the options of the tables
// the programs parse by.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <variant>

#include "run/scripted_answers.h"
#include "support/process.h"
#include "tools/tool_invocation.h"

namespace merv {
namespace {

using testing::runProcess;
using testing::TemporaryDirectory;

const std::filesystem::path kSource = MERV_SOURCE_DIR;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(OptionHelp, HelpPrintsTheKeptTextOfEachProgram) {
  const struct {
    const char* program;
    const char* kept;
  } cases[] = {{MERV_EXECUTABLE, "merv.txt"}, {MERV_CATALOGUE_EXECUTABLE, "merv-catalogue.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    TemporaryDirectory dir;
    const std::string kept = fileText(kSource / "tests/e2e/help" / c.kept);
    ASSERT_NE(kept, "");
    auto help = runProcess(c.program, {"--help"}, "", dir.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out, kept);
    EXPECT_EQ(help.err, "");
  }
}

using Forms = std::set<std::string>;

// "--catalogue" and "-c" of each option of a table; with `all` false only those that set a
// field, without --help and --version.
template <class Row>
Forms formsOf(std::span<const Row> table, bool all) {
  Forms forms;
  for (const Row& row : table) {
    if (!all && std::holds_alternative<std::monostate>(row.field)) continue;
    forms.insert("--" + std::string(row.option.longName));
    if (row.option.shortName != 0) forms.insert(std::string{'-', row.option.shortName});
  }
  return forms;
}

// The options named in the first column of the tables of a README section: each `-c` or
// `--catalogue=CATALOGUE` standing first in its backticks.
Forms readmeForms(const std::string& readme, const std::string& heading) {
  const std::size_t start = readme.find("\n" + heading + "\n");
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  Forms forms;
  std::istringstream lines(section);
  const std::regex named("`(--?[a-z][a-z-]*)[^`]*`");
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::string first = line.substr(0, line.find(" | "));
    for (std::sregex_iterator it(first.begin(), first.end(), named), end; it != end; ++it) {
      forms.insert((*it)[1]);
    }
  }
  return forms;
}

// The options named in the tags of the OPTIONS section of a manual page.
Forms manualForms(const std::string& page) {
  std::string text = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  const std::size_t start = text.find("\n.SH OPTIONS\n");
  const std::string section = text.substr(start, text.find("\n.SH ", start + 1) - start);
  Forms forms;
  std::istringstream lines(section);
  const std::regex named(R"((?:^|[\s"])(--?[a-z][a-z-]*))");
  bool tag = false;
  for (std::string line; std::getline(lines, line);) {
    if (tag) {
      for (std::sregex_iterator it(line.begin(), line.end(), named), end; it != end; ++it) {
        forms.insert((*it)[1]);
      }
    }
    tag = line == ".TP";
  }
  return forms;
}

TEST(OptionHelp, TheReadmeAndTheManualPagesDescribeTheOptionsOfTheTables) {
  const Forms merv = formsOf(scriptOptionTable(), true);
  const Forms catalogueTool = formsOf(toolOptionTable(), true);
  ASSERT_TRUE(merv.contains("--catalogue") && merv.contains("-c"));
  EXPECT_EQ(readmeForms(fileText(kSource / "README.md"), "## Scripted runs"),
            formsOf(scriptOptionTable(), false));
  EXPECT_EQ(manualForms(fileText(kSource / "man/merv.1")), merv);
  EXPECT_EQ(manualForms(fileText(kSource / "man/merv-catalogue.1")), catalogueTool);
}

}  // namespace
}  // namespace merv
