#pragma once
// Line ends on their way to a terminal. The display ends a line with CR LF. A terminal whose
// output processing adds a CR before every LF itself (OPOST with ONLCR, the usual setting) is
// given the LF alone, so that the other end receives exactly one CR LF, never CR CR LF.
// Nothing of the terminal is changed, so nothing needs restoring on any way out.

#include <string_view>

namespace merv {

// Whether the terminal on `fd` turns each LF it is given into CR LF, as it stands now.
bool terminalAddsCarriageReturn(int fd);

// Hands `bytes` to `write` in pieces, in order, each CR LF given as the LF alone when
// `addsReturn`. Allocates nothing.
template <typename Write>
void writeForTerminal(std::string_view bytes, bool addsReturn, Write write) {
  if (addsReturn) {
    for (std::size_t pair = bytes.find("\r\n"); pair != std::string_view::npos;
         pair = bytes.find("\r\n")) {
      if (pair > 0) write(bytes.substr(0, pair));
      bytes.remove_prefix(pair + 1);
    }
  }
  if (!bytes.empty()) write(bytes);
}

}  // namespace merv
