// The same contract for the real files and for the fake in memory, then the faults that only
// the fake can put on demand and the real disk's own cases.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "platform/files/posix_file_system.h"
#include "failure/failure.h"
#include "failure/run_end.h"
#include "support/failure_of.h"

namespace merv {
namespace {

// The number of the failure that `action` raises, or 0 when it raises none.
int failureOf(const std::function<void()>& action) { return testing::failureOf(action).number(); }

// The buffer takes the length the file has at this moment. The count from `readAt` is not looked
// at: a short read leaves zero bytes at the end, which the caller's comparison then shows.
std::string readAll(InputFile& file) {
  std::string bytes(static_cast<std::size_t>(file.length()), '\0');
  file.readAt(0, bytes.data(), bytes.size());
  return bytes;
}

// A file system under test together with the means to set up and inspect its files directly.
class Harness {
 public:
  // The fixture deletes its harness through a pointer to this base, so the destructor must be
  // virtual for the temporary directory to be removed.
  virtual ~Harness() = default;
  virtual FileSystem& files() = 0;
  // Turns a plain base name into one that the file system under test can open. Contract tests pass
  // their names through it, since the real files live in a temporary directory and the fake's do
  // not.
  virtual std::string name(const std::string& base) const = 0;
  virtual void put(const std::string& name, const std::string& bytes) = 0;
  virtual void makeDirectory(const std::string& name) = 0;
  virtual void makeReadOnly(const std::string& name) = 0;
  // A hard link: both names then stand for one file, which the counts of other links depend on.
  virtual void link(const std::string& existing, const std::string& name) = 0;
  // A symbolic link of that name to the folder above it.
  virtual void symbolicLink(const std::string& name) = 0;
  // Gives no value when there is no such file, which the tests tell apart from "", a file that
  // exists and is empty.
  virtual std::optional<std::string> contents(const std::string& name) const = 0;
};

// Works in a new directory of its own under the system's temporary one. It sets up and inspects
// files with the standard library instead of `PosixFileSystem`, so a fault in the code under test
// cannot hide itself.
class PosixHarness final : public Harness {
 public:
  PosixHarness() {
    // `mkdtemp` writes the name it chose over the six X's, so it needs a string it may change, and
    // `pattern` afterwards holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "merv-files-XXXXXX").string();
    directory_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  // `remove_all` deletes a symbolic link itself and does not follow it, so the link to ".." cannot
  // lead it out of this directory.
  ~PosixHarness() override { std::filesystem::remove_all(directory_); }

  FileSystem& files() override { return files_; }
  std::string name(const std::string& base) const override { return directory_ + "/" + base; }
  void put(const std::string& name, const std::string& bytes) override {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the test goes on.
    std::ofstream(name, std::ios::binary) << bytes;
  }
  void makeDirectory(const std::string& name) override { std::filesystem::create_directory(name); }
  void makeReadOnly(const std::string& name) override {
    std::filesystem::permissions(name, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  }
  void link(const std::string& existing, const std::string& name) override {
    std::filesystem::create_hard_link(existing, name);
  }
  void symbolicLink(const std::string& name) override {
    // The system resolves ".." from the folder that holds the link: TOP/UP leads to the parent of
    // TOP, so a walk that followed it would come round to TOP again.
    std::filesystem::create_directory_symlink("..", name);
  }
  std::optional<std::string> contents(const std::string& name) const override {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  PosixFileSystem files_;
  std::string directory_;
};

// Hands each step to the fake's own set-up calls. Names stay as they are, because each harness has
// a file system to itself.
class MemoryHarness final : public Harness {
 public:
  FileSystem& files() override { return files_; }
  std::string name(const std::string& base) const override { return base; }
  void put(const std::string& name, const std::string& bytes) override {
    files_.setFile(name, bytes);
  }
  void makeDirectory(const std::string& name) override { files_.makeDirectory(name); }
  // Does nothing here, so with the fake the read-only test checks an ordinary record open.
  void makeReadOnly(const std::string&) override {}
  void link(const std::string& existing, const std::string& name) override {
    files_.linkFile(existing, name);
  }
  void symbolicLink(const std::string& name) override { files_.makeSymbolicLink(name); }
  std::optional<std::string> contents(const std::string& name) const override {
    return files_.contents(name);
  }

 private:
  MemoryFileSystem files_;
};

// One value of the test parameter: `make` builds a new harness for each test, and `name` becomes
// the last part of the test's name.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<Harness>()> make;
};

// Each test written with this fixture runs once for each `Kind`. It speaks to the `FileSystem`
// interface through `files()`, and uses `harness()` to arrange or inspect files behind that
// interface's back.
class FileSystemContract : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { harness_ = GetParam().make(); }

  FileSystem& files() { return harness_->files(); }
  std::string name(const std::string& base) const { return harness_->name(base); }
  Harness& harness() { return *harness_; }

 private:
  std::unique_ptr<Harness> harness_;
};

TEST_P(FileSystemContract, ReadAtGivesZeroBytesBeyondTheEndAndCountsWhatTheFileHeld) {
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::string bytes;
    std::size_t held;
  };
  // The file holds 6 bytes, so 4 bytes at offset 4 give E and F, a count of 2 and two zero bytes.
  // The offset near the top of the range catches a sum that wraps: 2^64 - 2 plus 4 is 2, which
  // would look like a place inside the file. The explicit length of 4 keeps the zero bytes that a
  // plain literal would lose.
  const std::vector<Case> cases = {
      {0, 4, "ABCD", 4},
      {4, 4, std::string("EF\0\0", 4), 2},
      {6, 3, std::string(3, '\0'), 0},
      {1000, 2, std::string(2, '\0'), 0},
      {~std::uint64_t{0} - 1, 4, std::string(4, '\0'), 0},
      {2, 0, "", 0},
  };
  harness().put(name("LIB.DAT"), "ABCDEF");
  // Both ways of opening have the same signature, so one loop over member pointers holds them to
  // the same reading rules.
  for (auto open : {&FileSystem::openForReading, &FileSystem::openRecordFile}) {
    std::unique_ptr<InputFile> file = (files().*open)(name("LIB.DAT"));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      // The buffer starts full of 'x', so the zero bytes expected after the end must have been
      // written by `readAt` itself.
      std::string buffer(c.size, 'x');
      EXPECT_EQ(file->readAt(c.offset, buffer.data(), c.size), c.held);
      EXPECT_EQ(buffer, c.bytes);
    }
  }
}

TEST_P(FileSystemContract, CreateReplacesAFileOfTheSameName) {
  harness().put(name("REP.TXT"), "an older and longer report");
  std::unique_ptr<OutputFile> file = files().createForWriting(name("REP.TXT"));
  // The old bytes go at the create, before anything is appended or closed.
  EXPECT_EQ(harness().contents(name("REP.TXT")), "");
  file->append("new");
  file->close();
  EXPECT_EQ(harness().contents(name("REP.TXT")), "new");
}

TEST_P(FileSystemContract, RecordOpenCreatesAMissingFileEmpty) {
  std::unique_ptr<InputFile> file = files().openRecordFile(name("NEW.DAT"));
  EXPECT_EQ(file->length(), 0u);
  // The file exists while the handle is still open and nothing has been written, so the open
  // itself made it.
  EXPECT_EQ(harness().contents(name("NEW.DAT")), "");
}

TEST_P(FileSystemContract, RecordOpenReadsAReadOnlyFile) {
  harness().put(name("LIB.DAT"), "RECORDS");
  // Without write permission the record open must still give a file that can be read. Root is not
  // bound by these permissions, so for root this is an ordinary open.
  harness().makeReadOnly(name("LIB.DAT"));
  std::unique_ptr<InputFile> file = files().openRecordFile(name("LIB.DAT"));
  EXPECT_EQ(readAll(*file), "RECORDS");
}

TEST_P(FileSystemContract, OpeningAMissingFileForReadingGivesFileNotFound) {
  harness().put(name("PLAIN.TXT"), "x");
  // Three ways for a name to lead nowhere: no such entry, no such folder, and a plain file used as
  // a folder. The system reports the last one with a different error, yet all three must give the
  // same number.
  for (const char* base : {"NONE.LST", "NODIR/NONE.LST", "PLAIN.TXT/NONE.LST"}) {
    SCOPED_TRACE(base);
    EXPECT_EQ(failureOf([&] { files().openForReading(name(base)); }), kFileNotFound);
  }
}

TEST_P(FileSystemContract, ADirectoryIsRefusedWhereAFileIsExpected) {
  harness().makeDirectory(name("SUB"));
  const std::string dir = name("SUB");
  EXPECT_EQ(failureOf([&] { files().openForReading(dir); }), kFileNotFound);
  // The two opens that may create a file give a different number for a directory than the open
  // that only reads.
  EXPECT_EQ(failureOf([&] { files().openRecordFile(dir); }), kTooManyFiles);
  EXPECT_EQ(failureOf([&] { files().createForWriting(dir); }), kTooManyFiles);
}

// A folder's entries with their kind and size, "." and ".." left out; a link is listed as a
// link and never opened as the folder it names.
TEST_P(FileSystemContract, AFolderListsItsEntriesWithoutFollowingLinks) {
  harness().makeDirectory(name("TOP"));
  harness().makeDirectory(name("TOP/SUB"));
  harness().put(name("TOP/A.TXT"), "abc");
  harness().put(name("TOP/SUB/B.TXT"), "b");
  harness().symbolicLink(name("TOP/UP"));
  std::unique_ptr<FolderListing> top = files().listFolder(name("TOP"));
  // A folder's entries come in no promised order, so they are gathered in a map before they are
  // compared.
  std::map<std::string, std::pair<FolderEntry::Kind, std::uint64_t>> entries;
  while (std::optional<FolderEntry> entry = top->next()) {
    // Sizes are compared for files only. What a real disk reports for a folder or a link depends
    // on the disk, so 0 stands in for it.
    entries[entry->name] = {entry->kind, entry->kind == FolderEntry::Kind::File ? entry->size : 0};
  }
  using Kind = FolderEntry::Kind;
  EXPECT_EQ(entries, (std::map<std::string, std::pair<Kind, std::uint64_t>>{
                         {"A.TXT", {Kind::File, 3}}, {"SUB", {Kind::Folder, 0}},
                         {"UP", {Kind::Link, 0}}}));
  // The subfolder is opened by its bare name through the listing of its parent, not by a full
  // path.
  std::unique_ptr<FolderListing> sub = top->listFolder("SUB");
  std::optional<FolderEntry> inside = sub->next();
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->name, "B.TXT");
  EXPECT_FALSE(sub->next());
  EXPECT_NE(sub->identity(), top->identity());
  // UP does lead to a folder, but listing it would mean following the link, so it is refused with
  // the same number as a plain file.
  EXPECT_EQ(failureOf([&] { top->listFolder("UP"); }), kFileNotFound);
  EXPECT_EQ(failureOf([&] { top->listFolder("A.TXT"); }), kFileNotFound);
  EXPECT_EQ(failureOf([&] { files().listFolder(name("NONE")); }), kFileNotFound);
}

