// merv-catalogue as its own process on real files: the owner, mode and links of a catalogue it
// replaces; builds that would give nothing; check on files that are no catalogue file.

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/other_user.h"
#include "support/process.h"

namespace merv {
namespace {

using testing::ChildSetup;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kTool = MERV_CATALOGUE_EXECUTABLE;
const std::string kOldCatalogue = "OLD      DAT the good catalogue \r\n";
const std::string kBuilt = "ALPHA    BAS first              \r\n";
using testing::kNobody;
using testing::kNoGroup;

struct stat statusOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

// Root rebuilds a catalogue of another user: the owner and group stay, set-user-ID and
// set-group-ID do not come along.
TEST(CatalogueToolProcess, AReplacedCatalogueKeepsItsOwnerButNoSetIdBits) {
  if (!testing::runsAsRoot()) {
    GTEST_SKIP() << "needs root: it gives the old catalogue another owner";
  }
  struct Case {
    mode_t mode;
    mode_t expected;
  };
  for (const Case& c :
       {Case{04755, 0755}, Case{06750, 0750}, Case{02644, 0644}, Case{0600, 0600}}) {
    SCOPED_TRACE(c.mode);
    TemporaryDirectory dir;
    dir.write("LIST.TXT", "ALPHA.BAS first\n");
    dir.write("LIB.DAT", kOldCatalogue);
    const auto catalogue = dir.path() / "LIB.DAT";
    ASSERT_EQ(chown(catalogue.c_str(), kNobody, kNoGroup), 0);
    ASSERT_EQ(chmod(catalogue.c_str(), c.mode), 0);
    auto result = runProcess(kTool, {"build", "-q", "LIST.TXT", "LIB.DAT"}, "", dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(dir.read("LIB.DAT"), kBuilt);
    struct stat status = statusOf(catalogue);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNoGroup);
    EXPECT_EQ(status.st_mode & 07777, c.expected);
  }
}

// A user who may set neither the owner nor the group of the old catalogue still replaces it:
// the new one is the user's own, with the old permissions.
TEST(CatalogueToolProcess, AUserWhoMayNotSetTheOwnerStillReplacesTheCatalogue) {
  if (!testing::runsAsRoot()) GTEST_SKIP() << "needs root: it runs the tool as another user";
  TemporaryDirectory dir;
  dir.write("LIST.TXT", "ALPHA.BAS first\n");
  dir.write("LIB.DAT", kOldCatalogue);
  const auto catalogue = dir.path() / "LIB.DAT";
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(catalogue.c_str(), 0666), 0);
  auto result =
      runProcess(testing::programForOtherUsers(kTool), {"build", "-q", "LIST.TXT", "LIB.DAT"}, "",
                 dir.path(), std::chrono::seconds(20), {},
                 ChildSetup{.user = kNobody, .group = kNoGroup});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.read("LIB.DAT"), kBuilt);
  struct stat status = statusOf(catalogue);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNoGroup);
  EXPECT_EQ(status.st_mode & 07777, 0666u);
}

TEST(CatalogueToolProcess, OtherHardLinksKeepTheOldCatalogueAndAreNamed) {
  TemporaryDirectory dir;
  dir.write("LIST.TXT", "ALPHA.BAS first\n");
  dir.write("LIB.DAT", kOldCatalogue);
  std::filesystem::create_hard_link(dir.path() / "LIB.DAT", dir.path() / "COPY1.DAT");
  std::filesystem::create_hard_link(dir.path() / "LIB.DAT", dir.path() / "COPY2.DAT");
  auto result = runProcess(kTool, {"build", "-q", "LIST.TXT", "LIB.DAT"}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err,
            "merv-catalogue: warning: LIB.DAT had 2 other hard links, which still "
            "give the old catalogue\n");
  EXPECT_EQ(dir.read("LIB.DAT"), kBuilt);
  EXPECT_EQ(dir.read("COPY1.DAT"), kOldCatalogue);
  EXPECT_EQ(statusOf(dir.path() / "LIB.DAT").st_nlink, 1u);
}

