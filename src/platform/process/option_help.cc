/*
 * Turns option definitions into the text of a program's help: a form for the list of options, one
 * for the synopsis, and the layout of a list entry. The functions share no state, and the caller
 * picks label and column.
 */
#include "platform/process/option_help.h"

#include <algorithm>

namespace merv {

namespace {

constexpr std::string_view kIndent = "  ";
// The room of "-c, " that an option without a short name leaves blank.
constexpr std::string_view kNoShortName = "    ";

}  // namespace

std::string optionForms(const OptionDefinition& definition) {
  std::string forms = definition.shortName != 0
                          ? std::string{'-', definition.shortName, ',', ' '}
                          : std::string(kNoShortName);
  forms += "--" + std::string(definition.longName);
  if (definition.takesValue()) forms += "=" + std::string(definition.argument);
  return forms;
}

std::string synopsisForm(const OptionDefinition& definition) {
  std::string form = definition.shortName != 0 ? std::string{'-', definition.shortName}
                                               : "--" + std::string(definition.longName);
  if (definition.takesValue()) form += " " + std::string(definition.argument);
  return form;
}

std::string listEntry(std::string_view label, std::string_view help, std::size_t column) {
  std::string entry = std::string(kIndent) + std::string(label);
  std::size_t taken = entry.size();
  // A label of 10 takes 12 with its indent: column 14 keeps the help beside it, 13 sends it below.
  // Either way column - taken cannot wrap below zero.
  if (taken + kIndent.size() > column) {
    entry += '\n';
    taken = 0;
  }
  while (!help.empty()) {
    const std::size_t end = std::min(help.find('\n'), help.size());
    entry.append(column - taken, ' ');
    entry += std::string(help.substr(0, end)) + '\n';
    // The last help line may lack a newline; end + 1 would then pass the view's end.
    help.remove_prefix(std::min(end + 1, help.size()));
    taken = 0;
  }
  return entry;
}

}  // namespace merv
