#include "textio/disk_file_channel.h"

#include <algorithm>

#include "failure/failure.h"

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
                                 std::size_t blocksHeldBack)
    : OutputChannel(kNoLineLimit),
      file_(std::move(file)),
      identity_(file_->identity()),
      steps_(steps),
      blocksHeldBack_(blocksHeldBack) {
  pending_.reserve((blocksHeldBack_ + 1) * kBlockSize);
}

// Bytes still held are dropped: only close() finishes a file, and the run always calls it.
DiskFileChannel::~DiskFileChannel() = default;

// Each block that the bytes fill is handed on before any byte of the next is taken.
void DiskFileChannel::writeBytes(std::string_view bytes) {
  if (!isOpen()) raiseFailure(kBadFileNumber);
  for (;;) {
    std::size_t room = kBlockSize - pending_.size() % kBlockSize;
    if (bytes.size() < room) break;
    pending_.append(bytes.substr(0, room));
    bytes.remove_prefix(room);
    blockFilled();
  }
  pending_.append(bytes);
}

int DiskFileChannel::column() const {
  countColumns();
  return column_;
}

// CR sets the column to 0, a byte of 32 or above adds 1, any other byte leaves it alone: the
// column is the count of printable bytes behind the last CR.
void DiskFileChannel::countColumns() const {
  std::string_view uncounted = std::string_view(pending_).substr(counted_);
  counted_ = pending_.size();
  std::size_t lastReturn = uncounted.rfind(kCarriageReturn);
  if (lastReturn != std::string_view::npos) {
    column_ = 0;
    uncounted.remove_prefix(lastReturn + 1);
  }
  int printable = 0;
  for (char c : uncounted) printable += static_cast<unsigned char>(c) >= kFirstPrintable ? 1 : 0;
  column_ = (column_ + printable) % kColumnModulus;
}

void DiskFileChannel::writeLineEnd() {
  constexpr char kLineEnd[] = {kCarriageReturn, kLineFeed};
  writeBytes(std::string_view(kLineEnd, sizeof kLineEnd));
}

void DiskFileChannel::blockFilled() {
  blockSteps_.push_back(steps_.current());
  if (blockSteps_.size() >= blocksHeldBack_) writeHeldBlocks();
}

void DiskFileChannel::flush() {
  if (isOpen()) writeHeldBlocks();
}

void DiskFileChannel::close() {
  if (!isOpen()) return;
  pending_ += kEndOfFileMark;
  std::size_t partial = pending_.size() % kBlockSize;
  if (partial != 0) pending_.append(kBlockSize - partial, kFiller);
  blockSteps_.push_back(steps_.current());
  writeHeldBlocks();
  std::unique_ptr<OutputFile> file = std::move(file_);
  file->close();
}

void DiskFileChannel::writeHeldBlocks() {
  std::size_t held = blockSteps_.size() * kBlockSize;
  if (held == 0) return;
  WriteResult result = file_->append(std::string_view(pending_).substr(0, held));
  written_ += result.written;
  if (result.failure != 0) {
    std::size_t blocksThrough = std::min(result.written / kBlockSize, blockSteps_.size() - 1);
    failClosed(Failure(result.failure, blockSteps_[blocksThrough], std::move(result.cause)));
  }
  countColumns();
  pending_.erase(0, held);
  counted_ -= held;
  blockSteps_.clear();
}

void DiskFileChannel::failClosed(Failure failure) {
  std::unique_ptr<OutputFile> file = std::move(file_);
  pending_.clear();
  counted_ = 0;
  blockSteps_.clear();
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