TEST_P(FileSystemContract, SameFileHasOneIdentityAndDifferentFilesDiffer) {
  harness().put(name("A.DAT"), "a");
  harness().put(name("B.DAT"), "b");
  FileIdentity a = files().openForReading(name("A.DAT"))->identity();
  EXPECT_EQ(files().openRecordFile(name("A.DAT"))->identity(), a);
  EXPECT_EQ(files().identify(name("A.DAT")), a);
  // Creating over an existing file empties it in place, so the identity stays. `replaceFile` is
  // the opposite case: it puts a new file under the name. The handles here are temporaries, each
  // gone at the end of its statement.
  EXPECT_EQ(files().createForWriting(name("A.DAT"))->identity(), a);
  EXPECT_NE(files().openForReading(name("B.DAT"))->identity(), a);
  EXPECT_EQ(files().identify(name("NONE.DAT")), std::nullopt);
}

TEST_P(FileSystemContract, AppendsAtTheEndAndAReaderSeesTheFileAsItIsNow) {
  std::unique_ptr<OutputFile> writer = files().createForWriting(name("REP.TXT"));
  // The reader is opened while the file is still empty, so a length remembered from the open would
  // be 0 instead of the 7 and 5 expected below.
  std::unique_ptr<InputFile> reader = files().openForReading(name("REP.TXT"));
  EXPECT_EQ(writer->append("abc").written, 3u);
  WriteResult second = writer->append("defg");
  EXPECT_EQ(second.written, 4u);
  EXPECT_EQ(second.failure, 0);
  EXPECT_EQ(reader->length(), 7u);
  EXPECT_EQ(readAll(*reader), "abcdefg");
  writer->truncate(5);
  EXPECT_EQ(reader->length(), 5u);
  // The append must go to the new end, offset 5, and give "abcdeX". A writer that kept its old
  // position of 7 would leave a gap of two bytes before the X.
  writer->append("X");
  writer->close();
  EXPECT_EQ(harness().contents(name("REP.TXT")), "abcdeX");
}

