#include "platform/process/command_line.h"

#include <getopt.h>

namespace merv {

namespace {

// The short options as getopt wants them: a leading ':' so that a missing value is told from
// an unknown option, and ':' behind each option that takes a value.
std::string shortOptions(std::span<const OptionDefinition> definitions) {
  std::string letters = ":";
  for (const OptionDefinition& definition : definitions) {
    if (definition.shortName == 0) continue;
    letters += definition.shortName;
    if (definition.takesValue()) letters += ':';
  }
  return letters;
}

// An option with a long form only is returned by getopt_long as a code beyond every character:
// its place among the definitions, raised by this base.
constexpr int kLongOnlyBase = 0x100;

std::vector<option> longOptions(std::span<const OptionDefinition> definitions) {
  std::vector<option> table;
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const OptionDefinition& definition = definitions[i];
    int code = definition.shortName != 0 ? definition.shortName
                                         : kLongOnlyBase + static_cast<int>(i);
    int argument = definition.takesValue() ? required_argument : no_argument;
    table.push_back({definition.longName, argument, nullptr, code});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

// The place of the definition that getopt_long returned `code` for: only codes of the table
// come here, '?' and ':' being taken before.
std::size_t indexFor(int code, std::span<const OptionDefinition> definitions) {
  if (code >= kLongOnlyBase) return static_cast<std::size_t>(code - kLongOnlyBase);
  std::size_t index = 0;
  while (index + 1 < definitions.size() && definitions[index].shortName != code) ++index;
  return index;
}

// The option that getopt stopped at, as the user wrote it. A long option's word is the one
// before optind; a short one may stand inside a cluster, so its letter is named.
std::string offending(const std::vector<char*>& argv, int index, int letter) {
  std::string word = index >= 1 && argv[static_cast<std::size_t>(index - 1)] != nullptr
                         ? argv[static_cast<std::size_t>(index - 1)]
                         : "";
  if (word.rfind("--", 0) == 0) return word.substr(0, word.find('='));
  if (letter > 0 && letter < kLongOnlyBase) return std::string("-") + static_cast<char>(letter);
  return word;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const OptionDefinition> definitions) {
  std::vector<std::string> words{"program"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string letters = shortOptions(definitions);
  const std::vector<option> table = longOptions(definitions);

  CommandLine line;
  optind = 0;  // a fresh scan, also when called more than once in a process
  opterr = 0;  // errors are worded here, in one line
  const int argc = static_cast<int>(words.size());
  for (;;) {
    int code = getopt_long(argc, argv.data(), letters.c_str(), table.data(), nullptr);
    if (code == -1) break;
    if (code == '?' || code == ':') {
      line.error = (code == '?' ? "unknown option '" : "option '") +
                   offending(argv, optind, optopt) +
                   (code == '?' ? "'" : "' needs a value");
      return line;
    }
    const std::size_t index = indexFor(code, definitions);
    line.options.push_back({&definitions[index], optarg != nullptr ? optarg : "", index});
  }
  // getopt has moved the operands behind the options, in their order.
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  return line;
}

}  // namespace merv
