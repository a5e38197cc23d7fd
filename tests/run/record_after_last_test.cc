// The part record after record 32767: a catalogue of 34 x 32767 + 16 bytes counts 32767
// records, and when the last of them matches, the 16 bytes behind it are compared like any
// record (their missing bytes as 00h) and listed when they carry the key.

#include <gtest/gtest.h>

#include <string>

#include "support/fake_machine.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::FakeMachine;

constexpr int kLargestCount = 32767;
const std::string kLastKeyField = "ZZLAST   COM the last whole one ";

// Records 1 to 32766 in key order below the last one, then the last, then `partRecord`.
std::string catalogueEndingIn(const std::string& partRecord) {
  std::string catalogue;
  catalogue.reserve(34 * kLargestCount + partRecord.size());
  for (int n = 1; n < kLargestCount; ++n) {
    std::string name = "A" + std::to_string(100000 + n).substr(1);
    std::string keyField = name + "   DAT record " + name;
    keyField.resize(32, ' ');
    catalogue += keyField + "\r\n";
  }
  return catalogue + kLastKeyField + "\r\n" + partRecord;
}

struct PartRecordCase {
  const char* what;
  std::string partRecord;  // 16 bytes
  std::string entries;     // the report lines of the compare line
};

TEST(RecordAfterTheLast, IsComparedAndListedWhenItCarriesTheKey) {
  const std::string line = "ZZLAST.COM";
  const std::string firstEntry = testing::foundLine(line, kLastKeyField);
  const PartRecordCase cases[] = {
      {"part record with the key", "ZZLAST   COM par",
       firstEntry + testing::furtherEntry("ZZLAST   COM par" + std::string(16, '\0'))},
      {"part record without the key", "ZZLAST   EXE par", firstEntry},
  };
  for (const PartRecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine m("\n\nDISK.DIR\n12\n\n");
    m.files.setFile("merv.par",
                    testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
    m.files.setFile("LIB.DAT", catalogueEndingIn(c.partRecord));
    m.files.setFile("DISK.DIR", line + "\r\n");

    EXPECT_EQ(m.run(), 0);
    EXPECT_EQ(m.screen(), testing::bannerText() + "\n" + testing::cataloguePrompt("LIB.DAT") +
                              "\n" + testing::reportPrompt("REP.TXT") + "\n" +
                              testing::kCompareFilePrompt + "DISK.DIR\n" +
                              testing::kSignificantCharsPrompt + "12\n" +
                              testing::recordCount(kLargestCount) + "\n" +
                              testing::kNextFilePrompt + "\n" + "\nSTOP in line 560\n\n");
    std::string report = "opening\r\n" + testing::heading("DISK.DIR", " 12 ") + c.entries +
                         "\f\r\nclosing\r\n\x1A";
    report.resize((report.size() + 127) / 128 * 128, '\0');
    EXPECT_EQ(m.file("REP.TXT"), report);
  }
}

}  // namespace
}  // namespace merv