TEST_P(FileSystemContract, CreatingInAMissingDirectoryGivesTooManyFiles) {
  // Only the last part of a name can be created; a missing folder on the way is not made.
  EXPECT_EQ(failureOf([&] { files().createForWriting(name("NODIR/REP.TXT")); }), kTooManyFiles);
  EXPECT_EQ(failureOf([&] { files().openRecordFile(name("NODIR/LIB.DAT")); }), kTooManyFiles);
}

// The failure carries the operating system's cause, naming the file as it was given.
TEST_P(FileSystemContract, AFailedOpenCarriesItsCauseNamingTheFile) {
  const std::string missing = name("NODIR/REP.TXT");
  Failure failure = testing::failureOf([&] { files().createForWriting(missing); });
  ASSERT_NE(failure.cause(), nullptr);
  EXPECT_EQ(failure.cause()->subject, missing);
  EXPECT_EQ(failure.cause()->action, "cannot create");
  // This is the system's own text for a missing file or folder, and the fake has to give the same
  // words.
  EXPECT_EQ(failure.cause()->reason, "No such file or directory");
}

TEST_P(FileSystemContract, ReadToEndGivesTheFileFromItsStartUpToTheMostAsked) {
  harness().put(name("LIST.TXT"), "ABCDEF");
  EXPECT_EQ(files().readToEnd(name("LIST.TXT"), 100), "ABCDEF");
  // The limit cuts the result short without a failure: 4 of the 6 bytes come back.
  EXPECT_EQ(files().readToEnd(name("LIST.TXT"), 4), "ABCD");
  harness().put(name("EMPTY.TXT"), "");
  EXPECT_EQ(files().readToEnd(name("EMPTY.TXT"), 100), "");
  harness().makeDirectory(name("SUB"));
  for (const char* base : {"NONE.TXT", "SUB", "NODIR/LIST.TXT"}) {
    SCOPED_TRACE(base);
    EXPECT_EQ(failureOf([&] { files().readToEnd(name(base), 100); }), kFileNotFound);
  }
}

