/*
 * Turns the arguments of merv-catalogue into a ToolInvocation, and builds the usage text from the
 * same option table. Parsing goes in a fixed order: help or version first, then errors of the
 * command line, the command with its files, the options one by one, and last the pairs that
 * exclude each other. The command has to be known before the options, because some are refused for
 * check. A failure comes back as an invocation with `error` set and nothing else filled in.
 */
#include "tools/tool_invocation.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "platform/process/command_line.h"
#include "platform/process/option_help.h"
#include "tools/record_layout.h"

namespace merv {

namespace {

using Command = ToolInvocation::Command;
using Verbosity = ToolInvocation::Verbosity;
using DiskSource = ToolInvocation::DiskSource;

using Scope = ToolOption::Scope;

// Both rows that use this text must stay next to each other in kTable, as optionList joins only
// neighbours.
constexpr const char* kRecordShapeHelp =
    "R and K default to those of ./merv.par when present,\n"
    "else 34 and 32, as in merv.";

// merv-catalogue's options, one row each: its definition (long name; short name or 0; the
// value's name, or nullptr for none; its help lines, '\n' between them, short enough that the
// text stays within 80 columns), the field it sets (none: --help and --version, which stand
// for the whole command and have no help line, as the synopsis shows them), and the commands
// it is for (Build, which is build and add, unless told). Rows side by side with the same
// help share one entry of the list. The command line is parsed by this table and --help lists
// it in its order; a new option is its row here, what it does, and its test.
constexpr ToolOption kTable[] = {
    {{"disk", 'd', "NAME",
      "NAME (up to 12 characters) after each file's name,\n"
      "the description after it"},
     &ToolInvocation::disk},
    {{"disk-from", 0, "SOURCE",
      "there a tag of each list's own, upper-cased, cut to\n"
      "12 characters: SOURCE list (its name: DISK017 for\n"
      "disk017.dir), folder (its folder's name), path (its\n"
      "folder's path below the folder all lists share) or\n"
      "volume (the label of its Volume in drive line)"},
     &ToolInvocation::diskFrom},
    {{"disk-from-list", 0, nullptr, "--disk-from=list"}, DiskSource::List},
    {{"no-description", 0, nullptr, "the name and the tag alone"},
     &ToolInvocation::noDescription},
    {{"force", 'f', nullptr, "replace a CATALOGUE that does not look like one"},
     &ToolInvocation::force},
    {{"allow-empty", 0, nullptr, "write no records when the lists name no file"},
     &ToolInvocation::allowEmpty},
    {{"quiet", 'q', nullptr, "nothing on standard error but errors and warnings"},
     Verbosity::Quiet},
    {{"verbose", 'v', nullptr, "each skipped line too, with its number"}, Verbosity::EveryLine},
    {{"record-length", 0, "R", kRecordShapeHelp}, &ToolInvocation::recordLength, Scope::Both},
    {{"key-width", 0, "K", kRecordShapeHelp}, &ToolInvocation::keyWidth, Scope::Both},
    {{"help", 'h'}, {}},
    {{"version", 0}, {}},
};
// takeOption uses a parsed option's index directly as a row of kTable, so the definitions must
// stand in the table's order.
constexpr auto kOptions = definitionsOf(kTable);

static_assert(listsEachWithItsHelp(kTable), "an option that sets a field needs its help line");

// References into kOptions, the very array that parseCommandLine is given. Parsed options are
// recognised by comparing addresses with these, so a copy of a definition would never match.
constexpr const OptionDefinition& kDisk = definitionNamed(kOptions, "disk");
constexpr const OptionDefinition& kDiskFromList = definitionNamed(kOptions, "disk-from-list");
constexpr const OptionDefinition& kDiskFrom = definitionNamed(kOptions, "disk-from");
constexpr const OptionDefinition& kQuiet = definitionNamed(kOptions, "quiet");
constexpr const OptionDefinition& kVerbose = definitionNamed(kOptions, "verbose");
constexpr const OptionDefinition& kHelp = definitionNamed(kOptions, "help");
constexpr const OptionDefinition& kVersion = definitionNamed(kOptions, "version");

// Where the help lines of the lists of options begin.
constexpr std::size_t kHelpColumn = 24;

// Printed as it stands, with its line breaks set by hand. It describes behaviour that lives in
// other code, so a change to the forms of a list line or to the commands needs a change here too.
constexpr std::string_view kWhatItDoes =
    "\n"
    "build  reads each LIST to its end (a file, a pipe, - for standard input),\n"
    "       one file a line: a dotted name followed by blanks and a description\n"
    "       (COMMAND.COM  DOS 3.3), a directory-listing line (name in columns 1 to\n"
    "       8, extension in 10 to 12), or a name without a point and its\n"
    "       description (README  read me first). Indented lines that begin with |\n"
    "       or +, and any indented lines under an entry that carries a date, a time\n"
    "       and a size (BBS file lists), continue the entry's description.\n"
    "       Where most entry lines of a list carry a size and a date, or a date, a\n"
    "       time and a size, behind the name, only lines laid out so are entries,\n"
    "       and the text after those columns is the description. Column headings,\n"
    "       rules, path: and Directory of lines are never entries.\n"
    "       It writes CATALOGUE: one record of R bytes a file, its first K bytes\n"
    "       the key field (the name in upper case, laid out as merv searches for\n"
    "       it, the disk's tag where one is asked for, and the description), the\n"
    "       records of all lists sorted together by key field. UTF-8 lines become\n"
    "       code page 437. Blank lines and lines beginning with # are ignored;\n"
    "       folders (<DIR>) and lines that name no file merv can look up are\n"
    "       skipped and counted. CATALOGUE is replaced in one step once the new one\n"
    "       is whole and on the disk; after any failure, or a signal that comes\n"
    "       before the new one is in place, it is as it was.\n"
    "add    adds the records of each LIST to those of CATALOGUE, sorted together, as\n"
    "       build makes them; a record the catalogue holds byte for byte already is\n"
    "       not added again. CATALOGUE must be a good catalogue; it is replaced as\n"
    "       build replaces it.\n"
    "check  verifies that CATALOGUE holds whole records in ascending order of\n"
    "       their key fields, and counts its records and repeated key fields.\n"
    "       Exit status 0 for a good catalogue, 1 otherwise, 130 when a signal\n"
    "       stopped the check.\n"
    "\n";
constexpr std::string_view kOptionsAnywhere = "Options may stand anywhere; -- ends them.\n";

// The options of `scope` as its synopsis names them: " [--record-length R] [--key-width K]".
std::string synopsisOf(Scope scope) {
  // Each option brings its own leading blank, so the result can be put right behind a word, and an
  // empty result leaves no stray blank.
  std::string synopsis;
  for (const ToolOption& row : kTable) {
    if (isListed(row) && row.scope == scope) synopsis += " [" + synopsisForm(row.option) + "]";
  }
  return synopsis;
}

// The entries of the options of `scope`, those side by side with the same help in one.
std::string optionList(Scope scope) {
  std::string list;
  // Collects the forms of neighbouring rows until the last row with the same help is reached, and
  // is then written as one entry and emptied. --record-length R waits here, --key-width K is added
  // behind a comma, and both share one help text.
  std::string forms;
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    const ToolOption& row = kTable[i];
    if (!isListed(row) || row.scope != scope) continue;
    const std::string these = optionForms(row.option);
    // From the second form on, whatever stands before the first "-" is dropped, so that only the
    // first form keeps its indentation.
    forms += forms.empty() ? these : ", " + these.substr(these.find('-'));
    // The bound is tested first, as the last row has no next one to read. Help texts are compared
    // by content, so two equal literals at different addresses also share an entry.
    const bool sharesNext = i + 1 < std::size(kTable) && kTable[i + 1].scope == scope &&
                            isListed(kTable[i + 1]) &&
                            std::string_view(kTable[i + 1].option.help) == row.option.help;
    if (sharesNext) continue;
    list += listEntry(forms, row.option.help, kHelpColumn);
    forms.clear();
  }
  return list;
}

// A whole number of 0 to 32767 written in decimal digits.
std::optional<int> optionValue(std::string_view text) {
  int value = 0;
  // from_chars skips no blanks and takes no "+", and it reports an empty text or a number too
  // large for int as an error. Comparing `end` refuses leftovers: 34.5 stops at the point and 12x
  // at the x. A minus sign is read, hence the test for values below 0. Zero passes for both
  // options here, though checkedLayout accepts it only as a key width.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > kMaxRecordLength) {
    return std::nullopt;
  }
  return value;
}

