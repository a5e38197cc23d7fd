// merv-catalogue's commands in-process, on files in memory: what they write, report and give
// as exit status.

#include "tools/catalogue_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "failure/failure.h"

namespace merv {
namespace {

constexpr char kList[] = "LIST.TXT";
constexpr char kCatalogue[] = "LIB.DAT";

class CatalogueToolTest : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& arguments) {
    out.str("");
    err.str("");
    return runCatalogueTool(arguments, files, out, err);
  }
  std::size_t errLines() const {
    std::string text = err.str();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  MemoryFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(CatalogueToolTest, BuildWritesTheSortedCatalogueAndReportsSkippedLines) {
  files.setFile(kList, "# tools\nzip.exe  packer\nTOOLONGNAME.EXE x\nARC.EXE  archiver\n");
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitSuccess);
  std::string arc = "ARC      EXE archiver";
  std::string zip = "ZIP      EXE packer";
  EXPECT_EQ(files.contents(kCatalogue), arc + std::string(32 - arc.size(), ' ') + "\r\n" + zip +
                                            std::string(32 - zip.size(), ' ') + "\r\n");
  EXPECT_NE(err.str().find("LIST.TXT, line 3: skipped, more than 8 characters before the "
                           "point: TOOLONGNAME.EXE x\n"),
            std::string::npos);
  EXPECT_NE(err.str().find("wrote 2 records to LIB.DAT (record length 34, key width 32), "
                           "skipped 1 line\n"),
            std::string::npos);
  EXPECT_EQ(out.str(), "");
}

TEST_F(CatalogueToolTest, RecordLengthAndKeyWidthComeFromMervParUnlessAnOptionGivesThem) {
  files.setFile("merv.par", "20,14,80\r\nLIB.DAT\r\n");
  files.setFile(kList, "A.BAS alpha\n");
  struct Case {
    std::vector<std::string> options;
    std::string record;
  };
  const std::vector<Case> cases = {
      {{}, "A        BAS a\r\n    "},
      {{"--key-width", "16"}, "A        BAS alp\r\n  "},
      {{"--record-length=14"}, "A        BAS a"},
      {{"--record-length", "16", "--key-width=12"}, "A        BAS\r\n  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    std::vector<std::string> arguments = {"build"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {kList, kCatalogue});
    EXPECT_EQ(run(arguments), kExitSuccess);
    EXPECT_EQ(files.contents(kCatalogue), c.record);
  }
}

TEST_F(CatalogueToolTest, UnreadableMervParLeavesWhatMervWouldUseWithAWarning) {
  files.setFile("merv.par", "20\r\n");  // item 2 missing: merv keeps 34 and 32
  files.setFile(kList, "A.BAS\n");
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue)->size(), 34u);
  EXPECT_NE(err.str().find("merv.par: Input past end"), std::string::npos);
}

TEST_F(CatalogueToolTest, LayoutThatMervCannotUseIsRefused) {
  files.setFile(kList, "A.BAS\n");
  EXPECT_EQ(run({"build", "--key-width", "35", kList, kCatalogue}), kExitUsage);
  EXPECT_EQ(errLines(), 1u);
  files.setFile("merv.par", "34,40,80\r\n");
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitFailure);
  EXPECT_NE(err.str().find("key width 40 is outside 0 to the record length 34"), std::string::npos);
  EXPECT_FALSE(files.exists(kCatalogue));
}

TEST_F(CatalogueToolTest, BuildRefusesToOverwriteItsOwnList) {
  files.setFile(kList, "A.BAS\n");
  EXPECT_EQ(run({"build", kList, kList}), kExitFailure);
  EXPECT_EQ(files.contents(kList), "A.BAS\n");
  EXPECT_NE(err.str().find("is the list itself"), std::string::npos);
}

