#pragma once
// A compare file: a text file read forwards line by line. 00h is dropped, CR and CR LF end a
// line, a lone LF is stored (or, with any line end taken, ends the line too), 1Ah ends the
// line and the file for good, a line is cut after 255 characters. The rules: line_ends.h.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_system.h"
#include "failure/steps.h"

namespace merv {

inline constexpr std::size_t kMaxCompareLine = 255;
// The split index of a line that was read on its own, not split off the chunk with others.
inline constexpr std::size_t kReadAlone = static_cast<std::size_t>(-1);

// A line as the matcher takes it: its text, valid until the next read or end test, whether it
// holds a byte below 32 (a tab, a control code, a stored LF or CR), and its place in the batch
// of lines split off the chunk together (0 for the first of a batch), or kReadAlone.
struct CompareLine {
  std::string_view text;
  bool holdsControls = false;
  std::size_t splitIndex = kReadAlone;
};

// Which line ends a compare file's lines end at: CR and CR LF, or also a lone LF.
enum class CompareLineEnds { CarriageReturn, Any };

class CompareFile {
 public:
  // Whether the run is to end (a signal asked for it): looked at before every chunk is read,
  // so that a line that never ends (a file of 00h bytes) still lets the run end.
  using StopCheck = std::function<bool()>;

  explicit CompareFile(std::unique_ptr<InputFile> file, StopCheck stopRequested = {},
                       CompareLineEnds lineEnds = CompareLineEnds::CarriageReturn);
  // A compare file over the bytes that takeWholeLines took: it reads the very lines the file
  // they came from would have, in place, so that the lines it hands as views lie in the
  // bytes, which releasePiece gives back. The bytes are taken only once it is made.
  static std::unique_ptr<CompareFile> overPiece(std::vector<char>&& bytes,
                                                CompareLineEnds lineEnds);
  std::vector<char> releasePiece() { return std::move(buffer_); }
  // The keyboard opened as a compare file: it has no end test, so atEnd is an illegal
  // function call (5).
  static std::unique_ptr<CompareFile> keyboard();

  // No byte left, the next byte is 1Ah, or a 1Ah was read. Consumes nothing. A line split
  // off already begins with a byte of its own or its CR, so the file is not at its end.
  bool atEnd() { return firstAhead_ == splitLines_ && atEndOfBytes(); }
  // Reads the next line into `line` (its storage reused), without its line end.
  void readLine(std::string& line);
  // Reads the next line as readLine does. Most lines lie whole in the chunk read and hold no
  // byte below 32 but the CR that ends them: those are split off the chunk several at a time
  // and handed as views of it. Any other line is read into `spare`.
  CompareLine nextLine(std::string& spare) {
    if (firstAhead_ == splitLines_) return splitOrReadLine(spare);
    return takeLineAhead();
  }
  // The lines of the batch after the one last read, which nextLine hands next, in order and
  // with the next split indices, their texts as they stand here: at most kMostLinesAhead - 1.
  // Consumes nothing.
  static constexpr std::size_t kMostLinesAhead = 16;
  std::span<const std::string_view> linesAhead() const {
    return std::span<const std::string_view>(ahead_).subspan(firstAhead_,
                                                             splitLines_ - firstAhead_);
  }
  // For line workers, who read the lines themselves: the bytes from here on, as the file
  // holds them (line ends, 00h and all), appended to `piece`, at most `most` of them, up to
  // the last line start in the chunk read that is sure without reading the lines before it,
  // or up to a 1Ah, where the data ends. False, nothing taken, where the rest of the chunk
  // holds none: nextLine then reads the next line, on into the next chunk.
  bool takeWholeLines(std::vector<char>& piece, std::size_t most);
  // The check made before each read of the file, replaced; gives the one it replaces. Line
  // workers that read the file give it one of their own, as the run's looks at the keyboard
  // are the main thread's.
  StopCheck replaceStopCheck(StopCheck stopRequested) {
    std::swap(stopRequested_, stopRequested);
    return stopRequested;
  }
  CompareLineEnds lineEnds() const {
    return anyLineEnd_ ? CompareLineEnds::Any : CompareLineEnds::CarriageReturn;
  }
  FileIdentity identity() const;
  // The length of the file as it is now (0 for the keyboard).
  std::uint64_t fileLength() const { return file_ ? file_->length() : 0; }
  // A file on disk, neither the keyboard nor what arrives on a pipe, a FIFO or a terminal.
  bool readsDiskFile() const { return file_ && file_->seekable(); }
  // A pipe, a FIFO or a terminal, not a file on disk.
  bool readAsItComes() const { return file_ && !file_->seekable(); }
  // The bytes read so far hold LF and no CR: the lines of a file written on Linux, which
  // run together unless any line end is taken.
  bool lineFeedsWithoutCarriageReturn() const { return sawLineFeed_ && !sawCarriageReturn_; }

 private:
  CompareFile() = default;
  CompareFile(std::vector<char>&& piece, CompareLineEnds lineEnds);
  bool fill();          // reads the next chunk; false at the end of the file
  int peek();           // the next byte, or -1 at the end of the file
  bool atEndOfBytes();
  void take() { ++position_; }
  void takePlainBytes(std::string& line);
  CompareLine splitOrReadLine(std::string& spare);
  void splitAhead();
  CompareLine takeLineAhead() {
    const std::size_t index = firstAhead_++;
    position_ = aheadEnds_[index];
    return CompareLine{ahead_[index], false, index};
  }
  void dropLinesAhead() { firstAhead_ = splitLines_ = 0; }
  void takeLineFeed();  // the line feed of a CR LF line end, if it is there
  void noteLineEnds(std::string_view chunk);

  std::unique_ptr<InputFile> file_;  // none for the keyboard
  StopCheck stopRequested_;
  std::vector<char> buffer_;
  std::size_t filled_ = 0;        // bytes of buffer_ that the file held
  std::size_t position_ = 0;      // in buffer_
  std::uint64_t fileOffset_ = 0;  // of buffer_'s first byte
  bool ended_ = false;
  bool piece_ = false;  // a piece's bytes, read in place: no file behind them
  bool anyLineEnd_ = false;
  bool sawLineFeed_ = false;
  bool sawCarriageReturn_ = false;
  // The batch of lines split off the chunk: those from `firstAhead_` up to `splitLines_` are
  // still to be read, the first of them at position_; each ends before the place its
  // `aheadEnds_` entry gives (behind its line end).
  std::array<std::string_view, kMostLinesAhead> ahead_;
  std::array<std::size_t, kMostLinesAhead> aheadEnds_{};
  std::size_t firstAhead_ = 0;
  std::size_t splitLines_ = 0;
};

// Replaces every tab by 1 to 8 blanks, so that the next character stands at the next tab stop
// (positions 1, 9, 17, ...), each tab measured in the line as expanded so far.
void expandTabs(std::string& line);

}  // namespace merv