// The new file takes the name at once: a reader of the old one still reads the old bytes.
TEST_P(FileSystemContract, ReplaceFileMakesOrReplacesTheFileInOneStep) {
  files().replaceFile(name("LIB.DAT"), "first");
  EXPECT_EQ(harness().contents(name("LIB.DAT")), "first");
  // This reader stays open across the replacement. It holds the old file itself, not its name, so
  // it goes on giving "first" and its identity differs from that of the file now under the name.
  std::unique_ptr<InputFile> reader = files().openForReading(name("LIB.DAT"));
  files().replaceFile(name("LIB.DAT"), "second, longer");
  EXPECT_EQ(harness().contents(name("LIB.DAT")), "second, longer");
  EXPECT_EQ(readAll(*reader), "first");
  EXPECT_NE(files().identify(name("LIB.DAT")), reader->identity());
  // Replacing with no bytes leaves an empty file under the name; it does not remove the file.
  files().replaceFile(name("LIB.DAT"), "");
  EXPECT_EQ(harness().contents(name("LIB.DAT")), "");
}

// Other names of the old file go on naming it, and the replacement counts them.
TEST_P(FileSystemContract, ReplaceFileCountsTheOtherLinksThatKeepTheOldFile) {
  // With no old file there is nothing to count. The next replacement finds an old file whose only
  // name is the one being taken over, so it gives 0 as well.
  EXPECT_EQ(files().replaceFile(name("LIB.DAT"), "old").otherLinks, 0u);
  EXPECT_EQ(files().replaceFile(name("LIB.DAT"), "older").otherLinks, 0u);
  harness().link(name("LIB.DAT"), name("COPY.DAT"));
  harness().link(name("LIB.DAT"), name("SAVED.DAT"));
  // The old file has three names by now; LIB.DAT moves to the new file, and COPY.DAT and SAVED.DAT
  // are the 2 that remain.
  EXPECT_EQ(files().replaceFile(name("LIB.DAT"), "new").otherLinks, 2u);
  EXPECT_EQ(harness().contents(name("COPY.DAT")), "older");
  EXPECT_EQ(harness().contents(name("LIB.DAT")), "new");
  // COPY.DAT still shared the old file with SAVED.DAT, so one other name is left. LIB.DAT no
  // longer counts, having had a file of its own since the last replacement.
  EXPECT_EQ(files().replaceFile(name("COPY.DAT"), "copy").otherLinks, 1u);
}

