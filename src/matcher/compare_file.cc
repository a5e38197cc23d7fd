#include "matcher/compare_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "failure/failure.h"
#include "bytes/byte_words.h"
#include "bytes/line_ends.h"
#include "failure/run_end.h"

namespace merv {

namespace {
constexpr std::size_t kChunkSize = 64 * 1024;
constexpr int kDropped = 0x00;
using line_ends::kCarriageReturn;
using line_ends::kEndMark;
using line_ends::kLineFeed;
constexpr std::size_t kTabWidth = 8;

// The bytes of 32 and above that `bytes` begins with, at most 255; it holds 256 or more. They
// are looked over two words at a time.
std::size_t printableLength(const char* bytes) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  for (std::size_t offset = 0; offset < kMaxCompareLine; offset += 2 * kWord) {
    const std::uint64_t first =
        byte_words::bytesBelow32FromFirst(byte_words::wordAt(bytes + offset));
    const std::uint64_t second =
        byte_words::bytesBelow32FromFirst(byte_words::wordAt(bytes + offset + kWord));
    if ((first | second) != 0) {
      const std::size_t place = first != 0 ? offset + byte_words::firstMarkedByte(first)
                                           : offset + kWord + byte_words::firstMarkedByte(second);
      return std::min(place, kMaxCompareLine);
    }
  }
  return kMaxCompareLine;
}

// The end of the last line of `bytes` whose line end ends a line whatever came before it:
// CR LF (or, with any line end, also a lone LF) behind a byte of 32 or above. That byte is
// stored in the line; where it was the 255th, the line end ends an empty line. 0 for none.
std::size_t sureLinesEnd(std::string_view bytes, bool anyLineEnd) {
  const auto storedAt = [&](std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) >= 32;
  };
  for (std::size_t end = bytes.size(); end > 1;) {
    const std::size_t lineFeed = bytes.rfind(kLineFeed, end - 1);
    if (lineFeed == std::string_view::npos || lineFeed == 0) return 0;
    if (bytes[lineFeed - 1] == kCarriageReturn ? lineFeed >= 2 && storedAt(lineFeed - 2)
                                               : anyLineEnd && storedAt(lineFeed - 1)) {
      return lineFeed + 1;
    }
    end = lineFeed;
  }
  return 0;
}

// The bytes that are not simply stored in the line.
bool needsDecision(int byte, bool anyLineEnd) {
  return byte == kDropped || byte == kCarriageReturn || byte == kEndMark ||
         (anyLineEnd && byte == kLineFeed);
}

}  // namespace

CompareFile::CompareFile(std::unique_ptr<InputFile> file, StopCheck stopRequested,
                         CompareLineEnds lineEnds)
    : file_(std::move(file)),
      stopRequested_(std::move(stopRequested)),
      buffer_(kChunkSize),
      anyLineEnd_(lineEnds == CompareLineEnds::Any) {}

CompareFile::CompareFile(std::vector<char>&& piece, CompareLineEnds lineEnds)
    : buffer_(std::move(piece)),
      filled_(buffer_.size()),
      piece_(true),
      anyLineEnd_(lineEnds == CompareLineEnds::Any) {}

std::unique_ptr<CompareFile> CompareFile::overPiece(std::vector<char>&& bytes,
                                                    CompareLineEnds lineEnds) {
  return std::unique_ptr<CompareFile>(new CompareFile(std::move(bytes), lineEnds));
}

bool CompareFile::takeWholeLines(std::vector<char>& piece, std::size_t most) {
  if (ended_ || position_ == filled_) return false;
  dropLinesAhead();
  std::string_view rest(buffer_.data() + position_, std::min(filled_ - position_, most));
  std::size_t end = rest.find(kEndMark);
  if (end == std::string_view::npos) end = sureLinesEnd(rest, anyLineEnd_);
  if (end == 0) return false;
  piece.insert(piece.end(), rest.data(), rest.data() + end);
  position_ += end;
  return true;
}

std::unique_ptr<CompareFile> CompareFile::keyboard() {
  return std::unique_ptr<CompareFile>(new CompareFile());
}

FileIdentity CompareFile::identity() const { return file_ ? file_->identity() : FileIdentity{}; }

bool CompareFile::atEndOfBytes() {
  if (ended_) return true;
  int next = peek();
  return next < 0 || next == kEndMark;
}

