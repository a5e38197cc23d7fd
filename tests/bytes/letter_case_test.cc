#include "bytes/letter_case.h"

#include <gtest/gtest.h>

namespace merv {
namespace {

// Only a to z change: the bytes just outside the range, digits, and the code-page-437
// letters above 127 (82h é, 8Eh Ä) keep their case.
TEST(LetterCase, FoldsOnlyAToZ) {
  EXPECT_EQ(upperCased("az`{@[09"), "AZ`{@[09");
  EXPECT_EQ(upperCased("\x82\x8E\x84"), "\x82\x8E\x84");
  EXPECT_EQ(upperCased("readme.txt"), "README.TXT");
}

TEST(LetterCase, ComparesWithoutCaseOfAToZOnly) {
  EXPECT_TRUE(equalIgnoringCase("lpt1", "LPT1"));
  EXPECT_TRUE(equalIgnoringCase("Bytes", "bytes"));
  EXPECT_FALSE(equalIgnoringCase("\x82", "\x90"));  // é and É are different letters here
  EXPECT_FALSE(equalIgnoringCase("byte", "bytes"));
  EXPECT_FALSE(equalIgnoringCase("`", "@"));
}

}  // namespace
}  // namespace merv
