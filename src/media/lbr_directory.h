#pragma once
// The directory of a CP/M LBR library: 32-byte entries at the start of the file, each a
// status byte (00h in use, FEh deleted, FFh never used), an 8-byte name and 3-byte type
// padded with blanks, the first 128-byte sector and the sector count of the member, a CRC,
// CP/M day numbers and DOS times of creation and change, and the bytes unused in the last
// sector. The first entry, with a blank name, is the directory itself and gives its length.

#include <string_view>

#include "media/medium_directory.h"
#include "platform/files/file_system.h"

namespace merv {

// Whether the first bytes of a file are the entry of an LBR directory for itself.
bool looksLikeLbrLibrary(std::string_view head);

// The members in use, in the directory's order. A directory or a member that runs past the
// end of the file is damage: the members before it are kept.
MediumDirectory readLbrDirectory(InputFile& file);

}  // namespace merv
