#pragma once
// The rule for a DOS file name that merv-catalogue takes from a list, and that tells a name
// that merv did not look up from prose and headings: at most 8 characters, then at most a
// point and 3 characters; and the layout of a directory listing's line.

#include <algorithm>
#include <string_view>

#include "bytes/file_name_layout.h"

namespace merv {

// Column 10 of a listing line, counted from 0.
inline constexpr std::size_t kListingExtensionColumn = file_name::kExtensionColumn - 1;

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
      columnsFrom(kListingExtensionColumn).substr(0, file_name::kExtensionCharacters);
  const std::string_view after = columnsFrom(file_name::kLaidOutLength).substr(0, 1);
  const std::size_t extensionEnd = std::min(extension.find(' '), extension.size());
  return blank(gap) && blank(extension.substr(extensionEnd)) &&
         extension.find('.') == std::string_view::npos && blank(after);
}

// Why `word` is no such name, or nothing where it is one.
constexpr std::string_view dosNameProblem(std::string_view word) {
  const std::size_t point = word.find('.');
  if (point == std::string_view::npos) {
    if (word.empty()) return "no name";
    return word.size() > file_name::kNameCharacters ? "name longer than 8 characters" : "";
  }
  if (point > file_name::kNameCharacters) return "more than 8 characters before the point";
  if (point == 0) return "no name before the point";
  std::string_view extension = word.substr(point + 1);
  if (extension.find('.') != std::string_view::npos) return "more than one point";
  if (extension.size() > file_name::kExtensionCharacters) {
    return "extension longer than 3 characters";
  }
  return "";
}

}  // namespace merv
