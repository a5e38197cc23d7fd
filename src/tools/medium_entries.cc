#include "tools/medium_entries.h"

#include "tools/list_line.h"

namespace merv {

namespace {

// "GAMES\Letter to the club.txt": where the file stands on the medium, by its long name where
// it has one.
std::string placeOf(const MediumEntry& file) {
  const std::string& name = file.longName.empty() ? file.shortName : file.longName;
  return file.folder.empty() ? name : file.folder + "\\" + name;
}

}  // namespace

void readMediumEntries(const MediumDirectory& medium, const ListLineNotes& notes,
                       const ListEntrySink& entries) {
  int number = 0;
  for (const MediumEntry& file : medium.entries) {
    ++number;
    if (file.isFolder) continue;
    if (file.shortName.empty()) {
      notes(ListLineNote{number, placeOf(file), "no 8.3 name (a long name only)", true});
      continue;
    }
    ListLine line = parseListLine(file.shortName);
    if (line.kind != ListLine::Kind::Entry) {
      notes(ListLineNote{number, placeOf(file),
                         line.reason.empty() ? "merv never looks this name up" : line.reason,
                         true});
      continue;
    }
    entries(ListEntry{std::move(line.fileKey), placeOf(file), false});
  }
}

}  // namespace merv
