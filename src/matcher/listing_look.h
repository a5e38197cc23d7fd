#pragma once
// What a compare file looks like when it is the output of a tool whose lines merv cannot
// read as a listing: the name stands elsewhere than at the start of the line (a Windows dir
// listing, ls -l, unzip -l, 7z l) or the tool lists an image that merv reads itself (mdir).
// The first lines of a file tell it, by the tool's headings or by the layout of a file line.

#include <cstdint>
#include <string_view>

namespace merv {

enum class LookAlike { None, WindowsDir, LongLs, UnzipList, SevenZipList, Mdir };

// The lines of a compare file looked at, from its first.
inline constexpr std::uint64_t kLinesLookedAt = 64;

// The tool that this one line (its tabs expanded) shows, or None.
LookAlike lookOfLine(std::string_view line);

}  // namespace merv