TEST_P(FileSystemContract, ReplaceFileRefusesADirectoryAndAMissingFolderAndMakesNothing) {
  harness().makeDirectory(name("SUB"));
  for (const char* base : {"SUB", "NODIR/LIB.DAT"}) {
    SCOPED_TRACE(base);
    Failure failure = testing::failureOf([&] { files().replaceFile(name(base), "x"); });
    EXPECT_EQ(failure.number(), kTooManyFiles);
    ASSERT_NE(failure.cause(), nullptr);
    // The cause must carry the name the caller gave, not that of a file used on the way to the
    // replacement.
    EXPECT_EQ(failure.cause()->subject, name(base));
  }
  EXPECT_FALSE(harness().contents(name("NODIR/LIB.DAT")).has_value());
}

// Runs the whole contract twice, and the last argument ends the test names in Posix or Memory
// instead of a number. The lambdas name `Harness` in their result because `make` hands out the
// base type.
INSTANTIATE_TEST_SUITE_P(
    BothFileSystems, FileSystemContract,
    ::testing::Values(Kind{"Posix", [] { return std::unique_ptr<Harness>(new PosixHarness); }},
                      Kind{"Memory", [] { return std::unique_ptr<Harness>(new MemoryHarness); }}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

TEST(PosixFileSystem, AppendToAFullDiskStopsWithDiskFull) {
  PosixFileSystem files;
  // On Linux, each write to /dev/full fails as if the disk had no room left, which gives a real
  // full-disk error without filling a disk.
  std::unique_ptr<OutputFile> file = files.createForWriting("/dev/full");
  WriteResult result = file->append("block");
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.failure, kDiskFull);
  ASSERT_NE(result.cause, nullptr);
  EXPECT_EQ(result.cause->subject, "/dev/full");
  EXPECT_EQ(result.cause->reason, "No space left on device");
}

TEST(PosixFileSystem, ACodePage437NameBecomesItsUtf8Path) {
  PosixHarness harness;
  PosixFileSystem files;
  // In code page 437 the byte 0x90 is É and 0x81 is ü. The harness looks the file up by its UTF-8
  // name without any conversion, so the check sees the name that is really on the disk.
  files.createForWriting(harness.name("CAF\x90.\x81"))->close();
  EXPECT_TRUE(harness.contents(harness.name("CAFÉ.ü")).has_value());
  // Bytes below 128 are the bytes typed, not the glyphs of control codes.
  files.createForWriting(harness.name("A\tB"))->close();
  EXPECT_TRUE(harness.contents(harness.name("A\tB")).has_value());
}

// The names in a folder, to see that a replacement leaves no file of its own behind.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator promises no order, so the names are sorted to compare with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::perms permissionsOf(const std::string& path) {
  return std::filesystem::status(path).permissions();
}

// For replacement rules that need a real disk: permissions, symbolic links, FIFOs and leftover
// files. The harness arranges the directory, while `files` is a separate `PosixFileSystem` on
// which the replacements are made.
class PosixReplace : public ::testing::Test {
 protected:
  std::string folder() const { return harness.name(""); }

  PosixHarness harness;
  PosixFileSystem files;
};

TEST_F(PosixReplace, LeavesNoOtherFileInTheFolderWhetherItSucceedsOrFails) {
  harness.put(harness.name("LIB.DAT"), "old");
  files.replaceFile(harness.name("LIB.DAT"), "new");
  EXPECT_EQ(namesIn(folder()), (std::vector<std::string>{"LIB.DAT"}));
  harness.makeDirectory(harness.name("SUB"));
  // The failing case matters as much as the good one: a new file written before the refusal would
  // show up in the list below.
  EXPECT_NE(failureOf([&] { files.replaceFile(harness.name("SUB"), "x"); }), 0);
  EXPECT_EQ(namesIn(folder()), (std::vector<std::string>{"LIB.DAT", "SUB"}));
}

// The old file's permissions stay, so that a rebuilt catalogue is shared as the old one was;
// a new file gets those of any new file, 0666 less the umask.
TEST_F(PosixReplace, KeepsThePermissionsOfTheOldFileAndGivesANewOneThoseOfANewFile) {
  using std::filesystem::perms;
  const std::string old = harness.name("OLD.DAT");
  harness.put(old, "old");
  // These permissions are 0640, which a new file would not get under the common umask of 022 (that
  // gives 0644), so a replacement that forgot to copy them would show there.
  std::filesystem::permissions(old, perms::owner_read | perms::owner_write | perms::group_read);
  files.replaceFile(old, "new");
  EXPECT_EQ(permissionsOf(old), perms::owner_read | perms::owner_write | perms::group_read);

  // 0666 less 027 is 0640, the permissions expected below. The umask belongs to the whole process,
  // so it is put back right after the call, before any check.
  mode_t previous = umask(027);
  files.replaceFile(harness.name("NEW.DAT"), "new");
  umask(previous);
  EXPECT_EQ(permissionsOf(harness.name("NEW.DAT")),
            perms::owner_read | perms::owner_write | perms::group_read);
}