void CompareFile::readLine(std::string& line) {
  dropLinesAhead();
  line.clear();
  while (line.size() < kMaxCompareLine) {
    int next = peek();
    if (next < 0) return;
    if (!needsDecision(next, anyLineEnd_)) {
      takePlainBytes(line);
      continue;
    }
    take();
    switch (next) {
      case kDropped:
        break;
      case kEndMark:
        ended_ = true;
        return;
      case kLineFeed:
        return;  // taken as a line end only with any line end
      case kCarriageReturn:
        // Right behind a stored line feed a carriage return is stored too.
        if (anyLineEnd_ || line.empty() || line.back() != kLineFeed) {
          takeLineFeed();
          return;
        }
        line.push_back(static_cast<char>(next));
        break;
    }
  }
}

CompareLine CompareFile::splitOrReadLine(std::string& spare) {
  splitAhead();
  if (firstAhead_ < splitLines_) return takeLineAhead();
  readLine(spare);
  CompareLine line;
  line.text = spare;
  line.holdsControls = byte_words::firstMarked(spare, [](std::uint64_t word) {
                         return byte_words::bytesBelow32(word);
                       }) != spare.size();
  return line;
}

// Splits off the lines from position_ on that readLine would read without a decision: each
// lies in the chunk with room for a line of the longest length and the byte after it, and
// holds no byte below 32. Its bytes go up to its CR (and the LF behind it goes with its line
// end), or to its 255th.
void CompareFile::splitAhead() {
  dropLinesAhead();
  std::size_t start = position_;
  while (splitLines_ < kMostLinesAhead && filled_ - start > kMaxCompareLine) {
    const char* bytes = buffer_.data() + start;
    const std::size_t length = printableLength(bytes);
    std::size_t end = start + length;
    if (length < kMaxCompareLine) {
      const std::size_t lineEnd =
          anyLineEnd_ ? line_ends::anyLineEndAt(std::string_view(bytes + length, 2))
          : static_cast<unsigned char>(bytes[length]) == kCarriageReturn
              ? (bytes[length + 1] == kLineFeed ? 2 : 1)
              : 0;
      if (lineEnd == 0) return;
      end += lineEnd;
    }
    ahead_[splitLines_] = std::string_view(bytes, length);
    aheadEnds_[splitLines_++] = end;
    start = end;
  }
}

// The bytes from here up to the next one that needs a decision, as far as the buffer and the
// room left in the line go, are stored as they stand. Most words of a line hold no byte
// below 32, which is all that needs a look at them.
void CompareFile::takePlainBytes(std::string& line) {
  std::string_view ahead(buffer_.data() + position_,
                         std::min(filled_ - position_, kMaxCompareLine - line.size()));
  const std::uint64_t lineFeeds = anyLineEnd_ ? ~std::uint64_t{0} : 0;
  std::size_t plain = byte_words::firstMarked(ahead, [lineFeeds](std::uint64_t word) -> std::uint64_t {
    if (byte_words::bytesBelow32(word) == 0) return 0;
    return byte_words::zeroBytes(word) | byte_words::bytesEqualTo(word, kCarriageReturn) |
           byte_words::bytesEqualTo(word, kEndMark) |
           (lineFeeds & byte_words::bytesEqualTo(word, kLineFeed));
  });
  line.append(ahead.data(), plain);
  position_ += plain;
}

void CompareFile::takeLineFeed() {
  if (peek() == kLineFeed) take();
}

int CompareFile::peek() {
  if (position_ == filled_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[position_]);
}

// The keyboard has no bytes to look at: asking for one is an illegal function call. A run
// that is to end ends here as at the break.
bool CompareFile::fill() {
  if (piece_) return false;
  if (!file_) raiseFailure(kIllegalFunctionCall);
  if (stopRequested_ && stopRequested_()) throw BreakRequested();
  fileOffset_ += filled_;
  position_ = 0;
  filled_ = 0;
  // A pipe's lines are worked on as they arrive, not once a whole chunk has come.
  filled_ = file_->readArrived(fileOffset_, buffer_.data(), buffer_.size());
  noteLineEnds(std::string_view(buffer_.data(), filled_));
  return filled_ > 0;
}

// Looked for only until the first CR, which shows a file of CR line ends.
void CompareFile::noteLineEnds(std::string_view chunk) {
  if (sawCarriageReturn_) return;
  sawCarriageReturn_ = chunk.find(kCarriageReturn) != std::string_view::npos;
  sawLineFeed_ = sawLineFeed_ || chunk.find(kLineFeed) != std::string_view::npos;
}

void expandTabs(std::string& line) {
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', tab)) {
    std::size_t blanks = kTabWidth - tab % kTabWidth;
    line.replace(tab, 1, blanks, ' ');
    tab += blanks;
  }
}

}  // namespace merv
