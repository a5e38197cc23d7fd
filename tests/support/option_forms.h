#pragma once
// The forms an option of a table of options can be given in on a command line.

#include <string>
#include <vector>

#include "platform/process/command_line.h"

namespace merv::testing {

// "--long", and "-s" where the option has a short form too.
inline std::vector<std::string> formsOf(const OptionDefinition& option) {
  std::vector<std::string> forms = {"--" + std::string(option.longName)};
  if (option.shortName != 0) forms.push_back(std::string{'-', option.shortName});
  return forms;
}

}  // namespace merv::testing
