// The report as Linux text: UTF-8, LF line ends, the page end as a form feed, every other
// byte below 32 as its glyph, no filler and no end mark.

#include "textio/text_stream_channel.h"

#include <gtest/gtest.h>

#include "failure/failure.h"
#include "failure/run_end.h"
#include "platform/fakes/memory_file_system.h"

namespace merv {
namespace {

TEST(TextStreamChannel, LinesInUtf8WithLfAndThePageEndKept) {
  MemoryFileSystem files;
  TextStreamChannel channel(files.standardOutput());
  channel.writeTextLine("CAF\x90 \x1B[2J\t\f");
  channel.writeText("A");
  channel.tabTo(5);
  channel.writeTextLine("B");
  channel.writePageEnd();
  channel.writeTextLine("end");
  channel.close();
  EXPECT_EQ(files.contents(MemoryFileSystem::kStandardOutputFile),
            std::string("CAF\u00C9 \u2190[2J\u25CB\u2640\nA   B\n\f\nend\n"));
}

// A line holding control bytes gets the entry column a disk file gives it: only bytes of 32
// and above count a column, and a CR stored in the line starts the count again.
TEST(TextStreamChannel, ColumnsAreCountedAsOnADiskFile) {
  MemoryFileSystem files;
  TextStreamChannel channel(files.standardOutput());
  channel.writeText("A\x01\x02" "B");
  channel.tabTo(5);
  channel.writeTextLine("C");
  channel.writeText("XY\rZ");
  channel.tabTo(4);
  channel.writeTextLine("D");
  channel.close();
  EXPECT_EQ(files.contents(MemoryFileSystem::kStandardOutputFile),
            std::string("A\u263A\u263BB  C\nXY\u266AZ  D\n"));
}

// Standard output that cannot be written is lost, as it is for the screen; a pipe whose
// reader has gone says so.
TEST(TextStreamChannel, AWriteThatFailsIsStandardOutputLost) {
  MemoryFileSystem files;
  files.failWrites(kDiskFull, 3);
  TextStreamChannel channel(files.standardOutput());
  channel.writeTextLine("SOME TEXT");
  try {
    channel.flush();
    FAIL() << "the write failed";
  } catch (const ScreenLost& lost) {
    EXPECT_FALSE(lost.closedPipe());
  }
  channel.close();
}

}  // namespace
}  // namespace merv