TEST_F(PosixReplace, FollowsALinkToTheFileItNames) {
  harness.makeDirectory(harness.name("SHARED"));
  harness.put(harness.name("SHARED/LIB.DAT"), "old");
  // The relative target is resolved from the folder that holds the link, not from the current
  // directory of the process.
  std::filesystem::create_symlink("SHARED/LIB.DAT", harness.name("LIB.DAT"));
  files.replaceFile(harness.name("LIB.DAT"), "new");
  // The link must still be a link: renaming the new file over it would leave SHARED/LIB.DAT old
  // and cut the two names apart.
  EXPECT_TRUE(std::filesystem::is_symlink(harness.name("LIB.DAT")));
  EXPECT_EQ(harness.contents(harness.name("SHARED/LIB.DAT")), "new");
  EXPECT_EQ(namesIn(harness.name("SHARED")), (std::vector<std::string>{"LIB.DAT"}));

  // A link to nothing is refused: where it points is no file that was checked.
  std::filesystem::create_symlink("SHARED/NEW.DAT", harness.name("NEW.DAT"));
  EXPECT_EQ(failureOf([&] { files.replaceFile(harness.name("NEW.DAT"), "made"); }), kFileNotFound);
  EXPECT_EQ(namesIn(harness.name("SHARED")), (std::vector<std::string>{"LIB.DAT"}));
}

// The file is held from the look at its name on: one put in its place meanwhile, or a name
// that is taken meanwhile, is not replaced.
TEST_F(PosixReplace, ReplacesOnlyTheFileHeldWhileItsNameStillNamesIt) {
  harness.put(harness.name("LIB.DAT"), "old");
  harness.put(harness.name("LIST.TXT"), "a list");
  // The hold takes note of the file found under the name. The steps after it then play another
  // program, which removes that file and puts a link to LIST.TXT in its place; `replace` must
  // notice this and leave the list alone.
  auto held = files.holdForReplacement(harness.name("LIB.DAT"));
  ASSERT_NE(held->existing(), nullptr);
  std::filesystem::remove(harness.name("LIB.DAT"));
  std::filesystem::create_symlink("LIST.TXT", harness.name("LIB.DAT"));
  EXPECT_THROW(held->replace("new"), CheckedFileChanged);
  EXPECT_EQ(harness.contents(harness.name("LIST.TXT")), "a list");

  auto fresh = files.holdForReplacement(harness.name("NEW.DAT"));
  // A null `existing()` means that the name was free at the time of the hold. A file that appears
  // there afterwards was never looked at, so it must not be overwritten.
  EXPECT_EQ(fresh->existing(), nullptr);
  harness.put(harness.name("NEW.DAT"), "made meanwhile");
  EXPECT_THROW(fresh->replace("new"), CheckedFileChanged);
  EXPECT_EQ(harness.contents(harness.name("NEW.DAT")), "made meanwhile");
}

// A FIFO or a device cannot be replaced in one step; a file that cannot be written in place
// is not replaced either (root may write any file).
TEST_F(PosixReplace, RefusesWhatIsNoRegularFileOrCannotBeWritten) {
  const std::string fifo = harness.name("FIFO");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A plain open of a FIFO waits until another process opens the other end, and none does here.
  // The refusal must come without such a wait, or the test would hang.
  Failure failure = testing::failureOf([&] { files.replaceFile(fifo, "x"); });
  EXPECT_EQ(failure.number(), kTooManyFiles);
  ASSERT_NE(failure.cause(), nullptr);
  EXPECT_EQ(failure.cause()->reason, "not a regular file");
  EXPECT_NE(failureOf([&] { files.replaceFile("/dev/null", "x"); }), 0);
  // Root could rename a file over the device, so the test makes sure that it is still a character
  // device.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  const std::string readOnly = harness.name("RO.DAT");
  harness.put(readOnly, "old");
  harness.makeReadOnly(readOnly);
  // Asks the system whether this user may write the file, since root may in spite of the
  // permissions. The expected results below follow the answer, so the test holds for both.
  bool writable = access(readOnly.c_str(), W_OK) == 0;
  EXPECT_EQ(failureOf([&] { files.replaceFile(readOnly, "new"); }), writable ? 0 : kTooManyFiles);
  EXPECT_EQ(harness.contents(readOnly), writable ? "new" : "old");
}

