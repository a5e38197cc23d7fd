#pragma once
// The file names of a diskette: at most eight characters before the point and three after
// it. A directory listing and the catalogue's key lay a name out in twelve columns: the name
// from column 1, blanks up to column 9, the extension from column 10.

#include <cstddef>

namespace merv::file_name {

inline constexpr std::size_t kNameCharacters = 8;
inline constexpr std::size_t kExtensionCharacters = 3;
inline constexpr std::size_t kExtensionColumn = kNameCharacters + 2;  // counted from 1
inline constexpr std::size_t kLaidOutLength = kExtensionColumn - 1 + kExtensionCharacters;

}  // namespace merv::file_name
