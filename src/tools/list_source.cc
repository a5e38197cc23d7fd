/*
 * Turns the path of a list into text for a disk's tag: the list's own name, its folder's name, or
 * its folders below those that all the lists share. The paths are split as text at "/", and
 * nothing here asks the file system. Both folder functions build on folderParts, whose views point
 * into the name it was given, so that name must outlive them. derivedTag works on its own and
 * shapes any text into a tag.
 */
#include "tools/list_source.h"

#include <algorithm>
#include <array>

#include "bytes/letter_case.h"

namespace merv {

namespace {
constexpr std::array<std::string_view, 4> kStandardInputNames = {"-", kStandardInputName,
                                                                 "/dev/fd/0", "/proc/self/fd/0"};
constexpr std::string_view kTagPathSeparator = "\\";

// The folders of a name before its file name, "." parts left out.
std::vector<std::string_view> folderParts(std::string_view name) {
  // Empty parts go too: "a//./b/x.txt" gives "a" and "b". A ".." is kept as a part like any other.
  std::vector<std::string_view> parts;
  std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return parts;
  std::string_view folders = name.substr(0, slash);
  while (!folders.empty()) {
    std::size_t end = std::min(folders.find('/'), folders.size());
    std::string_view part = folders.substr(0, end);
    if (!part.empty() && part != ".") parts.push_back(part);
    // The last part has no "/" behind it, so end + 1 would pass the end of the view without this
    // bound.
    folders.remove_prefix(std::min(end + 1, folders.size()));
  }
  return parts;
}
}  // namespace

bool readsStandardInput(std::string_view argument) {
  return std::find(kStandardInputNames.begin(), kStandardInputNames.end(), argument) !=
         kStandardInputNames.end();
}

std::string derivedTag(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  text = start == std::string_view::npos ? std::string_view() : text.substr(start);
  // For an empty text find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves the tag
  // empty.
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  std::string tag = upperCased(text.substr(0, kMostTagCharacters));
  std::replace_if(
      tag.begin(), tag.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }, '?');
  return tag;
}

std::string listOwnName(std::string_view name) {
  std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::size_t point = name.rfind('.');
  if (point != std::string_view::npos && point > 0) name = name.substr(0, point);
  return std::string(name);
}

std::string listFolderName(std::string_view name, std::string_view currentFolder) {
  std::vector<std::string_view> parts = folderParts(name);
  return std::string(parts.empty() ? currentFolder : parts.back());
}

std::vector<std::string> listPathsBelowTop(const std::vector<std::string>& names,
                                           std::string_view currentFolder) {
  std::vector<std::vector<std::string_view>> folders;
  for (const std::string& name : names) folders.push_back(folderParts(name));
  // Starts at the first list's folder count and can only shrink: cdrom/BEEHIVE/GAMES against
  // cdrom/SIMTEL leaves 1. A single list shares every folder with itself, so it ends with its
  // folder's name.
  std::size_t shared = folders.empty() ? 0 : folders.front().size();
  for (const auto& parts : folders) {
    auto differ = std::mismatch(parts.begin(), parts.begin() + std::min(shared, parts.size()),
                                folders.front().begin());
    shared = static_cast<std::size_t>(differ.first - parts.begin());
  }
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string path;
    for (std::size_t part = shared; part < folders[i].size(); ++part) {
      if (!path.empty()) path += kTagPathSeparator;
      path += folders[i][part];
    }
    paths.push_back(path.empty() ? listFolderName(names[i], currentFolder) : path);
  }
  return paths;
}

}  // namespace merv
