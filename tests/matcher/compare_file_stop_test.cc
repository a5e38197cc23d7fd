// A compare file looks at the stop request before every chunk it reads, so that a line that
// never ends (a file of 00h bytes, each of them dropped) still lets the run end.

#include <gtest/gtest.h>

#include <string>

#include "matcher/compare_file.h"
#include "platform/fakes/memory_file_system.h"
#include "failure/run_end.h"

namespace merv {
namespace {

constexpr char kName[] = "ZERO.LST";
// Larger than several chunks of any reasonable size.
constexpr std::size_t kZeroBytes = 4 * 1024 * 1024;

TEST(CompareFileStop, ALineOfDroppedBytesEndsAtTheStopRequest) {
  MemoryFileSystem files;
  files.setFile(kName, std::string(kZeroBytes, '\0'));
  int checks = 0;
  CompareFile file(files.openForReading(kName), [&checks] { return ++checks == 3; });
  std::string line;
  ASSERT_FALSE(file.atEnd());
  EXPECT_THROW(file.readLine(line), BreakRequested);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(files.readCalls(kName), 2u) << "one check before every chunk read";
}

TEST(CompareFileStop, WithoutARequestTheLineIsReadToTheEndOfTheFile) {
  MemoryFileSystem files;
  files.setFile(kName, std::string(kZeroBytes, '\0') + "A");
  CompareFile file(files.openForReading(kName), [] { return false; });
  std::string line;
  file.readLine(line);
  EXPECT_EQ(line, "A");
  EXPECT_TRUE(file.atEnd());
}

}  // namespace
}  // namespace merv
