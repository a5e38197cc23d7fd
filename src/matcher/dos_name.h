#pragma once
// The rule for a DOS file name that merv-catalogue takes from a list, and that tells a name
// that merv did not look up from prose and headings: at most 8 characters, then at most a
// point and 3 characters.

#include <string_view>

namespace merv {

inline constexpr std::size_t kDosNameLength = 8;
inline constexpr std::size_t kDosExtensionLength = 3;

// Why `word` is no such name, or nothing where it is one.
constexpr std::string_view dosNameProblem(std::string_view word) {
  const std::size_t point = word.find('.');
  if (point == std::string_view::npos) {
    if (word.empty()) return "no name";
    return word.size() > kDosNameLength ? "name longer than 8 characters" : "";
  }
  if (point > kDosNameLength) return "more than 8 characters before the point";
  if (point == 0) return "no name before the point";
  std::string_view extension = word.substr(point + 1);
  if (extension.find('.') != std::string_view::npos) return "more than one point";
  if (extension.size() > kDosExtensionLength) return "extension longer than 3 characters";
  return "";
}

}  // namespace merv
