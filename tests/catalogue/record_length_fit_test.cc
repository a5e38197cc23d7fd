// The record lengths that a catalogue read with the wrong one would fit.

#include "catalogue/record_length_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"

namespace merv {
namespace {

// A record of `length` bytes: the key field, then CR LF.
std::string record(const std::string& keyField, std::size_t length) {
  // The length must be at least the key field's size plus 2, or the unsigned subtraction wraps
  // round. A 12-byte key in a 40-byte record gets 26 spaces.
  return keyField + std::string(length - 2 - keyField.size(), ' ') + "\r\n";
}

// The names ascend, since records out of order fit no length; a count above 6 would read past the
// array.
std::string records(std::size_t length, int count) {
  const char* names[] = {"ALERT    BAS alarm",  "BOARD    BAS chess",  "CHESS    COM game",
                         "DISK     COM viewer", "ZAP      COM zapper", "ZED      TXT notes"};
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += record(names[i], length);
  return bytes;
}

struct FitCase {
  const char* name;
  std::string bytes;
  int recordLength;
  // Leaves out the length the file was read with, so 34-byte records read as 34 expect an empty
  // list.
  std::vector<std::uint64_t> fits;
};

// Four 82-byte records make 328 bytes, which 164 also divides, but only 82 is expected. In the CR
// LF case names stand 17 bytes apart, yet only every second 17-byte piece ends in CR LF, so 34 is
// the answer.
TEST(RecordLengthFit, NamesTheRecordLengthsUnderWhichTheFileIsACatalogue) {
  const std::vector<FitCase> cases = {
      {"82-byte records read as 34", records(82, 2), 34, {82}},
      {"a multiple of a fitting length is left out", records(82, 4), 34, {82}},
      {"34-byte records read as 82", records(34, 6), 82, {34}},
      {"34-byte records read as 68: two names in each", records(34, 4), 68, {34}},
      {"the right record length fits nothing else", records(34, 3), 34, {}},
      {"out of order under every length",
       record("ZAP      COM", 40) + record("ALERT    BAS", 40),
       34,
       {}},
      {"text lines that are no records",
       "Some notes on the library\r\nand its disks....\r\n",
       34,
       {}},
      {"one record is no fit", records(40, 1), 34, {}},
      {"of lengths that fit, those whose records end in CR LF",
       record("A        BAS     B        BAS", 34) + record("C        BAS     D        BAS", 34),
       68,
       {34}},
      {"empty", "", 34, {}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.setFile("LIB.DAT", c.bytes);
    EXPECT_EQ(fittingRecordLengths(*files.openForReading("LIB.DAT"), c.recordLength), c.fits);
  }
}

TEST(RecordLengthFit, TheHintNamesTheLengthsAndMervPar) {
  MemoryFileSystem files;
  files.setFile("WIDE.DAT", records(82, 2));
  EXPECT_EQ(recordLengthHint(*files.openForReading("WIDE.DAT"), 34),
            "is 82 bytes a record? merv.par's record length must be the catalogue's");
  // Read with its own length of 82, the same file leaves no other length to suggest, so the hint
  // is empty.
  EXPECT_EQ(recordLengthHint(*files.openForReading("WIDE.DAT"), 82), "");
}

}  // namespace
}  // namespace merv
