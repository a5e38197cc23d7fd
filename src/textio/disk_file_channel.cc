#include "textio/disk_file_channel.h"

#include <algorithm>
#include <cstring>

#include "failure/failure.h"
#include "bytes/byte_words.h"
#include "bytes/line_ends.h"

namespace merv {

namespace {
constexpr char kFiller = 0;

template <typename Action>
void ignoringFailure(Action action) {
  try {
    action();
  } catch (const Failure&) {
  }
}
}  // namespace

DiskFileChannel::DiskFileChannel(std::unique_ptr<OutputFile> file, const StepRegister& steps,
                                 std::size_t blocksBuffered)
    : OutputChannel(kNoLineLimit),
      file_(std::move(file)),
      identity_(file_->identity()),
      steps_(steps),
      blocksBuffered_(blocksBuffered),
      buffer_((blocksBuffered_ + 1) * kBlockSize) {
  blockSteps_ = std::make_unique<int[]>(blocksBuffered_ + 1);
  setUsed(0);
}

// Bytes still buffered are dropped: only close() finishes a file, and the run always calls it.
DiskFileChannel::~DiskFileChannel() = default;

// A block handed on during the write counts the bytes before it, not those after it.
void DiskFileChannel::writeBytes(std::string_view bytes) {
  uncountedPrintable_ = false;
  writeAnyBytes(bytes);
  uncountedPrintable_ = false;
}

void DiskFileChannel::writePrintableBytes(std::string_view bytes) { writeAnyBytes(bytes); }

// Most texts fit in the block being filled. A closed file offers no buffer.
void DiskFileChannel::writeAnyBytes(std::string_view bytes) {
  if (bytes.size() < bufferSpace()) {
    std::memcpy(bufferNext(), bytes.data(), bytes.size());
    advanceBuffer(bytes.size());
  } else {
    fillBlocks(bytes);
  }
}

// Each block that the bytes fill is handed on before any byte of the next is taken.
void DiskFileChannel::fillBlocks(std::string_view bytes) {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  for (std::size_t space = bufferSpace(); bytes.size() >= space; space = bufferSpace()) {
    std::memcpy(bufferNext(), bytes.data(), space);
    setUsed(used() + space);
    bytes.remove_prefix(space);
    blockFilled();
  }
  std::memcpy(bufferNext(), bytes.data(), bytes.size());
  advanceBuffer(bytes.size());
}

// The buffer has space for every whole block buffered and the block being filled.
void DiskFileChannel::append(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t at = used();
  std::memcpy(buffer_.data() + at, bytes.data(), bytes.size());
  setUsed(at + bytes.size());
}

int DiskFileChannel::column() const {
  countColumns();
  return column_.value();
}

// Bytes written as printable are only counted; the others are looked over by words, as most
// of them hold no byte below 32.
void DiskFileChannel::countColumns() const {
  std::string_view uncounted(buffer_.data() + counted_, used() - counted_);
  counted_ = used();
  const bool scan = !uncountedPrintable_;
  uncountedPrintable_ = true;
  if (scan && byte_words::firstMarked(uncounted, byte_words::bytesBelow32) != uncounted.size()) {
    column_.countBytes(uncounted);
  } else {
    column_.countPrintable(uncounted.size());
  }
}

// After CR LF the column is 0, whatever came before.
void DiskFileChannel::writeLineEnd() {
  writeAnyBytes(kLineEnd);
  column_.lineEnded();
  counted_ = used();
  uncountedPrintable_ = true;
}

void DiskFileChannel::blockFilled() {
  blockSteps_[filledBlocks_++] = steps_.current();
  if (filledBlocks_ >= blocksBuffered_) writeBufferedBlocks();
}

void DiskFileChannel::flush() {
  if (isOpen()) writeBufferedBlocks();
}

void DiskFileChannel::close() {
  if (!isOpen()) return;
  append(std::string_view(&line_ends::kEndMark, 1));
  std::size_t partial = used() % kBlockSize;
  if (partial != 0) {
    std::fill_n(buffer_.data() + used(), kBlockSize - partial, kFiller);
    setUsed(used() + kBlockSize - partial);
  }
  blockSteps_[filledBlocks_++] = steps_.current();
  writeBufferedBlocks();
  std::unique_ptr<OutputFile> file = std::move(file_);
  setUsed(used());
  file->close();
}

void DiskFileChannel::writeBufferedBlocks() {
  std::size_t buffered = filledBlocks_ * kBlockSize;
  if (buffered == 0) return;
  WriteResult result = file_->append(std::string_view(buffer_.data(), buffered));
  written_ += result.written;
  if (result.failure != 0) {
    std::size_t blocksThrough = std::min(result.written / kBlockSize, filledBlocks_ - 1);
    failClosed(Failure(result.failure, blockSteps_[blocksThrough], std::move(result.cause)));
  }
  countColumns();
  std::copy(buffer_.data() + buffered, buffer_.data() + used(), buffer_.data());
  setUsed(used() - buffered);
  counted_ -= buffered;
  filledBlocks_ = 0;
}

void DiskFileChannel::failClosed(Failure failure) {
  std::unique_ptr<OutputFile> file = std::move(file_);
  setUsed(0);
  counted_ = 0;
  uncountedPrintable_ = true;
  filledBlocks_ = 0;
  std::uint64_t wholeBlocks = written_ - written_ % kBlockSize;
  // The failure of the write is the one reported; the file is left as far as it goes.
  ignoringFailure([&] {
    if (wholeBlocks != written_) file->truncate(wholeBlocks);
  });
  ignoringFailure([&] { file->close(); });
  written_ = wholeBlocks;
  throw failure;
}

}  // namespace merv
