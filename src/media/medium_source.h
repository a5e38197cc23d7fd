#pragma once
// A compare file read as a medium: a folder always, a regular file when its content is a
// medium that merv reads; nothing else is looked at (a pipe, a FIFO or a device is read as it
// comes, and a text file as before).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "media/medium_directory.h"
#include "media/medium_readers.h"
#include "platform/files/file_system.h"

namespace merv {

// The directory of the medium that the file of that name is; nothing when it is none. A
// folder that cannot be opened, or a file that cannot be read, raises the failure of its open.
std::optional<MediumDirectory> readMediumNamed(FileSystem& files, const std::string& name,
                                               const MediumLibraries& libraries = {});

// The medium in words, as a message names it: "a FAT12 volume", "a folder".
std::string mediumInWords(std::string_view kind);

// What a medium named as a compare file is, as --summary tells it.
struct MediumSummary {
  std::string kind;
  std::string label;
  std::size_t folders = 0;
  std::size_t files = 0;
  std::size_t longNames = 0;  // file lines not looked up for their long name
  std::string damage;         // empty when it was read whole
};

// A compare file opened for reading: the file itself, or, for a medium, its listing.
struct CompareSource {
  std::unique_ptr<InputFile> file;
  std::optional<MediumSummary> medium;
};

// Opens the compare file of that name; `shownName` (code page 437) names it in the line of a
// medium read only in part. Fails as the open of the file or folder fails.
CompareSource openCompareSource(FileSystem& files, const std::string& name,
                                std::string_view shownName, const MediumLibraries& libraries = {});

}  // namespace merv
