#pragma once
// The help a program writes from its table of options: each option as its list of options and
// its synopsis show it, in the layout of every Unix tool's --help.

#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace merv