TEST(PosixFileSystem, ReadToEndReadsAPipeUntilItsWriterClosesIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "A.BAS x\n", 8), 8);
  // The writing end must be closed before the read, because a pipe reaches its end only when no
  // writer is left. The 8 bytes wait in the pipe meanwhile.
  close(ends[1]);
  PosixFileSystem files;
  // The path /dev/fd/N names the open reading end. A pipe has no length to ask for, so the bytes
  // must be read until the end shows itself.
  EXPECT_EQ(files.readToEnd("/dev/fd/" + std::to_string(ends[0]), 100), "A.BAS x\n");
  close(ends[0]);
}

// Covers the faults that the fake raises on request. Each test has a new `MemoryFileSystem`, so
// limits and failures set in one do not reach the next.
class MemoryFaults : public ::testing::Test {
 protected:
  // Appends each piece in turn and gives what each append reported.
  std::vector<WriteResult> appendAll(const std::string& name,
                                     const std::vector<std::string>& pieces) {
    std::unique_ptr<OutputFile> file = files.createForWriting(name);
    std::vector<WriteResult> results;
    // Goes on after a failed append, so a test can also see what later appends report.
    for (const std::string& piece : pieces) results.push_back(file->append(piece));
    return results;
  }

  MemoryFileSystem files;
};

TEST_F(MemoryFaults, AFullDiskTakesWhatFitsAndReportsDiskFull) {
  files.setFile("OTHER.DAT", "1234");
  // The capacity is for all files together: OTHER.DAT takes 4 of the 10 bytes, which leaves 6.
  // "abc" fits, "defg" gets 3 of its 4 bytes in, and "h" finds no room.
  files.setCapacity(10);
  std::vector<WriteResult> results = appendAll("REP.TXT", {"abc", "defg", "h"});
  EXPECT_EQ(results[0].failure, 0);
  EXPECT_EQ(results[1].written, 3u);
  EXPECT_EQ(results[1].failure, kDiskFull);
  EXPECT_EQ(results[2].written, 0u);
  EXPECT_EQ(results[2].failure, kDiskFull);
  EXPECT_EQ(files.contents("REP.TXT"), "abcdef");
}

TEST_F(MemoryFaults, WritesFailWithTheFailureGivenOnceTheTotalPassesTheLimit) {
  for (int failure : {kDiskWriteProtect, kDiskMediaError, kDiskNotReady}) {
    SCOPED_TRACE(failure);
    MemoryFileSystem fresh;
    // The limit of 5 counts bytes over all files: "abc" in ONE.TXT uses 3, so TWO.TXT takes "de"
    // and stops. From then on the first file fails too, although its own total is only 3.
    fresh.failWrites(failure, 5);
    std::unique_ptr<OutputFile> first = fresh.createForWriting("ONE.TXT");
    std::unique_ptr<OutputFile> second = fresh.createForWriting("TWO.TXT");
    EXPECT_EQ(first->append("abc").failure, 0);
    WriteResult stopped = second->append("defg");
    EXPECT_EQ(stopped.written, 2u);
    EXPECT_EQ(stopped.failure, failure);
    EXPECT_EQ(first->append("x").failure, failure);
    EXPECT_EQ(fresh.contents("TWO.TXT"), "de");
  }
}

TEST_F(MemoryFaults, ReadsThatTouchTheFailingBytesRaiseAndAreCounted) {
  files.setFile("LIB.DAT", std::string(40, 'K'));
  // Bytes from offset 10 on cannot be read. Eight bytes from offset 2 end at byte 9 and pass; from
  // offset 3 they reach byte 10 and fail.
  files.failReads("LIB.DAT", kDiskMediaError, 10);
  std::unique_ptr<InputFile> file = files.openRecordFile("LIB.DAT");
  char buffer[8];
  EXPECT_EQ(failureOf([&] { file->readAt(0, buffer, 8); }), 0);
  EXPECT_EQ(failureOf([&] { file->readAt(2, buffer, 8); }), 0);
  EXPECT_EQ(failureOf([&] { file->readAt(3, buffer, 8); }), kDiskMediaError);
  EXPECT_EQ(failureOf([&] { file->readAt(30, buffer, 8); }), kDiskMediaError);
  // The two reads that failed are counted along with the two that passed.
  EXPECT_EQ(files.readCalls("LIB.DAT"), 4u);
  EXPECT_EQ(files.readCalls("OTHER.DAT"), 0u);
}

