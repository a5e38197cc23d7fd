#pragma once
// The member directory of an ARC archive: a chain of member headers, each a 1Ah mark, a
// method byte, a 13-byte name (NUL-ended), the stored size, a DOS date and time, a CRC and,
// from method 2 on, the original size; the member's stored bytes follow its header, and a
// header whose method is 0 ends the chain. Only the headers are read.

#include <string_view>

#include "media/medium_directory.h"
#include "platform/files/file_system.h"

namespace merv {

// Whether the first bytes of a file look like the first member header of an ARC archive.
bool looksLikeArcArchive(std::string_view head);

// The members of the archive in their order. A chain that runs past the end of the file, a
// header without its mark or of a kind no ARC program writes is damage: the members before it
// are kept. The chain moves forward at every header, so it cannot loop.
MediumDirectory readArcDirectory(InputFile& file);

}  // namespace merv
