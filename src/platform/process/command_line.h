#pragma once
// The options and operands of a command line, taken apart by the system's getopt_long, so that
// clustered short options ("-n12"), "--long=value", any option order and "--" behave as in
// every Unix tool.

#include <span>
#include <string>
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

// Takes apart `arguments` (those after the program name) by `definitions`. The first unknown
// option, or an option without its value, gives the error and stops.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const OptionDefinition> definitions);

}  // namespace merv
