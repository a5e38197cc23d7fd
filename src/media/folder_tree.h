#pragma once
// A folder read as a medium: its tree as DIR /S shows it, each folder's entries in the byte
// order of their names, a name that fits 8.3 as its capitals and any other as a long name
// only. Symbolic links are never followed (a link is listed as a file), and the cost stays
// bounded: a tree deeper than 64 folders, one with more than a million entries, or a folder
// met again (a mount of a folder inside itself) ends the reading there, with the damage said.

#include <string>

#include "media/medium_directory.h"
#include "platform/files/file_system.h"

namespace merv {

// The tree of the folder of that name (code page 437, as the other files are named). An
// entry that cannot be read ends the reading with that damage.
MediumDirectory readFolderTree(FileSystem& files, const std::string& name);

}  // namespace merv
