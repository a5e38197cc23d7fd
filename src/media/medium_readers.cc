#include "media/medium_readers.h"

#include <array>
#include <string>

#include "failure/failure.h"
#include "media/arc_directory.h"
#include "media/archive_directory.h"
#include "media/fat_volume.h"
#include "media/lbr_directory.h"

namespace merv {

namespace {

ArchiveLister* archiveListerOf(const MediumLibraries& libraries) {
  return libraries.archives != nullptr ? libraries.archives->lister() : nullptr;
}

// An archive whose mark is its own: what the lister reads of it, damaged where it cannot.
std::optional<MediumDirectory> readListedArchive(InputFile& file,
                                                 const MediumLibraries& libraries) {
  ArchiveLister* lister = archiveListerOf(libraries);
  if (lister == nullptr) {
    return MediumDirectory{std::string(kUnknownArchiveFormat), "", {},
                           std::string(kArchiveLibraryMissing)};
  }
  return readArchiveDirectory(*lister, file);
}

// A mark that other files carry too: an archive only when the lister knows the format.
std::optional<MediumDirectory> readPossibleArchive(InputFile& file,
                                                   const MediumLibraries& libraries) {
  ArchiveLister* lister = archiveListerOf(libraries);
  if (lister == nullptr) return std::nullopt;
  MediumDirectory directory = readArchiveDirectory(*lister, file);
  if (directory.kind == kUnknownArchiveFormat) return std::nullopt;
  return directory;
}

constexpr std::array kReaders{
    MediumReader{&looksLikeFatVolume,
                 [](InputFile& file, const MediumLibraries&) { return readFatVolume(file); }},
    MediumReader{&looksLikeListedArchive, &readListedArchive},
    MediumReader{&looksLikeArcArchive,
                 [](InputFile& file, const MediumLibraries&) {
                   return std::optional<MediumDirectory>(readArcDirectory(file));
                 }},
    MediumReader{&looksLikeLbrLibrary,
                 [](InputFile& file, const MediumLibraries&) {
                   return std::optional<MediumDirectory>(readLbrDirectory(file));
                 }},
    MediumReader{&mayBeListedArchive, &readPossibleArchive},
};

// The file's first bytes; nothing when they cannot be read, so that such a file is read,
// and fails, as a listing would.
std::optional<std::string> headOf(InputFile& file) {
  std::string head(kMediumHeadBytes, '\0');
  try {
    head.resize(file.readAt(0, head.data(), head.size()));
  } catch (const Failure&) {
    return std::nullopt;
  }
  return head;
}

}  // namespace

std::span<const MediumReader> mediumReaders() { return kReaders; }

std::optional<MediumDirectory> readMedium(InputFile& file, const MediumLibraries& libraries) {
  const std::optional<std::string> head = headOf(file);
  if (!head) return std::nullopt;
  for (const MediumReader& reader : mediumReaders()) {
    if (!reader.recognises(*head)) continue;
    if (std::optional<MediumDirectory> medium = reader.read(file, libraries)) return medium;
  }
  return std::nullopt;
}

}  // namespace merv
