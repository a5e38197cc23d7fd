#include "tools/tool_invocation.h"

#include <charconv>
#include <string_view>

#include "platform/process/command_line.h"
#include "tools/record_layout.h"

namespace merv {

namespace {

using Command = ToolInvocation::Command;

constexpr OptionDefinition kOptions[] = {
    {"record-length", 0, true},
    {"key-width", 0, true},
    {"help", 'h', false},
    {"version", 0, false},
};
const OptionDefinition& kRecordLength = kOptions[0];
const OptionDefinition& kHelp = kOptions[2];
const OptionDefinition& kVersion = kOptions[3];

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

ToolInvocation usageError(std::string error) {
  ToolInvocation invocation;
  invocation.error = std::move(error);
  return invocation;
}

// The command and its files from the operands.
ToolInvocation commandOf(const std::vector<std::string>& operands) {
  if (operands.empty()) return usageError("needs a command, build or check");
  ToolInvocation invocation;
  const std::string& command = operands[0];
  if (command == "build") {
    invocation.command = Command::Build;
  } else if (command == "check") {
    invocation.command = Command::Check;
  } else {
    return usageError("unknown command '" + command + "'");
  }
  invocation.files.assign(operands.begin() + 1, operands.end());
  bool build = invocation.command == Command::Build;
  if (invocation.files.size() != (build ? 2u : 1u)) {
    return usageError(build ? "build needs LIST and CATALOGUE" : "check needs CATALOGUE");
  }
  return invocation;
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
    std::optional<int> value = optionValue(option.value);
    if (!value) {
      return usageError("--" + std::string(option.definition->longName) +
                        " needs a whole number from 0 to 32767");
    }
    (option.definition == &kRecordLength ? invocation.recordLength : invocation.keyWidth) = value;
  }
  return invocation;
}

}  // namespace merv
