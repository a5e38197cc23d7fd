#pragma once
// What merv reads of a medium (a diskette image, a folder, an archive): its kind, its label
// and the entries of its directory, never the contents of its files.

#include <cstdint>
#include <string>
#include <vector>

namespace merv {

// A date and time as a DOS directory keeps it; all zero where the medium gives none.
struct DosStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One entry of a medium's directory.
struct MediumEntry {
  std::string folder;     // the folder that holds it, below the root: components joined by '\',
                          // code page 437, no leading or trailing '\'; empty for the root
  std::string shortName;  // "NAME.EXT" (or "NAME") as DOS stores it, upper case, code page 437;
                          // empty where the name has no 8.3 form
  std::string longName;   // the long form in code page 437; empty where there is none
  bool isFolder = false;
  std::uint64_t size = 0;
  DosStamp stamp;
};

struct MediumDirectory {
  std::string kind;    // what the medium is, as --summary names it: "FAT12", "FAT16", "FAT32",
                       // "folder", "ZIP", "LHA", "ARC", "LBR", "7z", "ISO 9660" ...
  std::string label;   // the volume label, code page 437; empty for none
  std::vector<MediumEntry> entries;  // in the medium's own order
  std::string damage;  // empty when read whole; else what is damaged and where (one phrase),
                       // the entries holding what could be read before it
};

}  // namespace merv
