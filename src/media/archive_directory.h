#pragma once
// The directory of an archive or a CD-ROM image that a library lists (ZIP, LHA, 7z, RAR, CAB,
// tar, cpio, ISO 9660), as a medium's directory.
//
// Paths are split at '/' into folders; empty and "." parts are dropped and ".." goes up a
// folder, never above the root, so no name leads out of the medium. A name that fits 8.3 is
// the short name in capitals; a longer one the long name alone. An ISO 9660 image is read
// twice: its level-1 names (without ";1") are the short names, and the Joliet or Rock Ridge
// names of the same files their long forms; its folders are listed in the order of their
// level-1 names, as the image's directories keep them.

#include <cstddef>
#include <string_view>

#include "media/medium_directory.h"
#include "platform/archives/archive_lister.h"
#include "platform/files/file_system.h"

namespace merv {

// Whether the first bytes of a file carry the mark of a format the lister reads. `head` holds
// at least the first 32 KiB and 6 bytes of a file that is as long.
bool looksLikeListedArchive(std::string_view head);
// How many bytes of a file's start looksLikeListedArchive looks at (an ISO 9660 image's mark
// stands at byte 32769).
inline constexpr std::size_t kListedArchiveHeadBytes = 32774;

// Most entries and name bytes read of one directory: an archive that claims more is listed as
// far as that and called damaged, so a hostile one costs bounded memory.
inline constexpr std::size_t kMostArchiveEntries = 4'000'000;
inline constexpr std::size_t kMostArchiveNameBytes = 256u << 20;

MediumDirectory readArchiveDirectory(ArchiveLister& lister, InputFile& file);

}  // namespace merv