TEST_F(CatalogueToolTest, BuildFailuresOfTheFilesAreReportedWithTheirName) {
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: LIST.TXT: cannot open: No such file or directory\n");
  EXPECT_FALSE(files.exists(kCatalogue));

  files.setFile(kList, "A.BAS\nB.BAS\n");
  files.failWrites(kDiskFull, 40);
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: LIB.DAT: Disk full\n");
  EXPECT_FALSE(files.exists(kCatalogue));
}

// A new catalogue that cannot be made whole, or cannot take the old one's place, leaves the
// old one as it was: a full disk (the new file needs room beside the old one), a failing
// sync, a failing rename.
TEST_F(CatalogueToolTest, AFailedBuildLeavesTheOldCatalogueAsItWas) {
  const std::string old = "OLD      DAT the good catalogue \r\n";
  struct Case {
    const char* name;
    std::function<void(MemoryFileSystem&)> fault;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"disk full", [](MemoryFileSystem& f) { f.setCapacity(100); }, "LIB.DAT: Disk full"},
      {"sync fails", [](MemoryFileSystem& f) { f.failClose(kDiskMediaError); },
       "LIB.DAT: Disk Media Error"},
      {"rename fails", [](MemoryFileSystem& f) { f.failRename(kDiskWriteProtect); },
       "LIB.DAT: Disk Write Protect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh;
    fresh.setFile(kList, "A.BAS\nB.BAS\n");
    fresh.setFile(kCatalogue, old);
    c.fault(fresh);
    std::ostringstream output, errors;
    EXPECT_EQ(runCatalogueTool({"build", kList, kCatalogue}, fresh, output, errors), kExitFailure);
    EXPECT_EQ(fresh.contents(kCatalogue), old);
    EXPECT_EQ(errors.str(), "merv-catalogue: " + c.message + "\n");
  }
}

TEST_F(CatalogueToolTest, BuildWarnsOfEachLineThatLostCharactersToCodePage437) {
  files.setFile(kList, "A.TXT caf\xC3\xA9\nB.TXT \xE2\x9C\x93 done \xE2\x9C\x93\n");
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitSuccess);
  EXPECT_EQ(files.contents(kCatalogue), "A        TXT caf\x82               \r\n"
                                        "B        TXT ? done ?           \r\n");
  EXPECT_EQ(err.str(),
            "merv-catalogue: LIST.TXT, line 2: characters without a code-page-437 form written "
            "as \"?\": B.TXT ? done ?\n"
            "merv-catalogue: wrote 2 records to LIB.DAT (record length 34, key width 32), "
            "skipped 0 lines\n");
}

TEST_F(CatalogueToolTest, BuildRefusesMoreRecordsThanMervReachesAndWritesNothing) {
  std::string list;
  for (int i = 0; i < 32768; ++i) list += "F" + std::to_string(i) + ".DAT\n";
  files.setFile(kList, list);
  EXPECT_EQ(run({"build", kList, kCatalogue}), kExitFailure);
  EXPECT_FALSE(files.exists(kCatalogue));
  EXPECT_NE(err.str().find("32768 records"), std::string::npos);
}

TEST_F(CatalogueToolTest, CheckPassesABuiltCatalogueAndFindsASwappedPair) {
  files.setFile(kList, "A.BAS\nB.BAS\nC.BAS\n");
  ASSERT_EQ(run({"build", kList, kCatalogue}), kExitSuccess);
  EXPECT_EQ(run({"check", kCatalogue}), kExitSuccess);
  EXPECT_EQ(out.str(), "LIB.DAT: 3 records of 34 bytes, key width 32: a good catalogue\n");

  std::string bytes = *files.contents(kCatalogue);
  files.setFile(kCatalogue, bytes.substr(0, 34) + bytes.substr(68, 34) + bytes.substr(34, 34));
  EXPECT_EQ(run({"check", kCatalogue}), kExitFailure);
  EXPECT_NE(out.str().find("record 3 is out of order: \"B        BAS"), std::string::npos);
  EXPECT_NE(out.str().find("of record 2\n"), std::string::npos);
  EXPECT_NE(out.str().find("not a good catalogue\n"), std::string::npos);
}

