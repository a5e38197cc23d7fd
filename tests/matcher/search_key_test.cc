#include "matcher/search_key.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "failure/failure.h"

namespace merv {
namespace {

// The tables write a blank as a middle dot, so that runs of blanks can be counted.
std::string dotted(std::string_view text) {
  static constexpr std::string_view kMiddleDot = "\u00B7";
  std::string plain;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, kMiddleDot.size()) == kMiddleDot) {
      plain += ' ';
      i += kMiddleDot.size();
    } else {
      plain += text[i++];
    }
  }
  return plain;
}

struct Case {
  std::string line;
  int count;
  LineKind kind;
  std::string keyText;  // for a Lookup
  int keyLength;
};

constexpr LineKind kPass = LineKind::PassThrough;
constexpr LineKind kLookup = LineKind::Lookup;

void expectKeys(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string line = dotted(c.line);
    SCOPED_TRACE("\"" + c.line + "\", count " + std::to_string(c.count));
    SearchKey key;
    LineKind kind = buildSearchKey(line, c.count, key);
    ASSERT_EQ(kind, c.kind);
    if (kind == kPass) continue;
    EXPECT_EQ(key.text, dotted(c.keyText));
    EXPECT_EQ(key.length, c.keyLength);
  }
}

TEST(SearchKey, BuildsTheKeysOfNamesInListingAndPointForm) {
  expectKeys({
      {"COMMAND··COM······512···3-08-85···1:10p", 12, kLookup, "COMMAND··COM", 12},
      {"COMMAND··COM······512···3-08-85···1:10p", 8, kLookup, "COMMAND·", 8},
      {"COMMAND.COM", 12, kLookup, "COMMAND··COM", 12},
      {"COMMAND.COM", 8, kLookup, "COMMAND·", 8},
      {"COMMAND.COM", 9, kLookup, "COMMAND··", 9},
      {"COMMAND.COM", 10, kLookup, "COMMAND··C", 10},
      {"COMMAND.COM", 13, kLookup, "COMMAND··COM·", 13},
      {"ABCDEFGH.TXT", 12, kLookup, "ABCDEFGH·TXT", 12},
      {"README", 12, kLookup, "README······", 12},
      {"FOO.LBR", 12, kLookup, "FOO·····", 8},
      {"FOO······LBR···1234", 12, kLookup, "FOO·····", 8},
      {"FOO.LQR", 12, kLookup, "FOO·····", 8},
      {"FOO.DQC", 12, kLookup, "FOO······D", 10},
      {"FOO.DQC", 8, kLookup, "FOO·····", 8},
      {"A.B.C", 12, kLookup, "A········C··", 12},
      {"X_Y.Z", 12, kLookup, "X_Y······Z··", 12},
      {"VERYLONGNAME.TXT", 12, kLookup, "VERYLONGNAME", 12},
      {".··············512", 12, kLookup, "············", 12},
      {".··············512", 8, kLookup, "········", 8},
      {"COMMAND.com", 8, kLookup, "COMMAND·", 8},
      {"COMMAND.com", 12, kPass, "", 0},
      {"Command.com", 12, kPass, "", 0},
      {"·Volume in drive A has no label", 12, kPass, "", 0},
      {"-- end --", 12, kPass, "", 0},
      {"", 12, kPass, "", 0},
      {"COMMAND.COM", 0, kLookup, "", 0},
  });
}

TEST(SearchKey, ExtensionRulesApplyToTwelveCharactersOnly) {
  expectKeys({
      {"FOO.LBR", 13, kLookup, "FOO······LBR·", 13},
      {"FOO.DQC", 13, kLookup, "FOO······DQC·", 13},
      {"FOO.LBR", 11, kLookup, "FOO······LB", 11},
      {"FOO.AQ", 12, kLookup, "FOO······A", 10},
      {"FOO.LB", 12, kLookup, "FOO······LB·", 12},
      {"FOO.LBRX", 12, kLookup, "FOO·····", 8},
      {"FOO.QQQ", 12, kLookup, "FOO······Q", 10},
  });
}

TEST(SearchKey, ScansOnlyTheCharactersThatReachTheKey) {
  expectKeys({
      {"ABCDEFGHIJ.TXT", 12, kLookup, "ABCDEFGHITXT", 12},
      {"ABCDEFGHIJ.TXT", 9, kLookup, "ABCDEFGHI", 9},
      {"ABC.D", 9, kLookup, "ABC······", 9},
      {"ABCDEFGHIJKLm", 12, kLookup, "ABCDEFGHIJKL", 12},
      {"ABCDEFGHIJKLm", 13, kPass, "", 0},
      {"command.com", 0, kLookup, "", 0},
      {"AB", 300, kLookup, "AB" + std::string(298, ' '), 300},
  });
}