struct NamedSource {
  std::string_view name;
  DiskSource source;
};
constexpr NamedSource kDiskSources[] = {{"list", DiskSource::List},
                                        {"folder", DiskSource::Folder},
                                        {"path", DiskSource::Path},
                                        {"volume", DiskSource::Volume}};

// Names match exactly, in lower case; any other spelling gives nothing, which takeDiskSource turns
// into the error.
std::optional<DiskSource> diskSource(std::string_view name) {
  for (const NamedSource& named : kDiskSources) {
    if (named.name == name) return named.source;
  }
  return std::nullopt;
}

// The source of the tag; the reason when it is unknown or a second, other one.
std::string takeDiskSource(std::optional<DiskSource> source, ToolInvocation& invocation) {
  if (!source) return "--disk-from takes list, folder, path or volume";
  // Naming the same source twice is accepted: --disk-from-list with --disk-from=list agrees, while
  // --disk-from=list with --disk-from=folder is refused. The empty optional has to be tested
  // first, or the first source given would already count as a second one.
  if (invocation.diskFrom && invocation.diskFrom != source) {
    return "--disk-from names two sources of the tag";
  }
  invocation.diskFrom = source;
  return {};
}

// Starts from a fresh invocation, so that none of the options or files taken before the error
// reach the caller.
ToolInvocation usageError(std::string error) {
  ToolInvocation invocation;
  invocation.error = std::move(error);
  return invocation;
}

