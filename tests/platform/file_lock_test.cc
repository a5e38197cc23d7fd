// A file that one handle holds for writing is refused to a second create (another run) with
// 55 "File already open" and left as it is, the same for the real files and for the fake.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "platform/fakes/memory_file_system.h"
#include "platform/files/posix_file_system.h"
#include "support/failure_of.h"
#include "support/process.h"

namespace merv {
namespace {

struct Files {
  std::function<FileSystem&()> system;
  std::function<std::string(const std::string&)> name;
  std::function<std::string(const std::string&)> contents;
};

void expectHeldUntilClosed(const Files& files) {
  FileSystem& system = files.system();
  const std::string report = files.name("REP.TXT");
  std::unique_ptr<OutputFile> first = system.createForWriting(report);
  first->append("first run");
  Failure refused = testing::failureOf([&] { system.createForWriting(report); });
  EXPECT_EQ(refused.number(), kFileAlreadyOpen);
  ASSERT_NE(refused.cause(), nullptr);
  EXPECT_EQ(refused.cause()->subject, report);
  EXPECT_EQ(files.contents(report), "first run");
  first->close();
  std::unique_ptr<OutputFile> again = system.createForWriting(report);
  EXPECT_EQ(files.contents(report), "");
  first.reset();
  EXPECT_EQ(testing::failureOf([&] { system.createForWriting(report); }).number(),
            kFileAlreadyOpen)
      << "a closed handle that ends lets go of nothing";
  again.reset();
  EXPECT_EQ(testing::failureOf([&] { system.createForWriting(report); }).number(), 0)
      << "a file dropped without a close is free again";
}

TEST(FileLock, TheRealFilesHoldAFileOpenForWriting) {
  testing::TemporaryDirectory dir;
  PosixFileSystem system;
  expectHeldUntilClosed({[&]() -> FileSystem& { return system; },
                         [&](const std::string& base) { return (dir.path() / base).string(); },
                         [](const std::string& path) {
                           std::ifstream in(path, std::ios::binary);
                           return std::string(std::istreambuf_iterator<char>(in), {});
                         }});
}

TEST(FileLock, TheFakeHoldsAFileOpenForWriting) {
  MemoryFileSystem system;
  expectHeldUntilClosed({[&]() -> FileSystem& { return system; },
                         [](const std::string& base) { return base; },
                         [&](const std::string& name) { return system.contents(name).value_or(""); }});
}

// Devices and FIFOs are not disk files: two runs may write to them at once.
TEST(FileLock, ADeviceIsNotHeld) {
  PosixFileSystem system;
  std::unique_ptr<OutputFile> first = system.createForWriting("/dev/null");
  EXPECT_EQ(testing::failureOf([&] { system.createForWriting("/dev/null"); }).number(), 0);
}

}  // namespace
}  // namespace merv
