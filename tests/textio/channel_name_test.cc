/*
 * Checks how a typed channel name is sorted into printer, screen, keyboard, unavailable device,
 * disk file or bad name, and which text explains a refusal. The first table runs through
 * parseChannelName and compares kind, printer number and path together. The second runs the same
 * name through nameProblem and parseChannelName, which must agree: a name is bad exactly when its
 * problem text is not empty, so a rule known to only one of them fails here.
 */
#include "textio/channel_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merv {
namespace {

using Kind = ChannelName::Kind;

TEST(ChannelName, DevicesDriveLettersAndFileNames) {
  struct Case {
    std::string name;
    Kind kind;
    // Zero for a name that is not a printer, so a device number must not turn up with another
    // kind.
    int printer;
    // Filled for disk files only. The drive letter is dropped while folders and letter case stay:
    // A:LIB.DAT gives LIB.DAT.
    std::string path;
  };
  // The length rule counts the characters before the point in the last part: LONGNAME.TXT has
  // eight and passes, LONGERNAME.TXT has ten and is refused, averyveryverylongname has no point
  // and passes.
  const std::vector<Case> cases = {
      {"lpt1:", Kind::Printer, 1, ""},
      {"LPT1:", Kind::Printer, 1, ""},
      {"Lpt2:", Kind::Printer, 2, ""},
      {"LPT3:REPORT", Kind::Printer, 3, ""},
      {"scrn:", Kind::Screen, 0, ""},
      {"KYBD:", Kind::Keyboard, 0, ""},
      {"cas1:", Kind::Unavailable, 0, ""},
      {"COM1:", Kind::Unavailable, 0, ""},
      {"com2:", Kind::Unavailable, 0, ""},
      {"LPT4:", Kind::BadName, 0, ""},
      {"LPT:", Kind::BadName, 0, ""},
      {" LPT1:", Kind::BadName, 0, ""},
      {"AB:X.TXT", Kind::BadName, 0, ""},
      {":X.TXT", Kind::BadName, 0, ""},
      {"A:LIB.DAT", Kind::DiskFile, 0, "LIB.DAT"},
      {"b:report.txt", Kind::DiskFile, 0, "report.txt"},
      {"A:", Kind::BadName, 0, ""},
      {"LPT1", Kind::DiskFile, 0, "LPT1"},
      {"Report.Txt", Kind::DiskFile, 0, "Report.Txt"},
      {"LONGNAME.TXT", Kind::DiskFile, 0, "LONGNAME.TXT"},
      {"LONGERNAME.TXT", Kind::BadName, 0, ""},
      {"averyveryverylongname", Kind::DiskFile, 0, "averyveryverylongname"},
      {"NAME.LONGEXTENSION", Kind::DiskFile, 0, "NAME.LONGEXTENSION"},
      {"A.B.C", Kind::DiskFile, 0, "A.B.C"},
      {".HIDDEN", Kind::BadName, 0, ""},
      {"..", Kind::BadName, 0, ""},
      {"", Kind::BadName, 0, ""},
      {"TAB\tNAME", Kind::BadName, 0, ""},
      {"A:NAME\x1f", Kind::BadName, 0, ""},
      {"\x82t\xe9.TXT", Kind::DiskFile, 0, "\x82t\xe9.TXT"},
      {"reports/day.txt", Kind::DiskFile, 0, "reports/day.txt"},
      {"long.directory.name/averylongfilename", Kind::DiskFile, 0,
       "long.directory.name/averylongfilename"},
      {"../out/REPORT.TXT", Kind::DiskFile, 0, "../out/REPORT.TXT"},
      {"reports/.hidden", Kind::BadName, 0, ""},
      {"reports/LONGERNAME.TXT", Kind::BadName, 0, ""},
      {"reports/", Kind::BadName, 0, ""},
      {"bad\x01dir/day.txt", Kind::BadName, 0, ""},
      {"reports/a:b.txt", Kind::BadName, 0, ""},
  };
  for (const Case& c : cases) {
    // PrintToString escapes control bytes, so a name with a tab stays readable in a failure
    // message.
    SCOPED_TRACE(::testing::PrintToString(c.name));
    ChannelName parsed = parseChannelName(c.name);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.printer, c.printer);
    EXPECT_EQ(parsed.path, c.path);
  }
}

// Each refused name says which rule it breaks; an acceptable one says nothing.
TEST(ChannelName, RefusedNamesSayWhichRule) {
  // The device message quotes the name up to and including its colon, so the folder in front of it
  // is shown too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TAB\tNAME", "a character below 32"},
      {"A:NAME\x1f", "a character below 32"},
      {".HIDDEN", "a point at the start of its last part"},
      {"reports/.hidden", "a point at the start of its last part"},
      {"futura-club-raima_DIR.TXT", "more than eight characters before the point in its last part"},
      {"reports/", "no file name after the folder or drive"},
      {"A:", "no file name after the folder or drive"},
      {"", "no file name after the folder or drive"},
      {"LPT4:", "\"LPT4:\" is neither a drive letter nor a device"},
      {"reports/a:b.txt", "\"reports/a:\" is neither a drive letter nor a device"},
      {"A:LIB.DAT", ""},
      {"SCRN:", ""},
      {"averyveryverylongname", ""},
  };
  for (const auto& [name, problem] : cases) {
    SCOPED_TRACE(::testing::PrintToString(name));
    EXPECT_EQ(nameProblem(name), problem);
    EXPECT_EQ(parseChannelName(name).kind == Kind::BadName, !problem.empty());
  }
}

}  // namespace
}  // namespace merv
