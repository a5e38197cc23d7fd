/*
 * Checks how a listing line and a count become a search key, or how the line is passed through
 * without one. Tables of lines go through buildSearchKey, and each row states the kind, text and
 * length that must come back. Separate tests cover the order of the first-character check and the
 * count check, the exception for a negative count, and the reuse of one SearchKey for several
 * lines. The last test compares plainSearchKey with buildScannedSearchKey on random lines, because
 * both must give the same key.
 */
#include "matcher/search_key.h"

#include <gtest/gtest.h>

#include <array>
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
    // The dot is two bytes in UTF-8, so a match moves on by its whole size and leaves one blank.
    // Near the end of the text substr gives a shorter view, which cannot match, so the last bytes
    // are copied as they are.
    if (text.substr(i, kMiddleDot.size()) == kMiddleDot) {
      plain += ' ';
      i += kMiddleDot.size();
    } else {
      plain += text[i++];
    }
  }
  return plain;
}

// A row for a line that passes through fills the last two fields with "" and 0, which are not
// compared.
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
    // A wrong kind ends this helper at once and leaves the later rows of the table unchecked,
    // while a wrong text or length only records a failure and goes on.
    ASSERT_EQ(kind, c.kind);
    if (kind == kPass) continue;
    EXPECT_EQ(key.text, dotted(c.keyText));
    EXPECT_EQ(key.length, c.keyLength);
  }
}

// A point moves on to column 10: COMMAND.COM at 12 is COMMAND, two blanks and COM, the same key as
// its listing form. A second point goes back there, so in A.B.C the C replaces the B. At 12, LBR
// and LQR cut the key to 8 characters, and the Q of DQC cuts it to 10.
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

// The cuts hold at a count of exactly 12; at 11 or 13 the extension stays whole. A Q counts in
// column 11, not in column 10: QQQ keeps its first Q and loses the rest. LBRX is cut like LBR
// because its X lies beyond the count.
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

// A lower-case letter matters only if the scan gets to it: the m of ABCDEFGHIJKLm is character 13,
// so count 12 gives a key and count 13 passes the line through. A count beyond the line pads with
// blanks, as AB at 300 gets 298 of them.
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

// The underscore is code 95 and the backquote 96, so these rows sit on both sides of the limit.
// The bytes from 0x80 up guard against a comparison as signed char, where they would be negative
// and seem to lie below it.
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
    // A count of -1 would throw for a line that is scanned, so getting kPass here shows that the
    // first character is tested before the count.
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

// The second key is shorter than the first, so leftover letters would show after AB. FOO.LBR then
// leaves a length of 8, which the next line must set back to 12.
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

// The key of a line that begins with it is taken in line; the scan of its name must give the
// same key for every such line: lines of key characters, points, blanks and codes above 95, at
// every count up to beyond the line, a quarter of them with an extension in columns 10 to 12
// that the extension rules turn on.
TEST(SearchKey, TheKeyTakenInLineIsTheKeyTheScanBuilds) {
  static constexpr std::string_view kCharacters = "ABLQRZ09_ .-\x7F\x80\xE1";
  static constexpr std::array<std::string_view, 4> kExtensions = {"LBR", "LQR", "AQB", "ABC"};
  // The fixed seed repeats the same lines on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 random(1480);
  std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 16);
  int taken = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string line(length(random), ' ');
    for (char& c : line) c = kCharacters[pick(random)];
    // The replacement needs columns 10 to 12 to exist. As n is a multiple of 4 here, n / 4 steps
    // through the extensions in turn: 0, 4, 8 and 12 take LBR, LQR, AQB and ABC.
    if (line.size() >= 12 && n % 4 == 0) {
      line.replace(9, 3, kExtensions[static_cast<std::size_t>(n / 4) % kExtensions.size()]);
    }
    for (int count = 0; count <= 14; ++count) {
      std::string_view inLine;
      // A line that plainSearchKey declines has nothing to compare, so it is skipped and not
      // counted in taken.
      if (!plainSearchKey(line, count, inLine)) continue;
      ++taken;
      SearchKey scanned;
      ASSERT_EQ(buildScannedSearchKey(line, count, scanned), LineKind::Lookup)
          << ::testing::PrintToString(line) << ", count " << count;
      EXPECT_EQ(scanned.text, inLine) << ::testing::PrintToString(line) << ", count " << count;
      EXPECT_EQ(scanned.length, static_cast<int>(inLine.size()));
    }
  }
  // Without this floor the test would also pass if plainSearchKey declined every line, since the
  // comparisons above would then never run.
  EXPECT_GT(taken, 1000) << "most lines are keyed in line";
}

}  // namespace
}  // namespace merv
