#pragma once
// An entry of an archive's or an image's directory made from the name it stores: a name that
// fits 8.3 becomes the short name in capitals, any other name the long name alone.

#include <string>
#include <string_view>

#include "media/medium_directory.h"

namespace merv {

MediumEntry entryNamed(std::string folder, std::string_view name);

}  // namespace merv
