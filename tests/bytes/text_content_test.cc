// The test of whether a file's start is text, on the shapes that matter: listings, binary
// files, the filler behind an end mark, and the line at a quarter of control bytes.

#include "bytes/text_content.h"

#include <gtest/gtest.h>

#include <string>

namespace merv {
namespace {

TEST(LooksLikeText, TellsListingsFromBinaryFiles) {
  struct Case {
    const char* what;
    std::string head;
    bool text;
  };
  const std::string listing = "COMMAND  COM    23210   3-08-85  12:00p\r\n";
  const Case cases[] = {
      {"empty", "", true},
      {"a CR LF listing", listing + listing, true},
      {"tabs, LF and form feeds", "A\tB\nC\fD\r\n", true},
      {"all 00h", std::string(512, '\0'), false},
      {"a boot sector's start", std::string("\xEB\x3C\x90MSDOS5.0\x00\x02\x01\x01\x00", 16) +
                                    std::string(496, '\0'), false},
      {"00h filler behind the end mark", listing + "\x1A" + std::string(4000, '\0'), true},
      {"a quarter of control bytes", std::string(25, '\x01') + std::string(75, 'A'), true},
      {"just over a quarter", std::string(26, '\x01') + std::string(74, 'A'), false},
      {"control bytes beyond the sample",
       std::string(4096, 'A') + std::string(4096, '\0'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(looksLikeText(c.head), c.text);
  }
}

}  // namespace
}  // namespace merv
