#pragma once
// The media merv recognises in a regular file, by content, never by name: one row a medium,
// each a test of the file's first bytes and the reader of its directory. The first row whose
// test passes and whose reader takes the file says what the file is.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "media/medium_directory.h"
#include "platform/archives/archive_lister.h"
#include "platform/files/file_system.h"

namespace merv {

// How many of a file's first bytes the tests look at (a CD-ROM image's CD001 stands at 32769).
inline constexpr std::size_t kMediumHeadBytes = 36 * 1024;

// What a reader may need beyond the file: the lister of archives and CD-ROM images, loaded at
// the first one; none, or one that gives nothing, where the machine lacks its library.
struct MediumLibraries {
  ArchiveSupport* archives = nullptr;
};

// The damage of an archive that only the missing library could read: the checks refuse the
// file with it, naming the package to install.
inline constexpr std::string_view kArchiveLibraryMissing =
    "archives and CD-ROM images are read with libarchive, which this machine lacks "
    "(install the package libarchive13)";

struct MediumReader {
  // Whether `head` (the file's first bytes, fewer in a short file) carries the signature.
  bool (*recognises)(std::string_view head);
  // The directory; nothing when the file does not read as this medium after all (a signature
  // by chance). A read that fails part way gives what was read, with its damage.
  std::optional<MediumDirectory> (*read)(InputFile& file, const MediumLibraries& libraries);
};

std::span<const MediumReader> mediumReaders();


// The directory of the medium that the file holds, or nothing when it holds none.
std::optional<MediumDirectory> readMedium(InputFile& file, const MediumLibraries& libraries = {});

}  // namespace merv
