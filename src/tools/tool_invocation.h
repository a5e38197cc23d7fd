#pragma once
// merv-catalogue's command line: the command, the options that shape the records and the
// build, the files. The table of options in tool_invocation.cc says which option sets what,
// and writes --help.

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/process/command_line.h"

namespace merv {

struct ToolInvocation {
  enum class Command { Build, Check, Help, Version };
  // How much a build says on standard error besides its errors.
  enum class Verbosity { Quiet, Summary, EveryLine };
  Command command = Command::Help;
  std::optional<int> recordLength;
  std::optional<int> keyWidth;
  bool force = false;               // build: replace a file that does not look like a catalogue
  bool allowEmpty = false;          // build: a catalogue of no records is what is wanted
  std::optional<std::string> disk;  // build: this text in place of each entry's description
  bool diskFromList = false;        // build: each list's own name in place of it
  Verbosity verbosity = Verbosity::Summary;
  std::vector<std::string> files;  // build: LIST... and CATALOGUE; check: CATALOGUE
  std::string error;               // a usage error in one line, or empty
  friend bool operator==(const ToolInvocation&, const ToolInvocation&) = default;
};

// What an option sets: a flag (set when given), a whole number or a text (its value), the
// verbosity (to this one); none for --help and --version, which stand for the whole command.
using ToolField =
    std::variant<std::monostate, bool ToolInvocation::*, std::optional<int> ToolInvocation::*,
                 std::optional<std::string> ToolInvocation::*, ToolInvocation::Verbosity>;

// A row of merv-catalogue's table of options.
struct ToolOption {
  enum class Scope { Build, Both };  // the commands it is for
  OptionDefinition option;
  ToolField field;
  Scope scope = Scope::Build;
};

// merv-catalogue's options, in the order of --help.
std::span<const ToolOption> toolOptionTable();

// The usage text of `merv-catalogue --help`.
std::string toolUsageText();

// Takes apart `arguments` (those after the program name) by the usual rules of getopt_long:
// options before, between and after the operands, "--option=value" or "--option value", "--"
// ends the options. The first of --help and --version stands for the whole command line, as
// long as no bad option comes before it.
ToolInvocation parseToolInvocation(const std::vector<std::string>& arguments);

}  // namespace merv
