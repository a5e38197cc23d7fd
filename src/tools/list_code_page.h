#pragma once
// The character set of a list line. Lists written on Linux are UTF-8, lists from DOS code
// page 437; a catalogue holds code page 437, as every text inside merv does.

#include <string>
#include <string_view>

namespace merv {

struct Cp437Line {
  std::string text;
  bool replaced = false;  // characters that code page 437 lacks became "?"
};

// A line that is valid UTF-8 and holds bytes above 7Fh, turned into code page 437; any other
// line as it stands, in code page 437 already.
Cp437Line inCodePage437(std::string_view line);

}  // namespace merv
