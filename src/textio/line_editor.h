#pragma once
// The line editor of the keyboard questions: reads one reply line of at most 255 characters,
// starting at the cursor, with overwrite and insert mode and the editing keys. On a terminal
// the line is drawn as it is edited; from a pipe it is shown as it stands when Enter ends it.

#include <string>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"

namespace merv {

inline constexpr std::size_t kMaxReplyLength = 255;

class LineEditor {
 public:
  LineEditor(Screen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}

  // The reply line as it stands when Enter ends it; the screen line is not yet ended.
  // Throws BreakRequested at the break key (Ctrl-C, a remembered break, the end of input),
  // leaving the reply on the screen as typed so far.
  std::string readLine();

 private:
  Screen& screen_;
  Keyboard& keyboard_;
};

}  // namespace merv
