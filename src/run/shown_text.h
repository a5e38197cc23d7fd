#pragma once
// Text from outside (a name, an answer) as a message may show it: control bytes, and bytes
// that are not UTF-8, written as \xNN, so that nothing in it reaches the terminal raw.

#include <string>
#include <string_view>

namespace merv {

std::string shownText(std::string_view utf8);

}  // namespace merv
