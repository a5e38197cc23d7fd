// The command line taken apart as every Unix tool takes it apart.

#include "platform/process/command_line.h"

#include <gtest/gtest.h>

namespace merv {
namespace {

// The entries differ in shape on purpose: `quiet` has no third field and takes no value, while
// `record-length` has 0 for its letter and is given below by its long name.
constexpr OptionDefinition kDefinitions[] = {
    {"catalogue", 'c', "CATALOGUE"},
    {"quiet", 'q'},
    {"significant", 'n', "8|12"},
    {"record-length", 0, "R"},
};

// The options as "name=value" words, then the operands.
std::vector<std::string> taken(const std::vector<std::string>& arguments) {
  CommandLine line = parseCommandLine(arguments, kDefinitions);
  std::vector<std::string> words;
  for (const ParsedOption& option : line.options) {
    words.push_back(std::string(option.definition->longName) + "=" + option.value);
  }
  for (const std::string& operand : line.operands) words.push_back(operand);
  // The error goes last, so a case also shows which options were taken before it: `-qx` gives
  // "quiet=" and then the error.
  if (!line.error.empty()) words.push_back("error: " + line.error);
  return words;
}

TEST(CommandLine, OptionsInEveryFormAndOrderWithOperandsAfterThem) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> expected;
  };
  // In `-qn 8` the letters share one word: `q` takes no value, so `n` follows and takes the next
  // word, 8. After `--`, even `-n` is an operand, and a lone `-` is one too. A.DIR is absent from
  // the results that end in an error.
  const Case cases[] = {
      {{"-n12", "A.DIR"}, {"significant=12", "A.DIR"}},
      {{"-n", "12", "A.DIR"}, {"significant=12", "A.DIR"}},
      {{"--significant=12", "A.DIR"}, {"significant=12", "A.DIR"}},
      {{"--significant", "8", "A.DIR", "B.DIR"}, {"significant=8", "A.DIR", "B.DIR"}},
      {{"A.DIR", "-qn", "8", "B.DIR"}, {"quiet=", "significant=8", "A.DIR", "B.DIR"}},
      {{"-c", "", "A.DIR"}, {"catalogue=", "A.DIR"}},
      {{"--record-length=40"}, {"record-length=40"}},
      {{"--", "-n", "-"}, {"-n", "-"}},
      {{"-"}, {"-"}},
      {{"-x", "A.DIR"}, {"error: unknown option '-x'"}},
      {{"-qx"}, {"quiet=", "error: unknown option '-x'"}},
      {{"--bogus=1"}, {"error: unknown option '--bogus'"}},
      {{"A.DIR", "-n"}, {"error: option '-n' needs a value"}},
      {{"A.DIR", "--significant"}, {"error: option '--significant' needs a value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(taken(c.arguments), c.expected);
  }
}

}  // namespace
}  // namespace merv
