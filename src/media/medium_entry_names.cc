/*
 * Makes entries from stored names; folder paths go through the same construction, so they follow
 * the same short or long form.
 */
#include "media/medium_entry_names.h"

#include <optional>

#include "media/dir_listing.h"
#include "media/short_name.h"

namespace merv {

MediumEntry entryNamed(std::string folder, std::string_view name) {
  MediumEntry entry;
  entry.folder = std::move(folder);
  // "read.me" becomes the short name "READ.ME"; "a.tar.gz" stays a long name.
  if (std::optional<std::string> shortName = dosShortName(name)) {
    entry.shortName = std::move(*shortName);
  } else {
    entry.longName = std::string(name);
  }
  return entry;
}

std::string folderPart(std::string_view name) {
  MediumEntry folder = entryNamed("", name);
  folder.isFolder = true;
  return folderPathOf(folder);
}

}  // namespace merv
