// A catalogue built from a list and then searched by merv finds every name of the list.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "matcher/search_key.h"
#include "platform/fakes/memory_file_system.h"
#include "support/process.h"
#include "tools/catalogue_builder.h"
#include "tools/list_lines.h"
#include "support/null_channel.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::runProcess;
using testing::TemporaryDirectory;

// The path starts from the source tree, so the list is found whatever directory the test runs in.
const std::string kExampleList = std::string(MERV_SOURCE_DIR) + "/examples/catalogue.txt";

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The first word of every line that names a file: the name as a compare file would hold it.
std::vector<std::string> listedNames(const std::string& list) {
  std::vector<std::string> names;
  ListLines lines(list);
  for (std::string line; lines.next(line);) {
    if (line.empty() || line[0] == '#') continue;
    // A line without a blank gives npos, and the whole line is the name.
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

TEST(BuiltCatalogueSearch, MervsSearchFindsEveryNameOfTheExampleList) {
  std::string list = fileBytes(kExampleList);
  ASSERT_FALSE(list.empty());
  std::size_t notes = 0;
  // The same 34 and 32 go to open and layKeyField below; the three places must agree, or the
  // search would read keys at the wrong offsets.
  CatalogueBuilder builder(RecordLayout{34, 32});
  builder.addList(list, std::nullopt, [&](const ListLineNote&) { ++notes; });
  // A skipped line would leave a listed name without a record, so the list must pass without a
  // note.
  EXPECT_EQ(notes, 0u);
  // The call uses up the builder, which is not touched again after it.
  const std::vector<std::string> records = std::move(builder).sortedRecords();
  std::string bytes;
  for (const std::string& record : records) bytes += record;

  MemoryFileSystem files;
  files.setFile("LIB.DAT", bytes);
  std::unique_ptr<Catalogue> catalogue = Catalogue::open(files, "LIB.DAT", 34);
  catalogue->layKeyField(32);
  testing::NullChannel screen;
  ASSERT_EQ(catalogue->countRecords(), static_cast<int>(records.size()));
  CatalogueSearch search(*catalogue);

  std::vector<std::string> names = listedNames(list);
  ASSERT_EQ(names.size(), records.size());
  for (int count : {8, 12}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name + " with " + std::to_string(count));
      SearchKey key;
      ASSERT_EQ(buildSearchKey(name, count, key), LineKind::Lookup);
      // Record numbers start above 0 here, since 0 means that nothing was found.
      int found = search.findFirst(key.text);
      ASSERT_NE(found, 0);
      // Names that are alike in their significant characters share a key, so the first match may
      // belong to another name; the comparison stops at the length of the key.
      EXPECT_EQ(catalogue->fetchKeyPrefix(found, key.length), key.text);
    }
  }
}

TEST(BuiltCatalogueSearch, MervReportsEveryListedNameAsFoundInACatalogueTheToolBuilt) {
  TemporaryDirectory dir;
  std::string list = fileBytes(kExampleList);
  dir.write("catalogue.txt", list);
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
  auto build =
      runProcess(MERV_CATALOGUE_EXECUTABLE, {"build", "catalogue.txt", "LIB.DAT"}, "", dir.path());
  ASSERT_EQ(build.exitStatus, 0) << build.err;
  auto check = runProcess(MERV_CATALOGUE_EXECUTABLE, {"check", "LIB.DAT"}, "", dir.path());
  EXPECT_EQ(check.exitStatus, 0) << check.out;

  std::vector<std::string> names = listedNames(list);
  std::string compare;
  for (const std::string& name : names) compare += name + "\r\n";
  dir.write("NAMES.LST", compare);
  // The answers in order: two empty lines accept the catalogue and report names from merv.par,
  // then come the compare file and 12 significant characters, and the last empty line ends the
  // run.
  auto run = runProcess(MERV_EXECUTABLE, {}, "\n\nNAMES.LST\n12\n\n", dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out;

  std::string report = dir.read("REP.TXT");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // A name the catalogue holds is followed by two blanks and its dot leader.
    EXPECT_NE(report.find("\r\n" + name + "  ..."), std::string::npos);
  }
}

}  // namespace
}  // namespace merv
