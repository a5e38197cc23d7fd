#pragma once
// The options and operands of a command line, taken apart by the system's getopt_long, so that
// clustered short options ("-n12"), "--long=value", any option order and "--" behave as in
// every Unix tool.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merv {

struct OptionDefinition {
  const char* longName;            // without the leading "--"
  char shortName;                  // 0: the option has only its long form
  const char* argument = nullptr;  // the value's name in the help (FILE); none: takes no value
  const char* help = nullptr;      // its help lines, '\n' between them
  constexpr bool takesValue() const { return argument != nullptr; }
};

struct ParsedOption {
  const OptionDefinition* definition;
  std::string value;  // empty for an option that takes none
  std::size_t index;  // the definition's place among the definitions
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
consteval const OptionDefinition& definitionNamed(
    const std::array<OptionDefinition, N>& definitions, std::string_view longName) {
  for (const OptionDefinition& definition : definitions) {
    if (std::string_view(definition.longName) == longName) return definition;
  }
  throw "no option of that name";
}

// The definitions of a program's table of options, whose rows hold each its definition as
// `option` beside what the program does with it.
template <class Row, std::size_t N>
consteval std::array<OptionDefinition, N> definitionsOf(const Row (&rows)[N]) {
  std::array<OptionDefinition, N> definitions{};
  for (std::size_t i = 0; i < N; ++i) definitions[i] = rows[i].option;
  return definitions;
}

// Takes apart `arguments` (those after the program name) by `definitions`. The first unknown
// option, or an option without its value, gives the error and stops.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const OptionDefinition> definitions);

}  // namespace merv