TEST_F(MemoryFaults, AFailingOpenFailsEveryWayOfOpening) {
  files.setFile("LIB.DAT", "x");
  files.failOpen("LIB.DAT", kDiskNotReady);
  EXPECT_EQ(failureOf([&] { files.openForReading("LIB.DAT"); }), kDiskNotReady);
  EXPECT_EQ(failureOf([&] { files.openRecordFile("LIB.DAT"); }), kDiskNotReady);
  EXPECT_EQ(failureOf([&] { files.createForWriting("LIB.DAT"); }), kDiskNotReady);
  // A create normally empties the file, so the failure has to come before that for the old byte to
  // survive.
  EXPECT_EQ(files.contents("LIB.DAT"), "x");
}

TEST_F(MemoryFaults, AFailingCloseRaisesAndKeepsWhatWasWritten) {
  files.failClose(kDiskMediaError);
  std::unique_ptr<OutputFile> file = files.createForWriting("REP.TXT");
  file->append("kept");
  EXPECT_EQ(failureOf([&] { file->close(); }), kDiskMediaError);
  EXPECT_EQ(files.contents("REP.TXT"), "kept");
  // After a failed close the handle still counts as closed, and a late append reports a failure in
  // its result.
  EXPECT_NE(file->append("late").failure, 0);
}

TEST_F(MemoryFaults, AnOpenFileOutlivesItsNameAndItsFileSystem) {
  files.setFile("LIB.DAT", "old");
  std::unique_ptr<InputFile> file = files.openForReading("LIB.DAT");
  files.removeFile("LIB.DAT");
  EXPECT_FALSE(files.exists("LIB.DAT"));
  files.setFile("LIB.DAT", "another");
  EXPECT_EQ(readAll(*file), "old");
  // Reusing a name does not reuse the identity: the file set under LIB.DAT now is a different one
  // from the file still open.
  EXPECT_NE(files.identify("LIB.DAT"), file->identity());

  std::unique_ptr<OutputFile> orphan;
  {
    // The file system ends with this block while the handle lives on, so the handle must keep the
    // file's data alive by itself.
    MemoryFileSystem gone;
    orphan = gone.createForWriting("REP.TXT");
  }
  EXPECT_EQ(orphan->append("still").written, 5u);
}

TEST_F(MemoryFaults, ANameInADirectoryNeedsTheDirectory) {
  files.makeDirectory("SUB");
  // The writer is a temporary that is dropped without a close, and the bytes it appended stay in
  // the file.
  files.createForWriting("SUB/REP.TXT")->append("in sub");
  EXPECT_EQ(files.contents("SUB/REP.TXT"), "in sub");
  EXPECT_EQ(files.contents("SUB"), std::nullopt);
}

// The new file needs room beside the old one; until it is whole and renamed, the old one
// stays, whatever fails.
TEST_F(MemoryFaults, AReplacementThatFailsLeavesTheOldFile) {
  files.setFile("LIB.DAT", "old catalogue");
  // The old file has 13 bytes and the new one 17. The new one alone would fit in 20, but both
  // together need 30, so the replacement runs out of room while the old file is still there.
  files.setCapacity(20);
  EXPECT_EQ(failureOf([&] { files.replaceFile("LIB.DAT", "the new catalogue"); }), kDiskFull);
  EXPECT_EQ(files.contents("LIB.DAT"), "old catalogue");
  // With room for both files the writing succeeds, and the failure is left to the rename, the last
  // step.
  files.setCapacity(100);
  files.failRename(kDiskWriteProtect);
  EXPECT_EQ(failureOf([&] { files.replaceFile("LIB.DAT", "the new catalogue"); }),
            kDiskWriteProtect);
  EXPECT_EQ(failureOf([&] { files.replaceFile("NEW.DAT", "x"); }), kDiskWriteProtect);
  EXPECT_EQ(files.contents("LIB.DAT"), "old catalogue");
  EXPECT_FALSE(files.exists("NEW.DAT"));
  // The rename is still set to fail, yet the number reported is that of the open, which shows that
  // the old file is opened first.
  files.failOpen("LIB.DAT", kDiskNotReady);
  EXPECT_EQ(failureOf([&] { files.replaceFile("LIB.DAT", "x"); }), kDiskNotReady);
}

}  // namespace
}  // namespace merv
