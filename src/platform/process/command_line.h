#pragma once
// The options and operands of a command line, taken apart by the system's getopt_long, so that
// clustered short options ("-n12"), "--long=value", any option order and "--" behave as in
// every Unix tool.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merv {

struct OptionDefinition {
  const char* longName;  // without the leading "--"
  char shortName;        // 0: the option has only its long form
  bool takesValue;
};

struct ParsedOption {
  const OptionDefinition* definition;
  std::string value;  // empty for an option that takes none
};

struct CommandLine {
  std::vector<ParsedOption> options;  // in the order given
  std::vector<std::string> operands;  // in the order given
  std::string error;                  // a usage error in one line, or empty
};

// The definition whose long form is `longName`, found when the program is compiled, so that a
// name for an option does not hang on its place in the table: one that is not there does not
// compile.
template <std::size_t N>
consteval const OptionDefinition& definitionNamed(const OptionDefinition (&definitions)[N],
                                                  std::string_view longName) {
  for (const OptionDefinition& definition : definitions) {
    if (std::string_view(definition.longName) == longName) return definition;
  }
  throw "no option of that name";
}

// Takes apart `arguments` (those after the program name) by `definitions`. The first unknown
// option, or an option without its value, gives the error and stops.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const OptionDefinition> definitions);

}  // namespace merv
