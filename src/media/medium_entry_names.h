#pragma once
// An entry of an archive's or an image's directory made from the name it stores: a name that
// fits 8.3 becomes the short name in capitals, any other name the long name alone.

#include <string>
#include <string_view>

#include "media/medium_directory.h"

namespace merv {

MediumEntry entryNamed(std::string folder, std::string_view name);

// A folder's part of the path of the entries inside it, as folderPathOf gives it for the
// entry that entryNamed makes of the folder's name.
std::string folderPart(std::string_view name);

}  // namespace merv
