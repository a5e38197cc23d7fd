/*
 * Turns a MediumDirectory into the text of a DOS-style DIR listing, and counts its files and
 * folders. The entries come as a flat list, so FolderTree first groups them by folder path, making
 * folders that are only implied by a path; the listing then visits the tree and writes a heading,
 * the file lines and a total for each folder. Paths are joined with a backslash and the root is
 * the empty string. The tree holds indices into the medium's entries, so both must be used
 * together.
 */
#include "media/dir_listing.h"

#include <map>
#include <set>
#include <vector>

#include "bytes/file_name_layout.h"
#include "bytes/line_ends.h"

namespace merv {

namespace {

constexpr std::string_view kLineEnd = line_ends::kCrLf;
// Counted without the CR LF, which addLine appends after cutting.
constexpr std::size_t kLongestLine = 255;
constexpr std::size_t kBaseColumns = file_name::kNameCharacters;
constexpr std::size_t kExtensionColumns = file_name::kExtensionCharacters;
constexpr std::size_t kSizeColumns = 11;
constexpr std::size_t kCountColumns = 9;
constexpr std::size_t kTotalColumns = 14;
constexpr unsigned char kFirstPrintable = 32;
constexpr int kNoon = 12;
constexpr char kFolderSeparator = '\\';

// A name as a line may hold it: a control byte (CR, LF, 1Ah, 00h among them) as '?'.
std::string printable(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    // Compared unsigned, or bytes above 127 would be negative where char is signed and turn into
    // '?'.
    if (static_cast<unsigned char>(c) < kFirstPrintable) c = '?';
  }
  return shown;
}

// Text wider than the column is returned whole: a long number shifts the rest of the line rather
// than losing digits.
std::string rightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string leftAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string twoDigits(int value) {
  // Keeps the result at two digits for any value: 2005 gives "05", a negative one "00".
  value = value < 0 ? 0 : value % 100;
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// "11-25-98  11:17a"; blanks where the medium keeps no date.
std::string dateAndTime(const DosStamp& stamp) {
  // 16 is the width of a date, two blanks and a time (8 + 2 + 6), so a long name behind it keeps
  // its column.
  if (stamp.year == 0 && stamp.month == 0 && stamp.day == 0) return std::string(16, ' ');
  // Hour 0 shows as 12 with "a", 12 as 12 with "p", 13 as 1 with "p".
  const int hour12 = stamp.hour % kNoon == 0 ? kNoon : stamp.hour % kNoon;
  const std::string date =
      twoDigits(stamp.month) + "-" + twoDigits(stamp.day) + "-" + twoDigits(stamp.year);
  const std::string time = rightAligned(std::to_string(hour12), 2) + ":" + twoDigits(stamp.minute) +
                           (stamp.hour < kNoon ? "a" : "p");
  return date + "  " + time;
}

// Columns 1 to 12: "NAME     EXT", or blanks for a name without an 8.3 form.
std::string nameColumns(std::string_view shortName) {
  if (shortName.empty()) return std::string(kBaseColumns + 1 + kExtensionColumns, ' ');
  // The first point parts the name; without one the whole name is the base and the extension is
  // blank.
  const std::size_t point = shortName.find('.');
  const std::string_view base = shortName.substr(0, point);
  const std::string_view extension =
      point == std::string_view::npos ? std::string_view{} : shortName.substr(point + 1);
  return leftAligned(printable(base), kBaseColumns) + " " +
         leftAligned(printable(extension), kExtensionColumns);
}

std::string fileLine(const MediumEntry& file) {
  std::string line = nameColumns(file.shortName) +
                     rightAligned(std::to_string(file.size), kSizeColumns) + "  " +
                     dateAndTime(file.stamp);
  // Returned untrimmed, so that long names line up at column 43, after 12 + 11 + 2 + 16 columns
  // and a blank.
  if (!file.longName.empty()) return line + " " + printable(file.longName);
  line.erase(line.find_last_not_of(' ') + 1);  // an undated file's line ends with its size
  return line;
}

std::string totalLine(std::size_t files, std::uint64_t bytes) {
  return " " + rightAligned(std::to_string(files), kCountColumns) + " File(s) " +
         rightAligned(std::to_string(bytes), kTotalColumns) + " bytes";
}

std::string joined(const std::string& folder, std::string_view name) {
  return folder.empty() ? std::string(name) : folder + kFolderSeparator + std::string(name);
}

// "A\B" gives "A", and "A" gives the root, "".
std::string parentOf(const std::string& path) {
  const std::size_t separator = path.rfind(kFolderSeparator);
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// The folders of a medium with their files, each folder's subfolders in the order they first
// appear.
class FolderTree {
 public:
  explicit FolderTree(const MediumDirectory& medium) {
    // The root exists even for an empty medium; reach() and visitDepthFirst() both rely on finding
    // it.
    folders_[""];
    for (std::size_t i = 0; i < medium.entries.size(); ++i) {
      const MediumEntry& entry = medium.entries[i];
      Folder& folder = reach(entry.folder);
      if (entry.isFolder) {
        // A folder's entry makes its node, so an empty folder is headed too, but it is not among
        // its parent's files and gets no line there.
        reach(folderPathOf(entry));
      } else {
        folder.files.push_back(i);
      }
    }
  }

  // Root first, then depth first; each folder's path with its files.
  template <typename Visit>
  void visitDepthFirst(Visit visit) const {
    // A stack of paths still to visit, pointing at the map's keys.
    std::vector<const std::string*> pending{&folders_.find("")->first};
    while (!pending.empty()) {
      const std::string& path = *pending.back();
      pending.pop_back();
      const Folder& folder = folders_.at(path);
      visit(path, folder.files);
      // Pushed last to first, so that the first subfolder is popped next and its whole subtree is
      // visited before its siblings.
      for (auto child = folder.children.rbegin(); child != folder.children.rend(); ++child) {
        pending.push_back(*child);
      }
    }
  }

 private:
  struct Folder {
    std::vector<std::size_t> files;
    // These point at keys of folders_, which a std::map does not move when others are inserted.
    std::vector<const std::string*> children;
  };

  // The folder of that path, made with every folder above it that is not there yet.
  Folder& reach(const std::string& path) {
    auto found = folders_.find(path);
    if (found != folders_.end()) return found->second;
    // Collects the path and its absent parents, deepest first: for "A\B\C" with only the root
    // there, "A\B\C", "A\B" and "A".
    std::vector<std::string> missing{path};
    while (!missing.back().empty()) {
      std::string parent = parentOf(missing.back());
      if (folders_.contains(parent)) break;
      missing.push_back(std::move(parent));
    }
    // Made from the top down, as each new folder is entered among the children of its parent,
    // which must exist by then.
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
      auto [place, inserted] = folders_.try_emplace(*made);
      if (inserted && !made->empty())
        folders_.at(parentOf(*made)).children.push_back(&place->first);
    }
    return folders_.at(path);
  }

  std::map<std::string, Folder> folders_;
};

void addLine(std::string& listing, std::string line) {
  if (line.size() > kLongestLine) line.resize(kLongestLine);
  listing += line;
  listing += kLineEnd;
}

}  // namespace

// The long name is preferred. Entries inside the folder must carry this same string in their
// `folder`, or the tree would keep them under another heading.
std::string folderPathOf(const MediumEntry& folder) {
  return joined(folder.folder, folder.longName.empty() ? folder.shortName : folder.longName);
}

std::string dirListing(const MediumDirectory& medium, std::string_view mediumName) {
  std::string listing;
  addLine(listing, medium.label.empty() ? " Volume in drive A has no label"
                                        : " Volume in drive A is " + printable(medium.label));
  // Each total covers the files directly in that folder, not those of its subfolders.
  FolderTree(medium).visitDepthFirst(
      [&](const std::string& path, const std::vector<std::size_t>& files) {
        addLine(listing, "");
        addLine(listing, " Directory of A:\\" + printable(path));
        addLine(listing, "");
        std::uint64_t bytes = 0;
        for (std::size_t index : files) {
          const MediumEntry& file = medium.entries[index];
          addLine(listing, fileLine(file));
          bytes += file.size;
        }
        addLine(listing, totalLine(files.size(), bytes));
      });
  // Written last, so the entries read before the damage are still listed in full.
  if (!medium.damage.empty()) {
    addLine(listing, "");
    addLine(listing, " *** the rest of " + printable(mediumName) +
                         " could not be read: " + printable(medium.damage));
  }
  return listing;
}

// Folders are counted as the listing heads them: those with an entry of their own, and those
// an archive names only in the paths of its files (and their parents).
MediumCounts countMedium(const MediumDirectory& medium) {
  MediumCounts counts;
  std::set<std::string> folders;
  auto withParents = [&folders](std::string path) {
    // Stops at the first path already in the set, since its parents went in with it. The root is
    // the empty path and is not counted.
    while (!path.empty() && folders.insert(path).second) {
      const std::size_t slash = path.rfind('\\');
      path.resize(slash == std::string::npos ? 0 : slash);
    }
  };
  for (const MediumEntry& entry : medium.entries) {
    withParents(entry.folder);
    if (entry.isFolder) {
      withParents(folderPathOf(entry));
      continue;
    }
    ++counts.files;
    // A file counts once if it has no short name, or if its short name holds "~" beside a long
    // one, as LETTE~1.TXT would.
    const bool alias = !entry.longName.empty() && entry.shortName.find('~') != std::string::npos;
    if (entry.shortName.empty() || alias) ++counts.longNames;
  }
  counts.folders = folders.size();
  return counts;
}

}  // namespace merv
