/*
 * Walks a folder of the host file system depth first and records it as a MediumDirectory. Each
 * open folder is a Frame on a stack, holding its listing, its shown path and the subfolders still
 * to visit. A folder's entries are read, sorted and appended in one go when it is entered; the
 * main loop then enters its subfolders one by one. Damage ends the walk and is caught in
 * readFolderTree, which returns what was gathered until then.
 */
#include "media/folder_tree.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "bytes/cp437.h"
#include "failure/failure.h"
#include "media/dir_listing.h"
#include "media/dos_stamp.h"
#include "media/short_name.h"

namespace merv {

namespace {

constexpr std::size_t kDeepestFolder = 64;
constexpr std::size_t kMostEntries = 1'000'000;
constexpr unsigned char kFirstNonAscii = 0x80;

// What stops the reading: the phrase of the damage.
struct Damage {
  std::string phrase;
};

// A Linux name in code page 437: each character that code page 437 lacks, and each byte of a
// name that is not UTF-8, as '?'.
std::string cp437Name(const std::string& name) {
  std::string converted;
  if (std::optional<std::u32string> characters = utf8ToUnicode(name)) {
    for (char32_t c : *characters) {
      std::optional<std::uint8_t> byte = unicodeToCp437(c);
      converted += byte ? static_cast<char>(*byte) : '?';
    }
    return converted;
  }
  // Reached only when the name is not valid UTF-8; each byte from 80h up becomes its own '?', so
  // the length is kept.
  for (char c : name) converted += static_cast<unsigned char>(c) < kFirstNonAscii ? c : '?';
  return converted;
}

std::string folderWords(const std::string& path) {
  return path.empty() ? "the folder" : "folder \\" + path;
}

class TreeReader {
 public:
  TreeReader(FileSystem& files, MediumDirectory& medium) : files_(files), medium_(medium) {}

  void readAll(const std::string& name) {
    // A Failure here is not turned into damage: with no top folder there is nothing to list, and
    // it passes on to the caller of readFolderTree.
    std::unique_ptr<FolderListing> root = files_.listFolder(name);
    seen_.insert(root->identity());
    frames_.push_back(Frame{std::move(root), ""});
    readEntries(frames_.back());
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      if (top.nextFolder == top.folders.size()) {
        frames_.pop_back();
        continue;
      }
      // Copied: entering the folder may move the frames.
      const auto [name, path] = top.folders[top.nextFolder++];
      enter(top, name, path);
    }
  }

 private:
  struct Frame {
    std::unique_ptr<FolderListing> listing;
    std::string path;  // below the top, as the listing shows it
    std::vector<std::pair<std::string, std::string>> folders{};  // the name, and the path
    std::size_t nextFolder = 0;
  };

  void enter(Frame& parent, const std::string& name, const std::string& path) {
    // The stack includes the top folder, so the limit of 64 counts it too.
    if (frames_.size() >= kDeepestFolder) {
      throw Damage{folderWords(path) + " lies deeper than 64 folders"};
    }
    std::unique_ptr<FolderListing> listing;
    try {
      // Opened by name through the parent's listing, which is why a frame keeps its listing until
      // all its subfolders are done.
      listing = parent.listing->listFolder(name);
    } catch (const Failure& failure) {
      throw Damage{folderWords(path) + " cannot be opened: " + failureReason(failure)};
    }
    if (!seen_.insert(listing->identity()).second) {
      throw Damage{folderWords(path) +
                   " is a folder listed already (a folder mounted inside "
                   "itself)"};
    }
    // `parent` may dangle from here on, since the push can move the frames.
    frames_.push_back(Frame{std::move(listing), path});
    readEntries(frames_.back());
  }

  void readEntries(Frame& frame) {
    std::vector<FolderEntry> entries;
    try {
      while (std::optional<FolderEntry> entry = frame.listing->next()) {
        // Counts over the whole tree. Entries reach the medium only after the loop, so a folder
        // that fails or passes the limit here adds none of its own.
        if (++count_ > kMostEntries) {
          throw Damage{"more than a million entries; the rest is left out"};
        }
        entries.push_back(std::move(*entry));
      }
    } catch (const Failure& failure) {
      throw Damage{folderWords(frame.path) + " cannot be read: " + failureReason(failure)};
    }
    // Sorted by the original name, before conversion, so names that become alike through '?' keep
    // a fixed order.
    std::ranges::sort(entries, {}, &FolderEntry::name);
    for (FolderEntry& entry : entries) {
      MediumEntry found;
      found.folder = frame.path;
      const std::string name = cp437Name(entry.name);
      if (std::optional<std::string> shortName = dosShortName(name)) {
        found.shortName = std::move(*shortName);
      } else {
        found.longName = name;
      }
      found.isFolder = entry.kind == FolderEntry::Kind::Folder;
      found.size = found.isFolder ? 0 : entry.size;
      found.stamp = dosStampOf(entry.modified);
      // Keeps the original name for opening the folder, as the converted path may hold capitals or
      // '?' that do not name it on disk.
      if (found.isFolder) frame.folders.emplace_back(entry.name, folderPathOf(found));
      medium_.entries.push_back(std::move(found));
    }
  }

  FileSystem& files_;
  MediumDirectory& medium_;
  std::vector<Frame> frames_;
  struct IdentityOrder {
    bool operator()(const FileIdentity& a, const FileIdentity& b) const {
      // Device and inode together identify a folder; inode numbers alone repeat between file
      // systems.
      return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
    }
  };
  std::set<FileIdentity, IdentityOrder> seen_;
  std::size_t count_ = 0;
};

}  // namespace

MediumDirectory readFolderTree(FileSystem& files, const std::string& name) {
  MediumDirectory medium;
  medium.kind = "folder";
  try {
    TreeReader(files, medium).readAll(name);
  } catch (const Damage& damage) {
    medium.damage = damage.phrase;
  }
  return medium;
}

}  // namespace merv
