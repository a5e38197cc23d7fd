// The option lists: what --help prints, kept byte for byte as it stands in tests/e2e/help/,
// and the options the README and the manual pages describe, each the options of the tables
// the programs parse by.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"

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

}  // namespace
}  // namespace merv
