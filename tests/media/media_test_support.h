#pragma once
// Reading a medium's directory from bytes held in memory, for the tests of the readers.

#include <functional>
#include <string>

#include "media/medium_directory.h"
#include "platform/fakes/memory_file_system.h"

namespace merv::testing {

inline MediumDirectory readBytes(const std::string& bytes,
                                 const std::function<MediumDirectory(InputFile&)>& reader) {
  MemoryFileSystem files;
  files.setFile("MEDIUM", bytes);
  auto file = files.openForReading("MEDIUM");
  return reader(*file);
}

// An entry as "FOLDER\NAME size" (the long name after a '|'), to compare listings in one line.
inline std::string shown(const MediumEntry& entry) {
  std::string text = entry.folder.empty() ? "" : entry.folder + "\\";
  text += entry.shortName;
  if (!entry.longName.empty()) text += "|" + entry.longName;
  if (entry.isFolder) return text + " <DIR>";
  return text + " " + std::to_string(entry.size);
}

inline std::string stampText(const DosStamp& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", s.year, s.month, s.day, s.hour,
                s.minute, s.second);
  return text;
}

}  // namespace merv::testing