TEST_F(CatalogueToolTest, CheckRefusesAPartRecordAndAMissingFile) {
  files.setFile(kCatalogue, std::string(40, 'A'));
  EXPECT_EQ(run({"check", kCatalogue}), kExitFailure);
  EXPECT_NE(out.str().find("6 bytes that are no whole record of 34 bytes"), std::string::npos);
  EXPECT_EQ(run({"check", "NONE.DAT"}), kExitFailure);
  EXPECT_EQ(err.str(), "merv-catalogue: NONE.DAT: cannot open: No such file or directory\n");
  EXPECT_FALSE(files.exists("NONE.DAT"));
}

TEST_F(CatalogueToolTest, HelpAndVersionGoToStandardOutputWhereverTheyStand) {
  const std::vector<std::vector<std::string>> help = {
      {"--help"}, {"-h"}, {"build", kList, "--help"}, {"--help", "--bogus"}, {"--he"}};
  for (const auto& arguments : help) {
    SCOPED_TRACE(arguments.back());
    EXPECT_EQ(run(arguments), kExitSuccess);
    EXPECT_EQ(out.str().rfind("Usage: merv-catalogue build", 0), 0u);
    EXPECT_EQ(err.str(), "");
  }
  EXPECT_EQ(run({"check", "--version", "--help"}), kExitSuccess);
  EXPECT_EQ(out.str().rfind("merv-catalogue ", 0), 0u);
  EXPECT_EQ(out.str().find('\n'), out.str().size() - 1);
  EXPECT_EQ(err.str(), "");
}

TEST_F(CatalogueToolTest, BadArgumentsGiveOneLineOnStandardErrorAndOpenNothing) {
  files.setFile(kList, "A.BAS\n");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"make"},
      {"--bogus", "--help"},
      {"build", kList, kCatalogue, "--record-length"},
      {"build", "-x", kList, kCatalogue},
      {"build", kList},
      {"build", kList, kCatalogue, "extra"},
      {"check"},
      {"build", "--width", "3", kList, kCatalogue},
      {"build", "--record-length", kList, kCatalogue},
      {"build", "--record-length", "0x22", kList, kCatalogue},
      {"build", "--record-length=", kList, kCatalogue},
      {"build", "--key-width", "-1", kList, kCatalogue},
      {"check", "--record-length", "40000", kCatalogue},
      {"check", "--record-length", "0", kCatalogue},
      {"build", kList, "BAD\xff"},
      {"build", kList, ""},
      {"check", ""},
  };
  for (const auto& arguments : cases) {
    std::string joined;
    for (const std::string& a : arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    EXPECT_EQ(run(arguments), kExitUsage);
    EXPECT_EQ(errLines(), 1u);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(files.exists(kCatalogue));
  }
}

// Options anywhere, in either form, a unique abbreviation, and "--" before operands that
// begin with "-".
TEST_F(CatalogueToolTest, OptionsFollowTheUsualRules) {
  files.setFile(kList, "A.BAS alpha\n");
  files.setFile("-LIST", "B.BAS beta\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string catalogue;
  };
  const std::vector<Case> cases = {
      {{"build", "--record-length=16", "--key-width=15", kList, kCatalogue}, "A        BAS al "},
      {{"--record-length", "16", "--key-width", "16", "build", kList, kCatalogue},
       "A        BAS alp"},
      {{"build", kList, kCatalogue, "--key-width", "12", "--record-length=14"},
       "A        BAS\r\n"},
      {{"build", "--rec=16", "--key=13", kList, kCatalogue}, "A        BAS \r\n "},
      {{"build", "--record-length", "14", "--record-length", "16", "--key-width=16", kList,
        kCatalogue},
       "A        BAS alp"},
      {{"build", "--", "-LIST", kCatalogue}, "B        BAS beta               \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalogue);
    EXPECT_EQ(run(c.arguments), kExitSuccess) << err.str();
    EXPECT_EQ(files.contents(kCatalogue), c.catalogue);
  }
}

}  // namespace
}  // namespace merv
