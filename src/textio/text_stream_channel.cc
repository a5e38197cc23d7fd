#include "textio/text_stream_channel.h"

#include "bytes/cp437.h"
#include "bytes/line_ends.h"
#include "failure/failure.h"
#include "failure/run_end.h"

namespace merv {

namespace {
constexpr std::size_t kHeldBytes = 64 * 1024;
constexpr std::string_view kPageEnd = "\f\n";
}  // namespace

TextStreamChannel::TextStreamChannel(std::unique_ptr<OutputFile> file)
    : OutputChannel(kNoLineLimit), file_(std::move(file)) {}

// The columns are counted as on a disk file, so that the lines are the disk file's.
void TextStreamChannel::writeBytes(std::string_view bytes) {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    held_ += cp437GlyphUtf8(byte);
    column_.count(byte);
  }
  flushWhenFull();
}

void TextStreamChannel::writeLineEnd() {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  held_ += line_ends::kLineFeed;
  column_.lineEnded();
  flushWhenFull();
}

void TextStreamChannel::writePageEnd() {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  held_ += kPageEnd;
  column_.lineEnded();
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
