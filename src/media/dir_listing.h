#pragma once
// The DOS "DIR /S" listing of a medium's directory, as merv reads it in place of a saved
// listing: code page 437, CR LF line ends.
//
//  Volume in drive A is DISK017                    (or " Volume in drive A has no label")
//
//  Directory of A:\                             (the root)
//
// ALERT    BAS       1122  11-25-98  11:17a
// LETTER~1 TXT        980  12-01-98  10:15a Letter to the club.txt
//                     412  11-30-98   8:00p a name.that does not fit
//          3 File(s)           2514 bytes
//
//  Directory of A:\GAMES
// ...
//
// A file's line: the name in columns 1 to 8, the extension in 10 to 12, the size right-aligned
// in 13 to 23, the date (MM-DD-YY) in 26 to 33, the time in 36 to 41, the long name from
// column 43. A name without an 8.3 form leaves columns 1 to 12 blank. Every other line begins
// with a blank, so only file lines are looked up; a folder has no line of its own, only its
// heading. The root comes first, then each folder depth first, in the order its entry (or,
// lacking one, its first entry) stands in the medium; inside a folder the medium's order is
// kept. No line is longer than the 255 characters of a compare line, and a control byte in a
// name is shown as '?', so that no name ends a line.

#include <cstddef>
#include <string>
#include <string_view>

#include "media/medium_directory.h"

namespace merv {

// The listing of `medium`; a medium read only in part ends with the line
// " *** the rest of NAME could not be read: REASON", `mediumName` being the compare file's
// name in code page 437.
std::string dirListing(const MediumDirectory& medium, std::string_view mediumName);

// What --summary says of a medium: folders below the root, files, and file lines that are
// not looked up because the name is long (no 8.3 form, or a VFAT alias with '~').
struct MediumCounts {
  std::size_t folders = 0;
  std::size_t files = 0;
  std::size_t longNames = 0;
};
MediumCounts countMedium(const MediumDirectory& medium);

// The path of the folder an entry that is a folder stands for: its own folder joined with its
// long name, or its short name where it has none. Readers name the entries inside it so.
std::string folderPathOf(const MediumEntry& folder);

}  // namespace merv
