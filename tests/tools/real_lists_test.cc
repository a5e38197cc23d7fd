// Catalogues built from lists as library collections hold them (a CD-ROM folder's index, its
// FILES.BBS and DESCRIPT.ION, a DIR listing, and an index of the whole CD-ROM made of folder
// blocks), each checked record by record against the names that the list holds, found by a
// rule of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/catalogue_builder.h"

namespace merv {
namespace {

constexpr RecordLayout kWide{82, 80};

std::string fixture(const std::string& name) {
  std::ifstream file(std::string(MERV_SOURCE_DIR) + "/tests/tools/lists/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

std::vector<std::string> linesOf(const std::string& list) {
  std::vector<std::string> lines;
  std::istringstream in(list);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The key field merv searches for, the name and the extension laid out as in a DIR listing,
// followed by the record's text.
std::string keyField(const std::string& name, const std::string& extension,
                     const std::string& text) {
  std::string field = name + std::string(9 - name.size(), ' ') + extension +
                      std::string(3 - extension.size(), ' ') + " " + text;
  field.resize(static_cast<std::size_t>(kWide.keyFieldBytes), ' ');
  return field + "\r\n";
}

// What a list must give: the key fields (with their texts) in the list's order.
using Expected = std::vector<std::string>;

std::vector<std::string> built(const std::string& list) {
  CatalogueBuilder builder(kWide);
  builder.addList(list, std::nullopt, [](const ListLineNote&) {});
  return std::move(builder).sortedRecords();
}

void expectRecords(const std::string& list, Expected expected) {
  ASSERT_GT(expected.size(), 20u) << "the test's rule found too few names";
  std::stable_sort(expected.begin(), expected.end());
  std::vector<std::string> records = built(list);
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], expected[i]);
}

// Folder index: NAME.EXT, size, date, text; "|" lines continue the text.
Expected indexEntries(const std::string& list) {
  const std::regex entry(
      R"(^([A-Z0-9-]+)\.([A-Z0-9]+) +[0-9]+ +[0-9]{2}-[0-9]{2}-[0-9]{2}  (.*)$)");
  const std::regex continuation(R"(^ +\| (.*)$)");
  std::vector<std::string> names;
  std::vector<std::string> texts;
  std::smatch match;
  for (const std::string& line : linesOf(list)) {
    if (std::regex_match(line, match, entry)) {
      names.push_back(match[1].str() + "." + match[2].str());
      texts.push_back(match[3]);
    } else if (std::regex_match(line, match, continuation) && !texts.empty()) {
      texts.back() += " " + match[1].str();
    }
  }
  Expected expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t point = names[i].find('.');
    expected.push_back(keyField(names[i].substr(0, point), names[i].substr(point + 1), texts[i]));
  }
  return expected;
}

// The lines that `entry` matches whole: its groups the name, the extension and the text.
Expected matchingEntries(const std::string& list, const std::regex& entry) {
  Expected expected;
  std::smatch match;
  for (const std::string& line : linesOf(list)) {
    if (std::regex_match(line, match, entry)) {
      expected.push_back(keyField(match[1], match[2], match[3]));
    }
  }
  return expected;
}

TEST(RealLists, AFolderIndexGivesEachFileWithTheTextAfterItsColumns) {
  const std::string list = fixture("GAMES.IDX");
  expectRecords(list, indexEntries(list));
}

TEST(RealLists, FilesBbsAndDescriptIonGiveEachFileWithItsText) {
  for (const char* name : {"FILES.BBS", "DESCRIPT.ION"}) {
    SCOPED_TRACE(name);
    const std::string list = fixture(name);
    // NAME.EXT at the start of a line, then the text after the blanks.
    expectRecords(list, matchingEntries(list, std::regex(R"(^([A-Z0-9-]+)\.([A-Z0-9]+) +(.*)$)")));
  }
}

TEST(RealLists, ADirListingGivesEachFileWithItsColumns) {
  const std::string list = fixture("WCLUB.DIR");
  const std::regex entry(R"(^([A-Z0-9]+) +([A-Z]{3}) +([0-9,]+ [0-9-]+ +[0-9:]+[ap])$)");
  expectRecords(list, matchingEntries(list, entry));
}

// The index of a whole CD-ROM: a block a folder, each with its title, path line, column
// heading and rule over the folder's entries.
TEST(RealLists, ACdRomIndexOfFolderBlocksGivesTheFilesAndNoHeadings) {
  const std::string games = fixture("GAMES.IDX");
  auto block = [](const std::string& title, const std::string& path, const std::string& entries) {
    return title + "\r\npath: " + path + "\r\n\r\n" +
           "Name          Size  Date      Description\r\n" +
           "------------  ----  --------  -----------\r\n" + entries + "\r\n";
  };
  const std::string basic =
      "BASIC.LBR       20480  06-11-87  Interpreter kit\r\n"
      "DISK.BAS         1280  02-02-88  Disk sector viewer\r\n"
      "                               | in BASIC.\r\n";
  const std::string index = "CP/M library, a folder a block\r\n\r\n" +
                            block("BASIC  Beehive files", "\\beehive\\basic", basic) +
                            block("DISK  Buffering Files", "\\beehive\\disk", "") +
                            block("SIG/M  User group volumes", "\\sigm", games) +
                            block("GAMES  Beehive games", "\\beehive\\games", games);
  Expected expected = indexEntries(index);
  expectRecords(index, expected);
  Expected games2 = indexEntries(games);
  EXPECT_EQ(expected.size(), 2 + 2 * games2.size());
}

}  // namespace
}  // namespace merv
