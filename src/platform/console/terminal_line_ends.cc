/*
 * Reads the output flags of a descriptor; when they cannot be read, answers false.
 */
#include "platform/console/terminal_line_ends.h"

#include <termios.h>

namespace merv {

bool terminalAddsCarriageReturn(int fd) {
  termios attributes{};
  if (tcgetattr(fd, &attributes) != 0) return false;
  return (attributes.c_oflag & OPOST) != 0 && (attributes.c_oflag & ONLCR) != 0;
}

}  // namespace merv