// The command and its files from the operands.
ToolInvocation commandOf(const std::vector<std::string>& operands) {
  if (operands.empty()) return usageError("needs a command, build, add or check");
  ToolInvocation invocation;
  const std::string& command = operands[0];
  if (command == "build") {
    invocation.command = Command::Build;
  } else if (command == "add") {
    invocation.command = Command::Add;
  } else if (command == "check") {
    invocation.command = Command::Check;
  } else {
    return usageError("unknown command '" + command + "'");
  }
  // The files keep their order on the command line: for build and add the last one is CATALOGUE
  // and those before it are the lists, hence at least two; for check the only one is CATALOGUE.
  invocation.files.assign(operands.begin() + 1, operands.end());
  if (invocation.command != Command::Check && invocation.files.size() < 2) {
    return usageError(command + " needs at least one LIST and the CATALOGUE");
  }
  if (invocation.command == Command::Check && invocation.files.size() != 1) {
    return usageError("check needs CATALOGUE");
  }
  return invocation;
}

std::string optionName(const OptionDefinition& definition) {
  return "--" + std::string(definition.longName);
}

// Takes one option into the field its row names; the reason when its value or its command is
// wrong.
std::string takeOption(const ParsedOption& option, ToolInvocation& invocation) {
  const ToolOption& row = kTable[option.index];
  // Relies on commandOf having set the command already. --force with check is refused here, while
  // the rows of Scope::Both pass for every command.
  if (row.scope == Scope::Build && invocation.command == Command::Check) {
    return optionName(row.option) + " is for build and add";
  }
  // The type held in the row's field decides what happens. A pointer to a member names where the
  // option's value goes; a plain Verbosity or DiskSource is itself the value to store. A type
  // without a branch here is ignored silently, so a new kind of field needs a branch of its own.
  auto take = [&invocation, &option, &row](auto field) -> std::string {
    using Field = decltype(field);
    if constexpr (std::is_same_v<Field, bool ToolInvocation::*>) {
      invocation.*field = true;
    } else if constexpr (std::is_same_v<Field, std::optional<int> ToolInvocation::*>) {
      std::optional<int> value = optionValue(option.value);
      if (!value) return optionName(row.option) + " needs a whole number from 0 to 32767";
      // A repeated option overwrites the earlier one: --record-length 34 --record-length 64 leaves
      // 64.
      invocation.*field = value;
    } else if constexpr (std::is_same_v<Field, std::optional<std::string> ToolInvocation::*>) {
      invocation.*field = option.value;
    } else if constexpr (std::is_same_v<Field, Verbosity>) {
      // --quiet and --verbose write the same field, so the later one wins and the invocation no
      // longer shows that both were given. That is why conflictOf looks at the parsed options
      // instead.
      invocation.verbosity = field;
    } else if constexpr (std::is_same_v<Field, std::optional<DiskSource> ToolInvocation::*>) {
      // An unknown name arrives as an empty optional and becomes the error there, so both ways to
      // name a source go through the same check for a second one.
      return takeDiskSource(diskSource(option.value), invocation);
    } else if constexpr (std::is_same_v<Field, DiskSource>) {
      return takeDiskSource(field, invocation);
    }
    return {};
  };
  return std::visit(take, row.field);
}

