#include "media/archive_directory.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bytes/cp437.h"
#include "bytes/letter_case.h"
#include "media/dir_listing.h"
#include "media/dos_stamp.h"
#include "media/medium_entry_names.h"

namespace merv {

namespace {

constexpr std::string_view kImageFormat = "ISO 9660";
constexpr std::uint64_t kImageMarkOffset = 32769;  // in the first volume descriptor
constexpr std::string_view kImageMark = "CD001";
constexpr std::size_t kTarMarkOffset = 257;  // a tar header's "ustar", after its file name
// The volume identifier of an image's primary volume descriptor (sector 16), blank-padded.
constexpr std::uint64_t kVolumeIdentifierOffset = 16 * 2048 + 40;
constexpr std::size_t kVolumeIdentifierBytes = 32;
constexpr char kUnmappable = '?';

bool startsWith(std::string_view head, std::size_t offset, std::string_view mark) {
  return head.size() >= offset + mark.size() && head.substr(offset, mark.size()) == mark;
}

bool looksLikeImage(InputFile& file) {
  std::string mark(kImageMark.size(), '\0');
  return file.readAt(kImageMarkOffset, mark.data(), mark.size()) == mark.size() &&
         mark == kImageMark;
}

bool looksLikeLha(std::string_view head) {
  return head.size() >= 7 && head[2] == '-' && head[3] == 'l' &&
         (head[4] == 'h' || head[4] == 'z') && head[6] == '-';
}

// A compressed stream, which may hold a tar; reading it tells.
bool looksCompressed(std::string_view head) {
  return startsWith(head, 0, "\x1F\x8B") || startsWith(head, 0, "BZh") ||
         startsWith(head, 0,
                    "\xFD"
                    "7zXZ\0") ||
         startsWith(head, 0, "\x28\xB5\x2F\xFD");
}

// A name in code page 437: UTF-8 where it is well-formed UTF-8 beyond ASCII (each character
// that code page 437 lacks becomes '?'), else the bytes as they stand.
std::string cp437Name(std::string_view stored) {
  const bool ascii = std::all_of(stored.begin(), stored.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(stored);
  std::optional<std::u32string> characters = utf8ToUnicode(stored);
  if (!characters) return std::string(stored);
  std::string name;
  for (char32_t c : *characters) {
    std::optional<std::uint8_t> byte = unicodeToCp437(c);
    name.push_back(byte ? static_cast<char>(*byte) : kUnmappable);
  }
  return name;
}

// The folders of a path and its last part, in code page 437.
struct SplitPath {
  std::vector<std::string> folders;
  std::string name;
};

// Archives made on DOS may part their folders with '\', which no DOS name can hold.
SplitPath splitPath(std::string_view path) {
  SplitPath split;
  std::vector<std::string> parts;
  while (!path.empty()) {
    std::size_t slash = path.find_first_of("/\\");
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(cp437Name(part));
  }
  if (!parts.empty()) {
    split.name = std::move(parts.back());
    parts.pop_back();
  }
  split.folders = std::move(parts);
  return split;
}

std::string joined(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path(folder);
  path.push_back('\\');
  path += name;
  return path;
}

// The folder of the entries under these stored folder names, as the listing names it.
std::string shownFolder(const std::vector<std::string>& folders) {
  std::string path;
  for (const std::string& folder : folders) path = joined(path, folderPart(folder));
  return path;
}

// One entry as the lister gave it, its path taken apart.
struct Listed {
  SplitPath path;
  ArchiveEntry entry;
};

// Hands each entry of the directory to `keep`, as far as the bounds allow.
ArchiveListing listEach(ArchiveLister& lister, InputFile& file, ImageNames names,
                        const std::function<void(Listed&&)>& keep) {
  std::size_t entries = 0;
  std::size_t nameBytes = 0;
  bool tooMany = false;
  ArchiveListing result = lister.list(file, names, [&](const ArchiveEntry& entry) {
    nameBytes += entry.path.size();
    if (++entries > kMostArchiveEntries || nameBytes > kMostArchiveNameBytes) {
      tooMany = true;
      return false;
    }
    SplitPath path = splitPath(entry.path);
    if (!path.name.empty()) keep(Listed{std::move(path), entry});  // else the root itself
    return true;
  });
  if (tooMany) {
    result.damage = "more than " + std::to_string(kMostArchiveEntries) + " entries or " +
                    std::to_string(kMostArchiveNameBytes >> 20) + " MB of names";
  }
  return result;
}

struct Listing {
  ArchiveListing result;
  std::vector<Listed> entries;
};

Listing listAll(ArchiveLister& lister, InputFile& file, ImageNames names) {
  Listing listing;
  listing.result = listEach(lister, file, names,
                            [&](Listed&& listed) { listing.entries.push_back(std::move(listed)); });
  return listing;
}

MediumEntry mediumEntryOf(const Listed& listed) {
  MediumEntry entry = entryNamed(shownFolder(listed.path.folders), listed.path.name);
  entry.isFolder = listed.entry.isFolder;
  entry.size = listed.entry.isFolder ? 0 : listed.entry.size;
  entry.stamp = dosStampOf(listed.entry.time);
  return entry;
}

// How well an extended name could be the long form of a level-1 name: the same name in
// capitals, or one that begins as the level-1 name's stem does.
int likeness(std::string_view shortName, std::string_view longName) {
  const std::string upper = upperCased(longName);
  if (upper == shortName) return 2;
  std::string_view stem = shortName.substr(0, shortName.find('.'));
  return std::string_view(upper).substr(0, stem.size()) == stem ? 1 : 0;
}

// An image's entries by their level-1 names, each with the long form of the same file: the
// file in the paired folder of the same kind and size, the likest name first.
class ImagePairing {
 public:
  explicit ImagePairing(const std::vector<Listed>& extended) {
    for (std::size_t i = 0; i < extended.size(); ++i) {
      byFolder_[extended[i].path.folders].push_back(i);
    }
  }

  // The extended entry for `plain`, whose folder has the extended path `extendedFolder`.
  const Listed* match(const Listed& plain, const std::vector<std::string>& extendedFolder,
                      const std::vector<Listed>& extended) {
    auto found = byFolder_.find(extendedFolder);
    if (found == byFolder_.end()) return nullptr;
    std::vector<std::size_t>& candidates = found->second;
    auto best = candidates.end();
    int bestLikeness = -1;
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      const Listed& other = extended[*it];
      if (other.entry.isFolder != plain.entry.isFolder || other.entry.size != plain.entry.size) {
        continue;
      }
      int like = likeness(plain.path.name, other.path.name);
      if (like > bestLikeness) {
        best = it;
        bestLikeness = like;
      }
    }
    if (best == candidates.end()) return nullptr;
    const Listed* chosen = &extended[*best];
    candidates.erase(best);
    return chosen;
  }

 private:
  std::map<std::vector<std::string>, std::vector<std::size_t>> byFolder_;
};

bool inNameOrder(const Listed& a, const Listed& b) {
  if (a.path.folders != b.path.folders) return a.path.folders < b.path.folders;
  return a.path.name < b.path.name;
}

// The image's level-1 entries in the order of their directories, each with its long form.
// Folders are paired from the root down, so that each entry is looked for in the extended
// folder paired with its own.
std::vector<MediumEntry> pairedImageEntries(std::vector<Listed> plain,
                                            const std::vector<Listed>& extended) {
  std::stable_sort(plain.begin(), plain.end(), inNameOrder);
  std::vector<std::size_t> rootFirst(plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) rootFirst[i] = i;
  std::stable_sort(rootFirst.begin(), rootFirst.end(), [&](std::size_t a, std::size_t b) {
    return plain[a].path.folders.size() < plain[b].path.folders.size();
  });
  struct PairedFolder {
    std::vector<std::string> extendedPath;  // empty and unpaired: its entries get no long form
    bool paired = false;
    std::string shown;  // the folder as the listing names it
  };
  std::map<std::vector<std::string>, PairedFolder> folders{{{}, {{}, true, ""}}};
  ImagePairing pairing(extended);
  std::vector<MediumEntry> entries(plain.size());
  for (std::size_t i : rootFirst) {
    const Listed& entry = plain[i];
    PairedFolder parent;
    if (auto found = folders.find(entry.path.folders); found != folders.end()) {
      parent = found->second;
    } else {
      parent.shown = shownFolder(entry.path.folders);
    }
    const Listed* other =
        parent.paired ? pairing.match(entry, parent.extendedPath, extended) : nullptr;
    MediumEntry& medium = entries[i] = mediumEntryOf(entry);
    medium.folder = parent.shown;
    if (other != nullptr && other->path.name != medium.shortName) {
      medium.longName = other->path.name;
    }
    if (entry.entry.isFolder) {
      std::vector<std::string> path = entry.path.folders;
      path.push_back(entry.path.name);
      PairedFolder& folder = folders[path];
      folder.paired = other != nullptr;
      if (other != nullptr) {
        folder.extendedPath = other->path.folders;
        folder.extendedPath.push_back(other->path.name);
      }
      folder.shown = folderPathOf(medium);
    }
  }
  return entries;
}

std::string imageLabel(InputFile& file) {
  std::string label(kVolumeIdentifierBytes, '\0');
  label.resize(file.readAt(kVolumeIdentifierOffset, label.data(), label.size()));
  const std::size_t end = label.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string::npos ? "" : label.substr(0, end + 1);
}

}  // namespace

bool looksLikeListedArchive(std::string_view head) {
  return startsWith(head, 0, "PK\x03\x04") || startsWith(head, 0, "PK\x05\x06") ||
         looksLikeLha(head) || startsWith(head, 0, "7z\xBC\xAF\x27\x1C") ||
         startsWith(head, 0, "Rar!\x1A\x07") ||
         startsWith(head, 0, std::string_view("MSCF\0\0\0\0", 8)) ||
         startsWith(head, kImageMarkOffset, kImageMark);
}

bool mayBeListedArchive(std::string_view head) {
  return startsWith(head, 0, "\xC7\x71") || startsWith(head, 0, "\x71\xC7") ||
         startsWith(head, 0, "07070") || startsWith(head, kTarMarkOffset, "ustar") ||
         looksCompressed(head);
}

// Each entry made a medium's entry as it comes, so that a large archive is held once.
MediumDirectory readArchiveDirectory(ArchiveLister& lister, InputFile& file) {
  MediumDirectory directory;
  if (!looksLikeImage(file)) {
    const ArchiveListing result =
        listEach(lister, file, ImageNames::Extended,
                 [&](Listed&& listed) { directory.entries.push_back(mediumEntryOf(listed)); });
    directory.kind = result.format;
    directory.damage = result.damage;
    return directory;
  }
  Listing listing = listAll(lister, file, ImageNames::Extended);
  directory.kind = listing.result.format;
  directory.damage = listing.result.damage;
  if (listing.result.format == kImageFormat && directory.damage.empty()) {
    Listing plain = listAll(lister, file, ImageNames::Plain);
    directory.damage = plain.result.damage;
    directory.label = imageLabel(file);
    directory.entries = pairedImageEntries(std::move(plain.entries), listing.entries);
    return directory;
  }
  for (const Listed& listed : listing.entries) directory.entries.push_back(mediumEntryOf(listed));
  return directory;
}

}  // namespace merv