// The README's pipeline with a disk image that is not there gives an empty list; a program
// named as the list is no text: neither replaces the catalogue, unless an empty one is asked.
TEST(CatalogueToolProcess, NothingOrAProgramDoesNotReplaceTheCatalogue) {
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kOldCatalogue);
  auto empty = runProcess(kTool, {"build", "/dev/stdin", "LIB.DAT"}, "", dir.path());
  EXPECT_EQ(empty.exitStatus, 1);
  EXPECT_EQ(empty.err,
            "merv-catalogue: /dev/stdin: 0 records\n"
            "merv-catalogue: the lists name no file; LIB.DAT is as it was "
            "(--allow-empty writes an empty catalogue)\n");
  EXPECT_EQ(dir.read("LIB.DAT"), kOldCatalogue);

  auto program = runProcess(kTool, {"build", "/bin/ls", "LIB.DAT"}, "", dir.path());
  EXPECT_EQ(program.exitStatus, 1);
  EXPECT_EQ(program.err,
            "merv-catalogue: /bin/ls: not a text list (control bytes where text "
            "would be); nothing written\n");
  EXPECT_EQ(dir.read("LIB.DAT"), kOldCatalogue);

  auto wanted = runProcess(kTool, {"build", "-q", "--allow-empty", "-", "LIB.DAT"}, "", dir.path());
  EXPECT_EQ(wanted.exitStatus, 0) << wanted.err;
  EXPECT_EQ(dir.read("LIB.DAT"), "");
}

// A device, a FIFO (opened, it would wait for a writer), a folder and a file of /proc whose
// length says nothing of what it holds: none is a catalogue, and check says so at once.
TEST(CatalogueToolProcess, CheckRefusesWhatIsNoDiskFile) {
  TemporaryDirectory dir;
  ASSERT_EQ(mkfifo((dir.path() / "LIB.FIFO").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "SUB");
  for (const char* name : {"/dev/zero", "/dev/null", "LIB.FIFO", "SUB"}) {
    SCOPED_TRACE(name);
    auto result = runProcess(kTool, {"check", name}, "", dir.path(), std::chrono::seconds(5));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "merv-catalogue: " + std::string(name) + ": not a regular file, so no catalogue\n");
    EXPECT_EQ(result.out, "");
  }
  auto proc = runProcess(kTool, {"check", "/proc/self/status"}, "", dir.path());
  EXPECT_EQ(proc.exitStatus, 1);
  EXPECT_EQ(proc.out,
            "the file gives more bytes than its length of 0: no disk file\n"
            "/proc/self/status: 0 records of 34 bytes, key width 32: not a good "
            "catalogue\n");
}

// The catalogue is held from before the lists are read: while the tool waits for a list in
// a FIFO, the catalogue's name is made a link to another file, which is not replaced.
TEST(CatalogueToolProcess, ACatalogueNameChangedWhileAListIsAwaitedIsNotReplaced) {
  TemporaryDirectory dir;
  dir.write("LIB.DAT", kOldCatalogue);
  dir.write("MYLIST.TXT", "ALPHA.BAS my own list\n");
  const auto fifo = dir.path() / "F.LST";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  bool swapped = false;
  auto result = runProcess(kTool, {"build", "-q", "F.LST", "LIB.DAT"}, "", dir.path(),
                           std::chrono::seconds(20), [&](pid_t, const std::string&) {
                             if (swapped) return;
                             int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                             if (writer < 0) return;  // no reader waits yet
                             swapped = true;
                             std::filesystem::remove(dir.path() / "LIB.DAT");
                             std::filesystem::create_symlink("MYLIST.TXT", dir.path() / "LIB.DAT");
                             const std::string line = "BETA.BAS second\n";
                             if (write(writer, line.data(), line.size()) < 0) swapped = false;
                             close(writer);
                           });
  EXPECT_TRUE(swapped);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "merv-catalogue: LIB.DAT: not the file that was checked (replaced, moved or made "
            "since); nothing written\n");
  EXPECT_EQ(dir.read("MYLIST.TXT"), "ALPHA.BAS my own list\n");
}

// Names are the bytes given: a tab in a list's name or the catalogue's is a tab, not the
// glyph that code page 437 shows for it.
TEST(CatalogueToolProcess, NamesAreUsedAsTheBytesGiven) {
  TemporaryDirectory dir;
  dir.write("A\tB.LST", "ALPHA.BAS first\n");
  auto result = runProcess(kTool, {"build", "A\tB.LST", "X\tY.DAT"}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err,
            "merv-catalogue: A\\x09B.LST: 1 record\n"
            "merv-catalogue: wrote 1 record to X\\x09Y.DAT (record length 34, key width 32)\n");
  EXPECT_EQ(dir.read("X\tY.DAT"), kBuilt);
}

