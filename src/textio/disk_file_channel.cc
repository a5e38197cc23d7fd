#include "textio/disk_file_channel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "failure/failure.h"
#include "bytes/byte_words.h"

namespace merv {

namespace {
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr unsigned char kFirstPrintable = 32;
constexpr int kColumnModulus = 256;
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
                                 std::size_t blocksHeldBack, Threads* threads)
    : OutputChannel(kNoLineLimit),
      file_(std::move(file)),
      identity_(file_->identity()),
      steps_(steps),
      blocksHeldBack_(blocksHeldBack),
      pending_((blocksHeldBack_ + 1) * kBlockSize),
      threads_(file_->mayWait() ? nullptr : threads) {
  blockSteps_.reserve(blocksHeldBack_);
  setUsed(0);
}

// Bytes still held are dropped: only close() finishes a file, and the run always calls it.
DiskFileChannel::~DiskFileChannel() = default;

// A block handed on during the write counts the bytes before it, not those after it.
void DiskFileChannel::writeBytes(std::string_view bytes) {
  uncountedPrintable_ = false;
  writeAnyBytes(bytes);
  uncountedPrintable_ = false;
}

void DiskFileChannel::writePrintableBytes(std::string_view bytes) { writeAnyBytes(bytes); }

// Most texts fit in the block being filled. A closed file has no room.
void DiskFileChannel::writeAnyBytes(std::string_view bytes) {
  if (bytes.size() < roomLeft()) {
    std::memcpy(room(), bytes.data(), bytes.size());
    takeRoom(bytes.size());
  } else {
    fillBlocks(bytes);
  }
}

// Each block that the bytes fill is handed on before any byte of the next is taken.
void DiskFileChannel::fillBlocks(std::string_view bytes) {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  for (std::size_t room = roomLeft(); bytes.size() >= room; room = roomLeft()) {
    std::memcpy(this->room(), bytes.data(), room);
    setUsed(used() + room);
    bytes.remove_prefix(room);
    blockFilled();
  }
  std::memcpy(room(), bytes.data(), bytes.size());
  takeRoom(bytes.size());
}

// The buffer has room for every whole block held back and the block being filled.
void DiskFileChannel::append(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t at = used();
  std::memcpy(pending_.data() + at, bytes.data(), bytes.size());
  setUsed(at + bytes.size());
}

void DiskFileChannel::setUsed(std::size_t used) {
  char* end = pending_.data() + used;
  const std::size_t blockEnd = std::min((used / kBlockSize + 1) * kBlockSize, pending_.size());
  offerRoom(end, isOpen() ? pending_.data() + blockEnd : end);
}

int DiskFileChannel::column() const {
  countColumns();
  return column_;
}

// CR sets the column to 0, a byte of 32 or above adds 1, any other byte leaves it alone: the
// column is the count of printable bytes behind the last CR. Bytes written as printable are
// only counted; the others are looked over by words, as most of them hold no byte below 32.
void DiskFileChannel::countColumns() const {
  std::string_view uncounted(pending_.data() + counted_, used() - counted_);
  counted_ = used();
  std::size_t printable = uncounted.size();
  const bool scan = !uncountedPrintable_;
  uncountedPrintable_ = true;
  if (scan && byte_words::firstMarked(uncounted, byte_words::bytesBelow32) != uncounted.size()) {
    std::size_t lastReturn = uncounted.rfind(kCarriageReturn);
    if (lastReturn != std::string_view::npos) {
      column_ = 0;
      uncounted.remove_prefix(lastReturn + 1);
    }
    printable = static_cast<std::size_t>(std::count_if(
        uncounted.begin(), uncounted.end(),
        [](char c) { return static_cast<unsigned char>(c) >= kFirstPrintable; }));
  }
  column_ = static_cast<int>((column_ + printable) % kColumnModulus);
}

// After CR LF the column is 0, whatever came before.
void DiskFileChannel::writeLineEnd() {
  constexpr char kLineEnd[] = {kCarriageReturn, kLineFeed};
  writeAnyBytes(std::string_view(kLineEnd, sizeof kLineEnd));
  column_ = 0;
  counted_ = used();
  uncountedPrintable_ = true;
}

void DiskFileChannel::blockFilled() {
  blockSteps_.push_back(steps_.current());
  if (blockSteps_.size() < blocksHeldBack_) return;
  if (writerReady()) {
    handHeldBlocks();
  } else {
    finishWriting();
    writeHeldBlocks();
  }
}

// The writer and its buffer are made at the first batch that may go beside the work, so a
// short report never starts a thread. Without either, the blocks are written in place.
bool DiskFileChannel::writerReady() {
  if (!besideAllowed_ || threads_ == nullptr) return false;
  if (!writerTried_) {
    writerTried_ = true;
    try {
      inFlight_.resize(pending_.size());
      inFlightSteps_.reserve(blocksHeldBack_);
      writer_ = BlockWriter::start(*threads_, *file_);
    } catch (const std::bad_alloc&) {
      writer_.reset();
    }
  }
  return writer_ != nullptr;
}

// The buffers change places: the whole blocks go to the writer, the block being filled to the
// front of the other buffer, once the writer is done with it.
void DiskFileChannel::handHeldBlocks() {
  finishWriting();
  const std::size_t held = blockSteps_.size() * kBlockSize;
  countColumns();
  std::copy(pending_.data() + held, pending_.data() + used(), inFlight_.data());
  const std::size_t filling = used() - held;
  pending_.swap(inFlight_);
  blockSteps_.swap(inFlightSteps_);
  blockSteps_.clear();
  setUsed(filling);
  counted_ -= held;
  writer_->write(std::string_view(inFlight_.data(), held));
}

// The outcome of the batch in flight, if any: what reached the file, or its failure.
void DiskFileChannel::finishWriting() {
  if (inFlightSteps_.empty()) return;
  WriteResult result = writer_->finish();
  written_ += result.written;
  if (result.failure != 0) failWrite(result, inFlightSteps_);
  inFlightSteps_.clear();
}

void DiskFileChannel::flush() {
  if (!isOpen()) return;
  finishWriting();
  writeHeldBlocks();
}

void DiskFileChannel::close() {
  if (!isOpen()) return;
  const char mark = kEndOfFileMark;
  append(std::string_view(&mark, 1));
  std::size_t partial = used() % kBlockSize;
  if (partial != 0) {
    std::fill_n(pending_.data() + used(), kBlockSize - partial, kFiller);
    setUsed(used() + kBlockSize - partial);
  }
  blockSteps_.push_back(steps_.current());
  finishWriting();
  writeHeldBlocks();
  writer_.reset();
  std::unique_ptr<OutputFile> file = std::move(file_);
  setUsed(used());
  file->close();
}

void DiskFileChannel::writeHeldBlocks() {
  std::size_t held = blockSteps_.size() * kBlockSize;
  if (held == 0) return;
  WriteResult result = file_->append(std::string_view(pending_.data(), held));
  written_ += result.written;
  if (result.failure != 0) failWrite(result, blockSteps_);
  countColumns();
  std::copy(pending_.data() + held, pending_.data() + used(), pending_.data());
  setUsed(used() - held);
  counted_ -= held;
  blockSteps_.clear();
}

// The failure is that of the first block of the write that did not reach the file whole.
void DiskFileChannel::failWrite(const WriteResult& result, const std::vector<int>& steps) {
  std::size_t blocksThrough = std::min(result.written / kBlockSize, steps.size() - 1);
  failClosed(Failure(result.failure, steps[blocksThrough], result.cause));
}

void DiskFileChannel::failClosed(Failure failure) {
  writer_.reset();
  std::unique_ptr<OutputFile> file = std::move(file_);
  setUsed(0);
  counted_ = 0;
  uncountedPrintable_ = true;
  blockSteps_.clear();
  inFlightSteps_.clear();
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