// Options that say opposite things.
std::string conflictOf(const std::vector<ParsedOption>& options) {
  auto given = [&options](const OptionDefinition& definition) {
    for (const ParsedOption& option : options) {
      if (option.definition == &definition) return true;
    }
    return false;
  };
  if (given(kQuiet) && given(kVerbose)) return "--quiet and --verbose exclude each other";
  // --disk-from together with --disk-from-list is not tested here, since takeDiskSource has
  // already compared their sources.
  if (given(kDisk) && (given(kDiskFromList) || given(kDiskFrom))) {
    return "--disk and --disk-from exclude each other";
  }
  return {};
}

}  // namespace

std::span<const ToolOption> toolOptionTable() { return kTable; }

std::string toolUsageText() {
  // No blank follows "check" because synopsisOf begins with one. The two option lists are split by
  // scope, so a row appears under the heading of the commands that accept it.
  return "Usage: merv-catalogue build [options] LIST... CATALOGUE\n"
         "       merv-catalogue add [options] LIST... CATALOGUE\n"
         "       merv-catalogue check" + synopsisOf(Scope::Both) + " CATALOGUE\n"
         "       merv-catalogue " + aloneSynopsis(kTable) + "\n" + std::string(kWhatItDoes) +
         "Options of build and add:\n" + optionList(Scope::Build) + "Options of all:\n" +
         optionList(Scope::Both) + std::string(kOptionsAnywhere);
}

ToolInvocation parseToolInvocation(const std::vector<std::string>& arguments) {
  CommandLine line = parseCommandLine(arguments, kOptions);
  // Runs before line.error is looked at, so a parsed --help or --version wins over a faulty
  // command line and needs no command. When both are given, the first one decides; all other
  // options are dropped with the fresh invocation.
  for (const ParsedOption& option : line.options) {
    if (option.definition == &kHelp || option.definition == &kVersion) {
      ToolInvocation invocation;
      invocation.command = option.definition == &kHelp ? Command::Help : Command::Version;
      return invocation;
    }
  }
  if (!line.error.empty()) return usageError(line.error);

  ToolInvocation invocation = commandOf(line.operands);
  if (!invocation.error.empty()) return invocation;
  // Options are taken in the order they were given, and the first problem ends the parse, so the
  // user sees one error at a time. A bad value is therefore reported before a conflict between
  // options.
  for (const ParsedOption& option : line.options) {
    if (std::string problem = takeOption(option, invocation); !problem.empty()) {
      return usageError(problem);
    }
  }
  if (std::string conflict = conflictOf(line.options); !conflict.empty()) {
    return usageError(conflict);
  }
  return invocation;
}

}  // namespace merv
