#pragma once
// FAT12, FAT16 and FAT32 volumes: a diskette image, a volume image from its first sector, or
// the first FAT partition of a disk image with an MBR partition table. Only the boot sector,
// the FAT and the folders are read; deleted entries and the "." and ".." of each folder are
// left out; VFAT long names are kept beside the 8.3 names.
//
// A hostile volume costs at most the reading of its folders: a chain that loops, leaves the
// volume or runs into a folder read already, a folder nested too deep and an image that ends
// too soon end the reading there, with the damage said.

#include <optional>
#include <string_view>

#include "media/medium_directory.h"
#include "platform/files/file_system.h"

namespace merv {

// A FAT boot sector at the start, or an MBR that holds a FAT partition.
bool looksLikeFatVolume(std::string_view head);

// The volume's directory; nothing when an MBR's first FAT partition holds no FAT boot sector.
std::optional<MediumDirectory> readFatVolume(InputFile& file);

}  // namespace merv
