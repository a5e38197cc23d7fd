#pragma once
// A compare file: a text file read forwards line by line. 00h is dropped, CR and CR LF end a
// line, a lone LF is stored, 1Ah ends the line and the file for good, a line is cut after
// 255 characters.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace merv {

namespace step {
inline constexpr int kEndTest = 700;
inline constexpr int kReadLine = 710;
}  // namespace step

inline constexpr std::size_t kMaxCompareLine = 255;

class CompareFile {
 public:
  // Whether the run is to end (a signal asked for it): looked at before every chunk is read,
  // so that a line that never ends (a file of 00h bytes) still lets the run end.
  using StopCheck = std::function<bool()>;

  explicit CompareFile(std::unique_ptr<InputFile> file, StopCheck stopRequested = {});
  // The keyboard opened as a compare file: it has no end test, so atEnd raises 5.
  static std::unique_ptr<CompareFile> keyboard();

  // No byte left, the next byte is 1Ah, or a 1Ah was read. Consumes nothing.
  bool atEnd();
  // Reads the next line into `line` (its storage reused), without its line end.
  void readLine(std::string& line);
  FileIdentity identity() const;

 private:
  CompareFile() = default;
  bool fill();          // reads the next chunk; false at the end of the file
  int peek();           // the next byte, or -1 at the end of the file
  void take() { ++position_; }
  void takePlainBytes(std::string& line);
  void takeLineFeed();  // the line feed of a CR LF line end, if it is there

  std::unique_ptr<InputFile> file_;  // none for the keyboard
  StopCheck stopRequested_;
  std::vector<char> buffer_;
  std::size_t filled_ = 0;        // bytes of buffer_ that the file held
  std::size_t position_ = 0;      // in buffer_
  std::uint64_t fileOffset_ = 0;  // of buffer_'s first byte
  bool ended_ = false;
};

// Replaces every tab by 1 to 8 blanks, so that the next character stands at the next tab stop
// (positions 1, 9, 17, ...), each tab measured in the line as expanded so far.
void expandTabs(std::string& line);

}  // namespace merv
