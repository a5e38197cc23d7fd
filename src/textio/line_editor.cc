#include "textio/line_editor.h"

#include <algorithm>
#include <array>
#include <optional>

#include "failure/run_end.h"

namespace merv {

namespace {

constexpr int kTabStop = 8;
constexpr char kBlank = ' ';

// Control codes that the editor refuses with the beep: Ctrl-B, Ctrl-F, Ctrl-J, Ctrl-K,
// Ctrl-L, and the codes 30 and 31.
constexpr std::array<std::uint8_t, 7> kRefusedCodes = {2, 6, 10, 11, 12, 30, 31};

bool isRefusedCode(std::uint8_t code) {
  for (std::uint8_t refused : kRefusedCodes) {
    if (code == refused) return true;
  }
  return false;
}

// One reply being edited: the line, the cursor's place in it and the insert mode. On an
// interactive screen every change is drawn at once; otherwise the line is shown when it ends.
class EditSession {
 public:
  explicit EditSession(Screen& screen)
      : screen_(screen), live_(screen.interactive()), startColumn_(screen.column()) {}

  // Takes one key; the finished line when the key was Enter.
  std::optional<std::string> take(const Key& key);

 private:
  void typeCharacter(std::uint8_t code);
  void type(const std::string& characters);
  void backspace();
  void deleteAtCursor();
  void moveLeft();
  void moveRight();
  void moveToEnd();
  void eraseToEnd();
  void eraseLine();
  void tab();
  void toggleInsert();
  void endInsert();
  std::string finish();
  [[noreturn]] void breakOff();

  void moveCursor(int positions);
  // Redraws the line from the cursor on, blanks over `erased` cells behind it, and puts the
  // cursor back.
  void redrawFromCursor(std::size_t erased);
  // Shows the bytes as their glyphs: a typed control code such as 7 is a character of the
  // reply, not a command to the screen.
  void show(std::string_view bytes);
  void refuse() { screen_.beep(); }

  Screen& screen_;
  bool live_;
  int startColumn_;
  std::string line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

std::optional<std::string> EditSession::take(const Key& key) {
  if (key.kind == Key::Kind::Break) breakOff();
  if (key.kind == Key::Kind::Refused) {
    refuse();
    return std::nullopt;
  }
  switch (key.code) {
    case key::kEnter: return finish();
    case key::kCtrlC: breakOff();
    case key::kBackspace: backspace(); break;
    case key::kDel: deleteAtCursor(); break;
    case key::kLeft: moveLeft(); break;
    case key::kRight: moveRight(); break;
    case key::kEnd: moveToEnd(); break;
    case key::kCtrlEnd: eraseToEnd(); break;
    case key::kEsc: eraseLine(); break;
    case key::kIns: toggleInsert(); break;
    case key::kTab: tab(); break;
    default: typeCharacter(key.code);
  }
  return std::nullopt;
}

void EditSession::typeCharacter(std::uint8_t code) {
  if (isRefusedCode(code)) {
    refuse();
    return;
  }
  type(std::string(1, static_cast<char>(code)));
}

// Writes the characters at the cursor: over the ones there, or pushed in before them in
// insert mode. A key that would make the line longer than the limit changes nothing.
void EditSession::type(const std::string& characters) {
  std::size_t grownLength = insert_ ? line_.size() + characters.size()
                                    : std::max(line_.size(), cursor_ + characters.size());
  if (grownLength > kMaxReplyLength) {
    refuse();
    return;
  }
  if (insert_) {
    line_.insert(cursor_, characters);
  } else {
    line_.replace(cursor_, characters.size(), characters);
  }
  if (live_) show(characters);
  cursor_ += characters.size();
  if (live_ && insert_) redrawFromCursor(0);
}

void EditSession::backspace() {
  if (cursor_ == 0) return;
  moveCursor(-1);
  --cursor_;
  line_.erase(cursor_, 1);
  redrawFromCursor(1);
}

void EditSession::deleteAtCursor() {
  if (cursor_ == line_.size()) return;
  line_.erase(cursor_, 1);
  redrawFromCursor(1);
}

void EditSession::moveLeft() {
  endInsert();
  if (cursor_ == 0) return;
  moveCursor(-1);
  --cursor_;
}

void EditSession::moveRight() {
  endInsert();
  if (cursor_ == line_.size()) return;
  moveCursor(1);
  ++cursor_;
}

void EditSession::moveToEnd() {
  endInsert();
  moveCursor(static_cast<int>(line_.size() - cursor_));
  cursor_ = line_.size();
}

void EditSession::eraseToEnd() {
  endInsert();
  std::size_t erased = line_.size() - cursor_;
  line_.erase(cursor_);
  redrawFromCursor(erased);
}

void EditSession::eraseLine() {
  endInsert();
  moveCursor(-static_cast<int>(cursor_));
  cursor_ = 0;
  std::size_t erased = line_.size();
  line_.clear();
  redrawFromCursor(erased);
}

// Blanks up to the next screen column that is a multiple of 8 (counted from 1): the next
// character then stands in column 8k+1.
void EditSession::tab() {
  int column = (startColumn_ + static_cast<int>(cursor_)) % screen_.width();
  type(std::string(kTabStop - column % kTabStop, kBlank));
}

void EditSession::toggleInsert() {
  insert_ = !insert_;
  if (live_) screen_.setInsertCursor(insert_);
}

void EditSession::endInsert() {
  if (insert_) toggleInsert();
}

// Enter: the whole line counts, wherever the cursor stands; the cursor goes behind it.
std::string EditSession::finish() {
  endInsert();
  if (live_) {
    moveCursor(static_cast<int>(line_.size() - cursor_));
  } else {
    show(line_);
  }
  return line_;
}

// The break key leaves the reply on the screen as typed so far.
void EditSession::breakOff() {
  finish();
  throw BreakRequested();
}

void EditSession::show(std::string_view bytes) {
  for (char c : bytes) screen_.showGlyph(static_cast<std::uint8_t>(c));
}

void EditSession::moveCursor(int positions) {
  if (live_ && positions != 0) screen_.moveCursorBy(positions);
}

void EditSession::redrawFromCursor(std::size_t erased) {
  if (!live_) return;
  std::string tail = line_.substr(cursor_) + std::string(erased, kBlank);
  show(tail);
  moveCursor(-static_cast<int>(tail.size()));
}

}  // namespace

std::string LineEditor::readLine() {
  EditSession session(screen_);
  for (;;) {
    screen_.flush();
    if (auto line = session.take(keyboard_.readKey())) return *line;
  }
}

}  // namespace merv
