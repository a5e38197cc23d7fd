#pragma once
// The rule for a DOS file name that merv-catalogue takes from a list, and that tells a name
// that merv did not look up from prose and headings: at most 8 characters, then at most a
// point and 3 characters.

#include <algorithm>
#include <string_view>

namespace merv {

inline constexpr std::size_t kDosNameLength = 8;
inline constexpr std::size_t kDosExtensionLength = 3;

inline constexpr std::size_t kListingExtensionColumn = 9;  // column 10, counted from 0

// The line (it begins with a name of `nameLength` characters, 8 at most) is laid out as a
// directory listing: the columns between the name and the extension are blank, and the
// extension, if any, begins in column 10, holds no point and is followed by a blank or the
// end of the line.
constexpr bool fitsListingLayout(std::string_view line, std::size_t nameLength) {
  auto blank = [](std::string_view text) { return text.find_first_not_of(' ') == text.npos; };
  auto columnsFrom = [&line](std::size_t from) {
    return from < line.size() ? line.substr(from) : std::string_view();
  };
  const std::string_view gap = line.substr(nameLength, kListingExtensionColumn - nameLength);
  const std::string_view extension =
      columnsFrom(kListingExtensionColumn).substr(0, kDosExtensionLength);
  const std::string_view after =
      columnsFrom(kListingExtensionColumn + kDosExtensionLength).substr(0, 1);
  const std::size_t extensionEnd = std::min(extension.find(' '), extension.size());
  return blank(gap) && blank(extension.substr(extensionEnd)) &&
         extension.find('.') == std::string_view::npos && blank(after);
}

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
