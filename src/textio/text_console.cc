#include "textio/text_console.h"

#include "textio/line_editor.h"
#include "textio/reply_parser.h"
#include "failure/run_end.h"

namespace merv {

namespace {

constexpr std::string_view kReplyMark = "? ";
constexpr std::string_view kRedo = "?Redo from start";
constexpr std::string_view kOverflow = "Overflow";

// The prompt, "? ", and the reply line typed behind it; the screen line is ended.
std::string readReply(Screen& screen, Keyboard& keyboard, std::string_view prompt) {
  screen.write(prompt);
  screen.write(kReplyMark);
  std::string line = LineEditor(screen, keyboard).readLine();
  screen.lineEnd();
  return line;
}

void showRefusal(Screen& screen, ReplyOutcome outcome) {
  if (outcome == ReplyOutcome::OutOfRange) {
    screen.write(kOverflow);
    screen.lineEnd();
  }
  screen.write(kRedo);
  screen.lineEnd();
}

}  // namespace

// Asks until a reply is accepted; a refused reply is answered on the screen and asked again.
template <typename Parse>
auto TextConsole::ask(std::string_view prompt, Parse parse) {
  for (;;) {
    auto reply = parse(readReply(screen_, keyboard_, prompt));
    if (reply.outcome == ReplyOutcome::Accepted) return reply;
    showRefusal(screen_, reply.outcome);
    if (answersGivenInAdvance_) throw QuestionAskedAgain();
  }
}

std::string TextConsole::askText(std::string_view prompt) {
  return ask(prompt, parseTextReply).text;
}

int TextConsole::askWholeNumber(std::string_view prompt) {
  return ask(prompt, parseWholeNumberReply).value;
}

}  // namespace merv
