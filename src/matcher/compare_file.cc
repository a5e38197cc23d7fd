#include "matcher/compare_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "failure/failure.h"
#include "textio/byte_words.h"
#include "textio/run_end.h"

namespace merv {

namespace {
constexpr std::size_t kChunkSize = 64 * 1024;
constexpr int kDropped = 0x00;
constexpr int kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kEndMark = 0x1A;
constexpr std::size_t kTabWidth = 8;

// The bytes that are not simply stored in the line.
bool needsDecision(int byte) {
  return byte == kDropped || byte == kCarriageReturn || byte == kEndMark;
}

}  // namespace

CompareFile::CompareFile(std::unique_ptr<InputFile> file, StopCheck stopRequested)
    : file_(std::move(file)), stopRequested_(std::move(stopRequested)), buffer_(kChunkSize) {}

std::unique_ptr<CompareFile> CompareFile::keyboard() {
  return std::unique_ptr<CompareFile>(new CompareFile());
}

FileIdentity CompareFile::identity() const { return file_ ? file_->identity() : FileIdentity{}; }

bool CompareFile::atEnd() {
  if (ended_) return true;
  int next = peek();
  return next < 0 || next == kEndMark;
}

void CompareFile::readLine(std::string& line) {
  line.clear();
  while (line.size() < kMaxCompareLine) {
    int next = peek();
    if (next < 0) return;
    if (!needsDecision(next)) {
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
      case kCarriageReturn:
        // Right behind a stored line feed a carriage return is stored too.
        if (line.empty() || line.back() != '\n') {
          takeLineFeed();
          return;
        }
        line.push_back(static_cast<char>(next));
        break;
    }
  }
}

// The bytes from here up to the next one that needs a decision, as far as the buffer and the
// room left in the line go, are stored as they stand. Most words of a line hold no byte
// below 32, which is all that needs a look at them.
void CompareFile::takePlainBytes(std::string& line) {
  std::string_view ahead(buffer_.data() + position_,
                         std::min(filled_ - position_, kMaxCompareLine - line.size()));
  std::size_t plain = byte_words::firstMarked(ahead, [](std::uint64_t word) -> std::uint64_t {
    if (byte_words::bytesBelow32(word) == 0) return 0;
    return byte_words::zeroBytes(word) | byte_words::bytesEqualTo(word, kCarriageReturn) |
           byte_words::bytesEqualTo(word, kEndMark);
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
  if (!file_) raiseFailure(kIllegalFunctionCall);
  if (stopRequested_ && stopRequested_()) throw BreakRequested();
  fileOffset_ += filled_;
  position_ = 0;
  filled_ = 0;
  filled_ = file_->readAt(fileOffset_, buffer_.data(), buffer_.size());
  return filled_ > 0;
}

void expandTabs(std::string& line) {
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', tab)) {
    std::size_t blanks = kTabWidth - tab % kTabWidth;
    line.replace(tab, 1, blanks, ' ');
    tab += blanks;
  }
}

}  // namespace merv
