#pragma once
// Whether the start of a file is text at all: a listing, a list or merv.par holds printable
// characters and line ends, where a binary file (a program, a disk image, an archive) holds
// control bytes throughout.

#include <cstddef>
#include <string_view>

#include "bytes/line_ends.h"

namespace merv {

// How much of a file's start the test looks at.
inline constexpr std::size_t kTextSampleBytes = 4096;

// True unless more than a quarter of the first 4096 bytes before the first 1Ah are below 32,
// tab, LF, CR and FF aside. The 00h filler behind an end mark never counts, and an empty file
// is text. `head` may be longer than the sample; only its start is looked at.
inline bool looksLikeText(std::string_view head) {
  head = head.substr(0, kTextSampleBytes);
  head = head.substr(0, head.find(line_ends::kEndMark));
  std::size_t control = 0;
  for (char c : head) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && byte != '\t' && byte != line_ends::kLineFeed &&
        byte != line_ends::kCarriageReturn && byte != '\f') ++control;
  }
  return control * 4 <= head.size();
}

}  // namespace merv
