// A compare file of which nothing was found, that is the output of a tool whose names merv
// cannot read from it: the warning names the tool and the way to check the files. The
// listings are made by the tools themselves (ls, zip and unzip, mtools, 7z), and kept here as
// a sample where the tool is no Linux program (a Windows dir listing).

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace merv {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;

const std::string kWindowsDir =
    " Volume in drive C is WINDOWS\r\n"
    " Volume Serial Number is 1A2B-3C4D\r\n"
    "\r\n"
    " Directory of C:\\LIBRARY\r\n"
    "\r\n"
    "12/20/2026  10:15 AM    <DIR>          .\r\n"
    "12/20/2026  10:15 AM    <DIR>          ..\r\n"
    "12/20/2026  10:15 AM                 6 NEW.TXT\r\n"
    "12/20/2026  10:15 AM                 3 ZAP.COM\r\n"
    "               2 File(s)              9 bytes\r\n"
    "               2 Dir(s)  10,000,000,000 bytes free\r\n";
// Two files the catalogue does not hold, and one it does.
const std::string kFiles = "mkdir FILES && echo new > FILES/NEW.TXT && echo zap > FILES/ZAP.COM"
                           " && echo alert > ALERT.BAS\n";

struct Case {
  const char* name;
  std::string make;  // the shell command that writes OUT.TXT
  std::string looks;  // what the warning says it looks like; "" for no warning
};

TEST(LookAlike, AListingOfWhichNothingWasFoundIsNamedByTheToolThatWroteIt) {
  const Case cases[] = {
      {"ls -l", "ls -l FILES > OUT.TXT",
       "ls -l output, whose names stand at the end of each line; give the folder itself as the "
       "compare file, or ls -1 with --paths"},
      {"unzip -l", "zip -q A.ZIP FILES/NEW.TXT FILES/ZAP.COM && unzip -l A.ZIP > OUT.TXT",
       "unzip -l output, whose names stand at the end of each line; give the archive itself as "
       "the compare file, or unzip -Z1 with --paths"},
      {"mdir", "mformat -C -i A.IMG -f 1440 :: && mcopy -i A.IMG FILES/NEW.TXT FILES/ZAP.COM :: "
               "&& mdir -i A.IMG :: > OUT.TXT",
       "mdir output; give the image itself as the compare file"},
      {"mdir of a name the catalogue holds", "mformat -C -i A.IMG -f 1440 :: && mcopy -i A.IMG "
       "ALERT.BAS :: && mdir -i A.IMG :: > OUT.TXT", ""},
      {"7z l", "7z a -bd A.7Z FILES/NEW.TXT FILES/ZAP.COM > /dev/null && 7z l A.7Z > OUT.TXT",
       "7z l output, whose names stand at the end of each line; give the archive itself as the "
       "compare file"},
      {"Windows dir", "cat WINDOWS.TXT > OUT.TXT",
       "a Windows dir listing, whose names stand at the end of each line; give the folder itself "
       "as the compare file"},
      {"a DOS listing of names the catalogue lacks",
       "printf ' Volume in drive A is NEW\\r\\n Directory of A:\\\\\\r\\n\\r\\nZAP      COM"
       "        3  12-20-26  10:15a\\r\\n' > OUT.TXT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;
    dir.write("merv.par", "34,32,80\r\nLIB.DAT\r\n");
    dir.write("LIB.DAT", "ALERT    BAS QBasic source 98 Q \r\n");
    dir.write("WINDOWS.TXT", kWindowsDir);
    ProcessResult made = runProcess("/bin/sh", {"-c", "set -e\n" + kFiles + c.make}, "",
                                    dir.path());
    ASSERT_EQ(made.exitStatus, 0) << "making the listing (ls, zip, unzip, mtools, 7z):\n"
                                  << made.err;
    ProcessResult run = runProcess(kMerv, {"--lf", "--summary", "-n", "12", "OUT.TXT"}, "",
                                   dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, c.looks.empty() ? ""
                                       : "merv: OUT.TXT: no name was found, and it looks like " +
                                             c.looks + "\n");
  }
}

}  // namespace
}  // namespace merv
