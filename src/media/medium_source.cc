/*
 * Decides from the file's facts and content whether a name stands for a medium. For comparing, a
 * medium's directory is rendered as listing text and served from memory in place of the file, with
 * a summary beside it; anything else is handed on as the opened file.
 */
#include "media/medium_source.h"

#include "media/archive_directory.h"
#include "media/dir_listing.h"
#include "media/folder_tree.h"
#include "media/medium_readers.h"
#include "platform/files/in_memory_file.h"

namespace merv {

std::optional<MediumDirectory> readMediumNamed(FileSystem& files, const std::string& name,
                                               const MediumLibraries& libraries) {
  const FileFacts facts = files.inspect(name);
  if (facts.kind == FileFacts::Kind::Directory) return readFolderTree(files, name);
  // Returns before the open, so a pipe or device is not opened here.
  if (facts.kind != FileFacts::Kind::Regular) return std::nullopt;
  std::unique_ptr<InputFile> file = files.openForReading(name);
  return readMedium(*file, libraries);
}

std::string mediumInWords(std::string_view kind) {
  if (kind == "folder") return "a folder";
  const std::string name(kind);
  if (kind.starts_with("FAT")) return "a " + name + " volume";
  if (kind == "ISO 9660") return "an " + name + " image";
  // Must precede the last return, which would call it an archive.
  if (kind == "LBR") return "an LBR library";
  if (kind == kUnknownArchiveFormat) return "an archive";
  return (kind == "ARC" ? "an " : "a ") + name + " archive";
}

CompareSource openCompareSource(FileSystem& files, const std::string& name,
                                std::string_view shownName, const MediumLibraries& libraries) {
  const FileFacts facts = files.inspect(name);
  std::optional<MediumDirectory> medium;
  CompareSource source;
  if (facts.kind == FileFacts::Kind::Directory) {
    medium = readFolderTree(files, name);
  } else {
    source.file = files.openForReading(name);
    // Content is looked at only in a seekable regular file; otherwise the open file goes back with
    // no summary.
    if (facts.kind != FileFacts::Kind::Regular || !source.file->seekable()) return source;
    medium = readMedium(*source.file, libraries);
    if (!medium) return source;
  }
  const MediumCounts counts = countMedium(*medium);
  source.medium = MediumSummary{medium->kind, medium->label,    counts.folders,
                                counts.files, counts.longNames, medium->damage};
  // Taken before source.file is replaced, so the listing carries the identity of the opened file,
  // or of the inspected folder, for which no file was opened.
  const FileIdentity identity = source.file ? source.file->identity() : facts.identity;
  source.file = std::make_unique<InMemoryFile>(dirListing(*medium, shownName), identity);
  return source;
}

}  // namespace merv
