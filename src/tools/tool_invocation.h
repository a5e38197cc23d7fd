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
  enum class Command { Build, Add, Check, Help, Version };
  // How much a build says on standard error besides its errors.
  enum class Verbosity { Quiet, Summary, EveryLine };
  // Where a build finds the tag of each list's disk.
  enum class DiskSource { List, Folder, Path, Volume };
  Command command = Command::Help;
  std::optional<int> recordLength;
  std::optional<int> keyWidth;
  bool force = false;               // build: replace a file that does not look like a catalogue
  bool allowEmpty = false;          // build: a catalogue of no records is what is wanted
  std::optional<std::string> disk;  // build: this tag after each file's name
  std::optional<DiskSource> diskFrom;  // build: each list's own tag there
  bool noDescription = false;          // build: the tag alone after the name
  Verbosity verbosity = Verbosity::Summary;
  std::vector<std::string> files;  // build, add: LIST... and CATALOGUE; check: CATALOGUE
  std::string error;               // a usage error in one line, or empty
  friend bool operator==(const ToolInvocation&, const ToolInvocation&) = default;
};

// What an option sets: a flag (set when given), a whole number or a text (its value), the
// verbosity (to this one); none for --help and --version, which stand for the whole command.
// A source of the disk's tag is taken from the value, or is the one of the row.
using ToolField =
    std::variant<std::monostate, bool ToolInvocation::*, std::optional<int> ToolInvocation::*,
                 std::optional<std::string> ToolInvocation::*, ToolInvocation::Verbosity,
                 std::optional<ToolInvocation::DiskSource> ToolInvocation::*,
                 ToolInvocation::DiskSource>;

// A row of merv-catalogue's table of options.
struct ToolOption {
  enum class Scope { Build, Both };  // the commands it is for: build and add, or all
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
