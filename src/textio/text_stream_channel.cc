#include "textio/text_stream_channel.h"

#include "bytes/cp437.h"
#include "failure/failure.h"
#include "failure/run_end.h"

namespace merv {

namespace {
constexpr std::size_t kHeldBytes = 64 * 1024;
constexpr int kColumnModulus = 256;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::string_view kPageEnd = "\f\n";
}  // namespace

TextStreamChannel::TextStreamChannel(std::unique_ptr<OutputFile> file)
    : OutputChannel(kNoLineLimit), file_(std::move(file)) {}

// The columns are counted as on a disk file, so that the lines are the disk file's: CR sets
// the column to 0, a byte of 32 or above adds 1, any other byte leaves it alone.
void TextStreamChannel::writeBytes(std::string_view bytes) {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    held_ += cp437GlyphUtf8(byte);
    if (byte == kCarriageReturn) {
      column_ = 0;
    } else if (byte >= kFirstPrintable) {
      column_ = (column_ + 1) % kColumnModulus;
    }
  }
  flushWhenFull();
}

void TextStreamChannel::writeLineEnd() {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  held_ += '\n';
  column_ = 0;
  flushWhenFull();
}

void TextStreamChannel::writePageEnd() {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  held_ += kPageEnd;
  column_ = 0;
  flushWhenFull();
}

void TextStreamChannel::flushWhenFull() {
  if (held_.size() >= kHeldBytes) flush();
}

void TextStreamChannel::flush() {
  if (!isOpen() || held_.empty()) return;
  WriteResult result = file_->append(held_);
  held_.clear();
  if (result.failure == 0) return;
  const FailureCause* cause = result.cause.get();
  throw ScreenLost(cause != nullptr ? cause->reason : std::string(failureMessage(result.failure)),
                   cause != nullptr && cause->readerGone);
}

// Once standard output is lost nothing more is written to it, and its close says nothing.
void TextStreamChannel::close() {
  if (!isOpen()) return;
  std::unique_ptr<OutputFile> file;
  try {
    flush();
  } catch (const ScreenLost&) {
    file = std::move(file_);
    try {
      file->close();
    } catch (const Failure&) {
    }
    throw;
  }
  file = std::move(file_);
  file->close();
}

}  // namespace merv
