#include "tools/tool_invocation.h"

#include <charconv>
#include <string_view>

#include "platform/process/command_line.h"
#include "tools/record_layout.h"

namespace merv {

namespace {

using Command = ToolInvocation::Command;
using Verbosity = ToolInvocation::Verbosity;
using DiskSource = ToolInvocation::DiskSource;

constexpr OptionDefinition kOptions[] = {
    {"record-length", 0, true}, {"key-width", 0, true},       {"force", 'f', false},
    {"allow-empty", 0, false},  {"disk", 'd', true},          {"disk-from-list", 0, false},
    {"disk-from", 0, true},     {"no-description", 0, false}, {"quiet", 'q', false},
    {"verbose", 'v', false},    {"help", 'h', false},         {"version", 0, false},
};
constexpr const OptionDefinition& kRecordLength = definitionNamed(kOptions, "record-length");
constexpr const OptionDefinition& kKeyWidth = definitionNamed(kOptions, "key-width");
constexpr const OptionDefinition& kForce = definitionNamed(kOptions, "force");
constexpr const OptionDefinition& kAllowEmpty = definitionNamed(kOptions, "allow-empty");
constexpr const OptionDefinition& kDisk = definitionNamed(kOptions, "disk");
constexpr const OptionDefinition& kDiskFromList = definitionNamed(kOptions, "disk-from-list");
constexpr const OptionDefinition& kDiskFrom = definitionNamed(kOptions, "disk-from");
constexpr const OptionDefinition& kNoDescription = definitionNamed(kOptions, "no-description");
constexpr const OptionDefinition& kQuiet = definitionNamed(kOptions, "quiet");
constexpr const OptionDefinition& kVerbose = definitionNamed(kOptions, "verbose");
constexpr const OptionDefinition& kHelp = definitionNamed(kOptions, "help");
constexpr const OptionDefinition& kVersion = definitionNamed(kOptions, "version");

// A whole number of 0 to 32767 written in decimal digits.
std::optional<int> optionValue(std::string_view text) {
  int value = 0;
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

std::optional<DiskSource> diskSource(std::string_view name) {
  for (const NamedSource& named : kDiskSources) {
    if (named.name == name) return named.source;
  }
  return std::nullopt;
}

// The source of the tag; the reason when it is unknown or a second, other one.
std::string takeDiskSource(std::optional<DiskSource> source, ToolInvocation& invocation) {
  if (!source) return "--disk-from takes list, folder, path or volume";
  if (invocation.diskFrom && invocation.diskFrom != source) {
    return "--disk-from names two sources of the tag";
  }
  invocation.diskFrom = source;
  return {};
}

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

// Takes one option into the invocation; the reason when its value or its company is wrong.
std::string takeOption(const ParsedOption& option, ToolInvocation& invocation) {
  const OptionDefinition* definition = option.definition;
  if (definition == &kRecordLength || definition == &kKeyWidth) {
    std::optional<int> value = optionValue(option.value);
    if (!value) return optionName(*definition) + " needs a whole number from 0 to 32767";
    (definition == &kRecordLength ? invocation.recordLength : invocation.keyWidth) = value;
    return {};
  }
  if (invocation.command == Command::Check) {
    return optionName(*definition) + " is for build and add";
  }
  if (definition == &kForce) invocation.force = true;
  if (definition == &kAllowEmpty) invocation.allowEmpty = true;
  if (definition == &kDisk) invocation.disk = option.value;
  if (definition == &kDiskFromList) return takeDiskSource(DiskSource::List, invocation);
  if (definition == &kDiskFrom) return takeDiskSource(diskSource(option.value), invocation);
  if (definition == &kNoDescription) invocation.noDescription = true;
  if (definition == &kQuiet) invocation.verbosity = Verbosity::Quiet;
  if (definition == &kVerbose) invocation.verbosity = Verbosity::EveryLine;
  return {};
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
  if (given(kDisk) && (given(kDiskFromList) || given(kDiskFrom))) {
    return "--disk and --disk-from exclude each other";
  }
  return {};
}

}  // namespace

ToolInvocation parseToolInvocation(const std::vector<std::string>& arguments) {
  CommandLine line = parseCommandLine(arguments, kOptions);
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
