#pragma once
// A list as the command line names it: standard input, or a file whose name and folder say
// which disk it lists.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"  // kStandardInputName, under which a list is standard input

namespace merv {

// The most characters of a disk's tag in a record.
inline constexpr std::size_t kMostTagCharacters = 12;

// Whether the argument names standard input: "-", /dev/stdin, /dev/fd/0, /proc/self/fd/0.
bool readsStandardInput(std::string_view argument);

// A tag made from where a list is: blanks around it dropped, upper-cased, cut to 12
// characters, a control character as "?".
std::string derivedTag(std::string_view text);

// A list's own name: its file name without folder and extension ("lists/disk017.txt" gives
// "disk017"; a name that begins with its only point keeps it).
std::string listOwnName(std::string_view name);

// The name of the folder that holds the list, `currentFolder` for a name without one.
std::string listFolderName(std::string_view name, std::string_view currentFolder);

// For each list, the path of its folder below the folder that all the lists share, its parts
// joined by "\" ("cdrom/BEEHIVE/GAMES/00-INDEX.TXT" and "cdrom/SIMTEL/00-INDEX.TXT" give
// "BEEHIVE\GAMES" and "SIMTEL"); the folder's own name for a list in that shared folder.
std::vector<std::string> listPathsBelowTop(const std::vector<std::string>& names,
                                           std::string_view currentFolder);

}  // namespace merv
