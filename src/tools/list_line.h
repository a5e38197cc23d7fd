#pragma once
// One line of a catalogue list: a file name, in either form a user has at hand, and its
// description.

#include <cstddef>
#include <string>
#include <string_view>

#include "bytes/file_name_layout.h"

namespace merv {

// A file name in the catalogue's key layout: the name left-aligned in 8 positions, a blank,
// the extension left-aligned in 3.
inline constexpr std::size_t kFileNameKeyLength = file_name::kLaidOutLength;

struct ListLine {
  enum class Kind { Entry, Ignored, Skipped };
  Kind kind = Kind::Ignored;
  std::string fileKey;      // Entry: the upper-cased name in the key layout
  std::string description;  // Entry: the text after the name, as it stands
  bool lowerCase = false;   // Entry: the name held lower-case letters, upper-cased in fileKey
  std::string_view reason;  // Skipped: why the line names no file merv can look up
};

// Reads a line (its tabs already expanded, in code page 437) in one of three forms: a dotted
// name, the point in its first word, followed by blanks and a description; a directory-listing
// line without a point, the name in columns 1 to 8, a blank, the extension in 10 to 12 and a
// blank or the end of the line in column 13, the description from there on; or any other
// first word without a point, a name without an extension, followed by its description.
// Empty and all-blank lines, and lines whose first non-blank is "#", are Ignored; a line whose
// name cannot be a file name that merv looks up, or that a listing shows as a folder ("<DIR>"
// where the size would be), is Skipped.
ListLine parseListLine(std::string_view line);

}  // namespace merv
