#pragma once
// A list as the command line names it: standard input, or a file whose own name says which
// disk it lists.

#include <string>
#include <string_view>

#include "platform/files/file_system.h"  // kStandardInputName, under which a list is standard input

namespace merv {

// Whether the argument names standard input: "-", /dev/stdin, /dev/fd/0, /proc/self/fd/0.
bool readsStandardInput(std::string_view argument);

// A list's own name: its file name without folder and extension, in upper case
// ("lists/disk017.txt" gives "DISK017"; a name that begins with its only point keeps it).
std::string listOwnName(std::string_view name);

}  // namespace merv
