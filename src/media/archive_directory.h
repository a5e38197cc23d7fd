#pragma once
// The directory of an archive or a CD-ROM image that a library lists (ZIP, LHA, 7z, RAR, CAB,
// tar, cpio, ISO 9660), as a medium's directory.
//
// Paths are split at '/' (or '\') into folders; empty and "." parts are dropped and ".." goes up a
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

// Whether the first bytes of a file carry the mark of an archive format the lister reads:
// ZIP, LHA, 7z, RAR, CAB, or an ISO 9660 image (CD001 at byte 32769).
bool looksLikeListedArchive(std::string_view head);
// ... or one of the marks that other files may carry too, a cpio archive's, a tar's "ustar"
// at byte 257, or a compressed stream's (which may hold a tar): such a file is an archive
// only when the lister reads it.
bool mayBeListedArchive(std::string_view head);

// What the lister says of a file whose format it does not know.
inline constexpr std::string_view kUnknownArchiveFormat = "archive";

// Most entries and name bytes read of one directory: an archive that claims more is listed as
// far as that and called damaged, so a hostile one costs bounded memory.
inline constexpr std::size_t kMostArchiveEntries = 4'000'000;
inline constexpr std::size_t kMostArchiveNameBytes = 256u << 20;

MediumDirectory readArchiveDirectory(ArchiveLister& lister, InputFile& file);

}  // namespace merv
