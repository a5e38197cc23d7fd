#pragma once
// The screen channel together with the keyboard: the keyboard questions.

#include <string>
#include <string_view>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "textio/screen_channel.h"

namespace merv {

class TextConsole {
 public:
  TextConsole(Screen& screen, Keyboard& keyboard)
      : screen_(screen), keyboard_(keyboard), channel_(screen) {}

  // Answers given in advance (a scripted run): a refused reply ends the question with
  // QuestionAskedAgain, after the refusal is shown, instead of asking again.
  void setAnswersGivenInAdvance(bool given) { answersGivenInAdvance_ = given; }
  bool answersGivenInAdvance() const { return answersGivenInAdvance_; }

  // The screen as an output channel.
  ScreenChannel& screenChannel() { return channel_; }
  Keyboard& keyboard() { return keyboard_; }

  // Shows the prompt and "? ", reads a reply and gives its text item; a malformed reply is
  // refused with "?Redo from start" and the question asked again. An empty reply, or blanks
  // only, gives the empty text.
  std::string askText(std::string_view prompt);
  // The same for a whole number; an out-of-range one shows "Overflow" before the redo; an
  // empty reply gives 0.
  int askWholeNumber(std::string_view prompt);

 private:
  template <typename Parse>
  auto ask(std::string_view prompt, Parse parse);

  Screen& screen_;
  Keyboard& keyboard_;
  ScreenChannel channel_;
  bool answersGivenInAdvance_ = false;
};

}  // namespace merv
