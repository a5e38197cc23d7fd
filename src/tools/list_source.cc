#include "tools/list_source.h"

#include <algorithm>
#include <array>

#include "bytes/letter_case.h"

namespace merv {

namespace {
constexpr std::array<std::string_view, 4> kStandardInputNames = {"-", kStandardInputName,
                                                                 "/dev/fd/0", "/proc/self/fd/0"};
}  // namespace

bool readsStandardInput(std::string_view argument) {
  return std::find(kStandardInputNames.begin(), kStandardInputNames.end(), argument) !=
         kStandardInputNames.end();
}

std::string listOwnName(std::string_view name) {
  std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::size_t point = name.rfind('.');
  if (point != std::string_view::npos && point > 0) name = name.substr(0, point);
  return upperCased(name);
}

}  // namespace merv
