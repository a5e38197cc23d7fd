#pragma once
// The help a program writes from its table of options: each option as its list of options and
// its synopsis show it, in the layout of every Unix tool's --help.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "platform/process/command_line.h"

namespace merv {

// The option's forms as its list shows them: "-c, --catalogue=CATALOGUE"; an option without a
// short name stands with its long name under the others': "    --lf".
std::string optionForms(const OptionDefinition& definition);

// The option as a synopsis names it: "-c CATALOGUE", "--key-width K", "-q".
std::string synopsisForm(const OptionDefinition& definition);

// One entry of a list of options: `label` two blanks in, its help lines from `column` on,
// the first beside the label where two blanks at least remain between them, else under it.
std::string listEntry(std::string_view label, std::string_view help, std::size_t column);

// The rows of a program's table of options hold each its definition as `option` and what it
// sets as `field`. A row that sets a field stands in the list of options, with its help; the
// others (--help, --version) stand for the whole command.
template <class Row>
constexpr bool isListed(const Row& row) {
  return !std::holds_alternative<std::monostate>(row.field);
}

// Whether the rows listed, and those alone, have help lines: for a static_assert on the table.
template <class Row, std::size_t N>
constexpr bool listsEachWithItsHelp(const Row (&rows)[N]) {
  return std::ranges::all_of(rows, [](const Row& row) {
    const bool helped = row.option.help != nullptr && *row.option.help != 0;
    return isListed(row) == helped;
  });
}

// "--help | --version": the rows that are not listed, by their long names.
template <class Row, std::size_t N>
std::string aloneSynopsis(const Row (&rows)[N]) {
  std::string synopsis;
  for (const Row& row : rows) {
    if (isListed(row)) continue;
    if (!synopsis.empty()) synopsis += " | ";
    synopsis += "--" + std::string(row.option.longName);
  }
  return synopsis;
}

}  // namespace merv
