#pragma once
// The bytes that end lines and data, and line ends as each reader of merv takes them. The
// readers differ on purpose, each keeping to the files it is made for:
//
// - A compare file (a listing from a diskette) ends its lines with CR or CR LF. A lone LF is
//   an ordinary character and is stored in the line, and a CR right behind a stored LF is
//   stored too, so that a listing saved from a diskette reads as it always has; a listing
//   written on Linux is read as pieces of up to 255 characters (--lf reads it by lines).
//   1Ah ends the data, 00h is dropped, a line is cut after 255.
// - A compare file read with --lf ends a line at each LF and at each CR not followed by LF;
//   CR LF is one line end, so LF CR is two. Everything else is as for a compare file. This
//   is the rule of merv-catalogue's lists too, which are written on Linux as often as not.
// - merv.par ends an item with CR, CR LF or a comma; a lone LF ends nothing and is dropped,
//   so a merv.par written with LF ends runs its items together. Its users keep one merv.par
//   for years, written with CR LF, and each of its items means what it has always meant.
// - The keyboard in a pipe takes LF, CR LF and CR each as one Enter, as a terminal sends
//   Enter in its several modes (a terminal in raw mode may be asked to take LF as Ctrl-J);
//   it decodes byte by byte, so it shares only the bytes.
//
// What the readers that take any line end share is here; each reader keeps its own loop.

#include <cstddef>
#include <string_view>

namespace merv::line_ends {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
// The line end merv writes into its files.
inline constexpr std::string_view kCrLf = "\r\n";
// The end mark: the data of a file ends at its first 1Ah.
inline constexpr char kEndMark = '\x1A';
// The bytes that may begin a line end under the rule of any line end.
inline constexpr std::string_view kAnyLineEndBytes = "\r\n";

// Under the rule of any line end: the length of the line end that `rest` begins with (2 for
// CR LF, 1 for a lone CR or LF), or 0 when it begins with none.
inline std::size_t anyLineEndAt(std::string_view rest) {
  if (rest.empty()) return 0;
  if (rest.front() == kLineFeed) return 1;
  if (rest.front() != kCarriageReturn) return 0;
  return rest.size() > 1 && rest[1] == kLineFeed ? 2 : 1;
}

}  // namespace merv::line_ends