// fs.protected_symlinks for the length of a test, and as it was after.
class ProtectedSymlinks {
 public:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  ProtectedSymlinks() {
    std::ifstream(kSetting) >> old_;
    set_ = !old_.empty() && static_cast<bool>(std::ofstream(kSetting) << "1\n");
  }
  ~ProtectedSymlinks() {
    if (set_) std::ofstream(kSetting) << old_ << "\n";
  }
  bool set() const { return set_; }

 private:
  std::string old_;
  bool set_ = false;
};

// Root, with the kernel's rule on links in sticky world-writable folders: links that another
// user planted there, to a file of root's and to nothing, are refused as the kernel refuses to
// follow them, and nothing is replaced or made where they point. (Run alone: it changes a
// setting of the whole machine.)
TEST(KernelLinkRules, LinksPlantedInASharedFolderAreNotFollowedPastTheKernel) {
  if (!testing::runsAsRoot()) GTEST_SKIP() << "needs root: the kernel's rule binds root";
  ProtectedSymlinks rule;
  if (!rule.set()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  TemporaryDirectory own;
  TemporaryDirectory shared;
  std::filesystem::permissions(shared.path(), std::filesystem::perms(01777));
  own.write("only.conf", "root's own\n");
  own.write("LIST.TXT", "ALPHA.BAS first\n");
  for (const char* link : {"LIB.DAT", "NEW.DAT"}) {
    const auto target = own.path() / (std::string(link) == "LIB.DAT" ? "only.conf" : "new.conf");
    const auto name = shared.path() / link;
    std::filesystem::create_symlink(target, name);
    ASSERT_EQ(lchown(name.c_str(), kNobody, kNoGroup), 0);
    auto result = runProcess(kTool, {"build", "-q", "-f", (own.path() / "LIST.TXT").string(),
                                     link}, "", shared.path());
    SCOPED_TRACE(link);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "merv-catalogue: " + std::string(link) +
                              ": cannot create: Permission denied\n");
  }
  EXPECT_EQ(own.read("only.conf"), "root's own\n");
  EXPECT_FALSE(std::filesystem::exists(own.path() / "new.conf"));
}

// A check of a file far too large to finish soon (sparse, 64 GiB) ends at a signal between two
// reads, with one line that gives no verdict.
TEST(CatalogueToolProcess, ASignalEndsACheckWithoutAVerdict) {
  TemporaryDirectory dir;
  {
    std::ofstream(dir.path() / "BIG.DAT");
  }
  std::filesystem::resize_file(dir.path() / "BIG.DAT", std::uint64_t{64} << 30);
  bool sent = false;
  auto result = runProcess(kTool, {"check", "BIG.DAT"}, "", dir.path(), std::chrono::seconds(20),
                           [&](pid_t pid, const std::string&) {
                             if (sent) return;
                             if (testing::processIo(pid, "rchar") < (std::uint64_t{64} << 20)) return;
                             kill(pid, SIGTERM);
                             sent = true;
                           });
  EXPECT_TRUE(sent);
  EXPECT_EQ(result.exitStatus, 130);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "merv-catalogue: stopped by a signal (Terminated); no verdict on BIG.DAT\n");
}

// A signal that comes at the rename that puts the new catalogue in place (strace sends it as
// the rename is entered; it is handled once the rename is done): the build is complete. (The
// leak check of a sanitized build does not work under strace.)
TEST(CatalogueToolProcess, ASignalAtTheRenameLeavesACompleteBuild) {
  TemporaryDirectory dir;
  dir.write("LIST.TXT", "ALPHA.BAS first\n");
  dir.write("LIB.DAT", kOldCatalogue);
  auto result = runProcess("/usr/bin/strace",
                           {"-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                            "trace=rename,renameat,renameat2",
                            "-e", "inject=rename,renameat,renameat2:signal=SIGUSR1", kTool,
                            "build", "LIST.TXT", "LIB.DAT"},
                           "", dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err,
            "merv-catalogue: LIST.TXT: 1 record\n"
            "merv-catalogue: wrote 1 record to LIB.DAT (record length 34, key width 32)\n");
  EXPECT_EQ(dir.read("LIB.DAT"), kBuilt);
}

}  // namespace
}  // namespace merv
