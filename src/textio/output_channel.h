#pragma once
// An output channel: the screen, a printer or a disk file, with its line width and column.
// The items (text, whole number, tab, line end) are the same on every kind; only the
// character write and the line end differ.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"

namespace merv {

enum class ChannelKind { Screen, Printer, DiskFile };

inline constexpr int kNoLineLimit = 255;

// What a tab to a column does from the column a channel stands at: a line end first or not,
// then the blanks.
struct TabMove {
  bool lineEndFirst = false;
  int blanks = 0;
};
// The tab to `column` (1 = first, taken modulo `width`) from `current`: a line end first when
// that column is already passed.
inline TabMove tabMove(int column, int current, int width) {
  int target = column < 1 ? 0 : column - 1;
  if (target >= width) target %= width;
  if (target < current) return TabMove{true, target};
  return TabMove{false, target - current};
}

class OutputChannel {
 public:
  virtual ~OutputChannel() = default;

  // A text item: a line end first when it does not fit in the rest of a line of limited
  // width (and the column is not 0), then its bytes.
  void writeText(std::string_view text) {
    if (text.empty()) return;
    if (width_ != kNoLineLimit) endLineUnlessFits(text.size());
    writeBytes(text);
  }
  // A text item whose bytes are all 32 or above, each of them one column: a channel may count
  // them without a look at each.
  void writePrintableText(std::string_view text) {
    if (text.empty()) return;
    if (width_ != kNoLineLimit) endLineUnlessFits(text.size());
    putPrintable(text);
  }
  // A text item and a line end; the empty text gives only the line end.
  void writeTextLine(std::string_view text) {
    writeText(text);
    writeLineEnd();
  }
  // The line that ends a page of the report: a form feed and a line end.
  virtual void writePageEnd() { writeTextLine("\f"); }
  // A whole-number item (sign character, digits, one blank), then a line end.
  void writeWholeNumberLine(int number);
  // Blanks up to column `column` (1 = first), taken modulo the width; a line end first when
  // that column is already passed.
  void tabTo(int column);
  void setWidth(int width) { width_ = width; }
  int width() const { return width_; }

  virtual ChannelKind kind() const = 0;
  // Characters written since the last line end, modulo 256.
  virtual int column() const = 0;
  // Ends the channel: a disk file gets its end mark and its last block.
  virtual void close() = 0;

 protected:
  explicit OutputChannel(int width) : width_(width) {}
  // The character write of the kind, for each byte in turn.
  virtual void writeBytes(std::string_view bytes) = 0;
  virtual void writeLineEnd() = 0;
  // writeBytes for bytes of 32 or above that do not fit in the buffer offered.
  virtual void writePrintableBytes(std::string_view bytes) { writeBytes(bytes); }

  // The free space of the buffer of a kind that gathers its bytes: printable bytes that fit in
  // it are copied there without a virtual call, each of them one column, and they fill
  // nothing that the kind must hand on. A kind that offers no buffer has none.
  void offerBuffer(char* begin, char* end) {
    bufferNext_ = begin;
    bufferEnd_ = end;
  }
  char* bufferNext() const { return bufferNext_; }
  std::size_t bufferSpace() const { return static_cast<std::size_t>(bufferEnd_ - bufferNext_); }
  void advanceBuffer(std::size_t bytes) { bufferNext_ += bytes; }

 private:
  void endLineUnlessFits(std::size_t length);
  void putPrintable(std::string_view bytes) {
    if (bytes.size() < bufferSpace()) {
      std::memcpy(bufferNext_, bytes.data(), bytes.size());
      bufferNext_ += bytes.size();
    } else {
      writePrintableBytes(bytes);
    }
  }

  int width_;
  char* bufferNext_ = nullptr;
  char* bufferEnd_ = nullptr;
};

// Today's date as month-day-year with leading zeros, 10 characters ("03-05-1986").
std::string dateText(const Clock& clock);

}  // namespace merv
