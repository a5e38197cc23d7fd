#pragma once
// merv-catalogue's command line: the command, the options that shape the records, the files.

#include <optional>
#include <string>
#include <vector>

namespace merv {

struct ToolInvocation {
  enum class Command { Build, Check, Help, Version };
  Command command = Command::Help;
  std::optional<int> recordLength;
  std::optional<int> keyWidth;
  std::vector<std::string> files;  // build: LIST and CATALOGUE; check: CATALOGUE
  std::string error;               // a usage error in one line, or empty
};

// Takes apart `arguments` (those after the program name) by the usual rules of getopt_long:
// options before, between and after the operands, "--option=value" or "--option value", "--"
// ends the options. The first of --help and --version stands for the whole command line, as
// long as no bad option comes before it.
ToolInvocation parseToolInvocation(const std::vector<std::string>& arguments);

}  // namespace merv