TEST(SearchKey, CodesAbove95PassTheLineThroughAndTheRestAreKeyCharacters) {
  expectKeys({
      {"A_", 4, kLookup, "A_··", 4},
      {"A@Z^]", 5, kLookup, "A@Z^]", 5},
      {std::string("A\x01\x1F", 3), 4, kLookup, std::string("A\x01\x1F ", 4), 4},
      {"A`", 4, kPass, "", 0},
      {"A{", 4, kPass, "", 0},
      {"A\x7F", 4, kPass, "", 0},
      {"A\x80", 4, kPass, "", 0},
      {"A\xE1", 4, kPass, "", 0},
      {"A\xFF", 4, kPass, "", 0},
  });
}

TEST(SearchKey, TheFirstCharacterPassesALineThroughBeforeTheCountIsLookedAt) {
  for (std::string line : {" X", "-X", ""}) {
    SearchKey key;
    EXPECT_EQ(buildSearchKey(line, -1, key), kPass);
    EXPECT_TRUE(isUnscannedPassThrough(line));
  }
  EXPECT_FALSE(isUnscannedPassThrough("X"));
  EXPECT_FALSE(isUnscannedPassThrough(".COM"));
}

TEST(SearchKey, ANegativeCountIsAnIllegalFunctionCallOfTheKeyStep) {
  for (int count : {-1, -32768}) {
    SearchKey key;
    try {
      buildSearchKey("COMMAND.COM", count, key);
      ADD_FAILURE() << "no failure for count " << count;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), kIllegalFunctionCall);
      EXPECT_EQ(failure.step(), step::kBuildKey);
    }
  }
}

TEST(SearchKey, AKeyLeftFromAnEarlierLineIsReplacedWhole) {
  SearchKey key;
  buildSearchKey("VERYLONGNAME", 12, key);
  buildSearchKey("AB", 12, key);
  EXPECT_EQ(key.text, dotted("AB··········"));
  buildSearchKey("FOO.LBR", 12, key);
  buildSearchKey("AB", 12, key);
  EXPECT_EQ(key.text, dotted("AB··········"));
  EXPECT_EQ(key.length, 12);
}

// plainSearchKey is the quick form that serves most lines: wherever it gives a key, the key
// built character by character is the same, and buildSearchKey, which tries it first, gives
// for every line what the character-by-character scan gives. The lines are drawn from the
// bytes the rules turn on: the point, the blank and "-" in front, 95 and 96 either side of the
// highest key character, the extension letters of the rules, and 00h and 255.
TEST(SearchKey, ThePlainKeyIsTheScannedKeyOverGeneratedLines) {
  constexpr std::string_view kBytes = "AZ09._-` LBRQ\x00\x7F\xFF_^";
  constexpr std::array<std::string_view, 4> kExtensions = {"LBR", "LQR", "AQB", "ABC"};
  std::mt19937 random(28);
  std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 16);
  std::uniform_int_distribution<int> count(0, 14);
  int plainLines = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string line(length(random), ' ');
    for (char& c : line) c = kBytes[pick(random)];
    if (line.size() >= 12 && i % 4 == 0) {
      line.replace(9, 3, kExtensions[static_cast<std::size_t>(i / 4) % kExtensions.size()]);
    }
    const int significant = count(random);
    SCOPED_TRACE("\"" + line + "\", count " + std::to_string(significant));
    SearchKey scanned;
    const LineKind scannedKind = scanSearchKey(line, significant, scanned);
    if (std::optional<std::string_view> plain = plainSearchKey(line, significant)) {
      ++plainLines;
      ASSERT_EQ(scannedKind, kLookup);
      ASSERT_EQ(*plain, scanned.text);
    }
    SearchKey built;
    ASSERT_EQ(buildSearchKey(line, significant, built), scannedKind);
    if (scannedKind == kLookup) {
      ASSERT_EQ(built.text, scanned.text);
      ASSERT_EQ(built.length, scanned.length);
    }
  }
  EXPECT_GT(plainLines, 1000);  // the quick form was really compared
}

}  // namespace
}  // namespace merv
