/*
 * Runs the program's start on a FakeMachine, from the banner through the parameter file to the
 * catalogue prompt, and compares the screen text and exit code. Typed input goes to the
 * constructor and files are set before run(), after which the screen is read. Scripts that run out
 * of input end with *Break* and code 130, so 130 here means that start-up got as far as waiting
 * for another reply.
 */
#include "run/start_up.h"

#include <gtest/gtest.h>

#include "support/fake_machine.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::bannerText;
using testing::cataloguePrompt;
using testing::FakeMachine;

TEST(StartUp, BannerLinesHaveTheirExactLengthsAndFrameBytes) {
  const auto& lines = bannerLines();
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].size(), 63u);
  EXPECT_EQ(lines[1].front(), '\xDA');
  // The corner is byte 62 of 63, in the same column as the right-hand bars below; one more byte
  // follows it, so back() would not find it.
  EXPECT_EQ(lines[1][61], '\xBF');
  for (int i = 2; i <= 5; ++i) {
    EXPECT_EQ(lines[i].size(), 62u);
    EXPECT_EQ(lines[i].front(), '\xB3');
    EXPECT_EQ(lines[i].back(), '\xB3');
  }
  EXPECT_EQ(lines[6].substr(0, 1), "\xC0");
  EXPECT_EQ(lines[7], "");
}

TEST(StartUp, WithoutParameterFileShowsTheMessageAndAsksAgainAfterAnEmptyName) {
  FakeMachine machine("\n");
  EXPECT_EQ(machine.run(), 130);
  EXPECT_EQ(machine.screen(), bannerText() + "no MERV.PAR file found\n\n\n" + cataloguePrompt("") +
                                  "\n" + "no MERV.PAR file found\n\n\n" + cataloguePrompt("") +
                                  "\n*Break*\n");
}

TEST(StartUp, ParameterFileFillsTheDefaultCatalogueNameAndAnEmptyReplyTakesIt) {
  // Two blanks rather than a bare newline: a reply of blanks must also count as empty and take the
  // default.
  FakeMachine machine("  \n");
  machine.files.setFile("merv.par", testing::parameterFile({"A:LIBRARY.DAT"}));
  machine.files.setFile("LIBRARY.DAT", std::string(34, 'X'));
  EXPECT_EQ(machine.run(), 130);
  EXPECT_EQ(machine.screen(), bannerText() + "\n" + cataloguePrompt("A:LIBRARY.DAT") + "  \n" +
                                  testing::reportPrompt("") + "\n*Break*\n");
}

TEST(StartUp, MissingCatalogueIsCreatedEmpty) {
  FakeMachine machine("NEW.DAT\n");
  machine.files.setFile("merv.par", testing::parameterFile());
  machine.run();
  ASSERT_TRUE(machine.files.exists("NEW.DAT"));
  EXPECT_EQ(machine.file("NEW.DAT"), "");
}

TEST(StartUp, FaultyParameterFileKeepsBuiltInsAndShowsTheMessage) {
  FakeMachine machine("LIB.DAT\n");
  machine.files.setFile("merv.par", "34");
  EXPECT_EQ(machine.run(), 130);
  // The message with its three newlines is 25 characters, so only the text directly after the
  // banner is compared.
  EXPECT_EQ(machine.screen().substr(bannerText().size(), 25), "no MERV.PAR file found\n\n\n");
}

TEST(StartUp, DefaultCatalogueNameOf22CharactersStartsInColumnOne) {
  const std::string name = "A:ABCDEFGH/IJKLMN.DAT";  // 21
  EXPECT_EQ(alignedPrompt("Filename of sorted random file [", name + "X", 22),
            "Filename of sorted random file [" + name + "X] -");
  // The name has 13 characters, so 22 - 13 = 9 blanks go in front.
  EXPECT_EQ(alignedPrompt("Filename of sorted random file [", "A:LIBRARY.DAT", 22),
            std::string(9, ' ') + "Filename of sorted random file [A:LIBRARY.DAT] -");
  // At 24 characters the name exceeds the width of 22; the padding must stop at zero, not go
  // negative.
  EXPECT_EQ(alignedPrompt("Filename of sorted random file [", name + "XYZ", 22).substr(0, 8),
            "Filename");
}

TEST(StartUp, ScreenAsCatalogueIsRefusedAndTheNextNameIsNotRefusedAsAlreadyOpen) {
  FakeMachine machine("SCRN:\nLIB.DAT\n");
  machine.files.setFile("merv.par", testing::parameterFile());
  EXPECT_EQ(machine.run(), 130);
  std::string after = machine.screen().substr(bannerText().size());
  // The message appears after the refusal even though merv.par was read, as the lone newline
  // before the first prompt shows.
  EXPECT_EQ(after, "\n" + cataloguePrompt("") + "SCRN:\n" + "no MERV.PAR file found\n\n\n" +
                       cataloguePrompt("") + "LIB.DAT\n" + testing::reportPrompt("") +
                       "\n*Break*\n");
}

struct UnsatisfiableCase {
  const char* parameterFile;
  const char* report;
};

TEST(StartUp, SettingsNoCatalogueCanSatisfyEndTheRunWithTheirStep) {
  // The first number is the record length, the second the key field's width: 35 does not fit in
  // 34, and 40000 exceeds 32767, the largest 16-bit signed integer.
  const UnsatisfiableCase cases[] = {
      {"-1,32,80\r\n", "Illegal function call in line 390"},
      {"34,35,80\r\n", "FIELD overflow in line 400"},
      {"34,-1,80\r\n", "Illegal function call in line 400"},
      {"34,40000,80\r\n", "Overflow in line 400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameterFile);
    FakeMachine machine("LIB.DAT\n");
    machine.files.setFile("merv.par", c.parameterFile);
    EXPECT_EQ(machine.run(), 1);
    std::string screen = machine.screen();
    EXPECT_NE(screen.find(std::string("LIB.DAT\n\n") + c.report + "\n\n"), std::string::npos)
        << screen;
  }
}

TEST(StartUp, KeyFieldAsWideAsTheRecordAndRecordLengthZeroAreAccepted) {
  // 34 in 34 is the widest key that fits. A length of 0 still accepts a key of 128, so it is not
  // taken as a record without bytes.
  for (const char* parameters : {"34,34,80\r\n", "0,128,80\r\n"}) {
    SCOPED_TRACE(parameters);
    FakeMachine machine("LIB.DAT\n");
    machine.files.setFile("merv.par", parameters);
    EXPECT_EQ(machine.run(), 130);
    EXPECT_NE(machine.screen().find(testing::reportPrompt("")), std::string::npos);
  }
}

}  // namespace
}  // namespace merv
