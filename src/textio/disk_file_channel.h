#pragma once
// A disk file opened for writing: bytes go out in blocks of 128; closing adds the end mark 1Ah
// and writes the last block whole. No line limit.
//
// Whole blocks are buffered and handed to the file in one larger write; each remembers
// the step that filled it, so a disk that fills is reported for the step that wrote the first
// block that did not fit, and the file keeps exactly the whole blocks before it.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/line_ends.h"
#include "failure/failure.h"
#include "platform/files/file_system.h"
#include "textio/column_counter.h"
#include "textio/output_channel.h"
#include "failure/step_register.h"

namespace merv {

inline constexpr std::size_t kBlockSize = 128;

class DiskFileChannel final : public OutputChannel {
 public:
  DiskFileChannel(std::unique_ptr<OutputFile> file, const StepRegister& steps,
                  std::size_t blocksBuffered = 512);
  ~DiskFileChannel() override;

  // The bytes of a line end in the file.
  static constexpr std::string_view kLineEnd = line_ends::kCrLf;

  ChannelKind kind() const override { return ChannelKind::DiskFile; }
  int column() const override;
  // The end mark, the last block, and the file closed. A failure closes the file as far as it
  // was written and still raises.
  void close() override;
  // Hands every whole block buffered to the file (before anything the user can see).
  void flush();
  bool isOpen() const { return file_ != nullptr; }

  // Room for a whole report line formatted ahead, straight into the buffer, from a line start
  // up to and with its line end: as many bytes as it may hold so that no block is handed to
  // the file while it is written. None (size 0) where no line has begun, or the file is closed.
  struct LineSpace {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t blockLeft = 0;      // the bytes that fill the block being filled
    // Where the step of each block the line fills goes, with room for one more.
    int* blockSteps = nullptr;
  };
  LineSpace lineSpace() {
    const std::size_t limit = blocksBuffered_ * kBlockSize;
    const std::size_t at = used();
    if (!isOpen() || counted_ != at || column_.value() != 0 || at >= limit) return LineSpace{};
    return LineSpace{bufferNext(), limit - at - 1, kBlockSize - at % kBlockSize,
                     blockSteps_.get() + filledBlocks_};
  }
  // The first `length` bytes of the line space taken as written, as the item writes of the
  // same bytes would, with the steps of the `blocks` blocks they fill.
  void takeLine(std::size_t length, std::size_t blocks) {
    filledBlocks_ += blocks;
    setUsed(used() + length);
    counted_ = used();
    uncountedPrintable_ = true;
  }
  FileIdentity identity() const { return identity_; }

 protected:
  void writeBytes(std::string_view bytes) override;
  void writeLineEnd() override;
  void writePrintableBytes(std::string_view bytes) override;

 private:
  void writeAnyBytes(std::string_view bytes);
  void fillBlocks(std::string_view bytes);
  std::size_t used() const { return static_cast<std::size_t>(bufferNext() - buffer_.data()); }
  void setUsed(std::size_t used) {
    char* end = buffer_.data() + used;
    const std::size_t blockEnd = std::min((used / kBlockSize + 1) * kBlockSize, buffer_.size());
    offerBuffer(end, isOpen() ? buffer_.data() + blockEnd : end);
  }
  void append(std::string_view bytes);
  void countColumns() const;
  void blockFilled();
  void writeBufferedBlocks();
  [[noreturn]] void failClosed(Failure failure);

  std::unique_ptr<OutputFile> file_;
  FileIdentity identity_;
  const StepRegister& steps_;
  std::size_t blocksBuffered_;
  // Whole blocks buffered, then the block being filled: the first used() bytes of a buffer
  // that holds them all. The rest of the block being filled, but its last byte, is the space
  // offered for printable bytes, while the file is open.
  std::vector<char> buffer_;
  // The step that filled each whole block buffered, of `filledBlocks_`; room for one more, the
  // last block of the file.
  std::unique_ptr<int[]> blockSteps_;
  std::size_t filledBlocks_ = 0;
  std::uint64_t written_ = 0;    // bytes the file holds
  // The column is counted only when it is asked for (a tab) and before buffered bytes leave:
  // the bytes of buffer_ before `counted_` are in `column_`. A line end counts at once, and
  // so do the bytes behind `counted_` while all of them were written as printable.
  mutable ColumnCounter column_;
  mutable std::size_t counted_ = 0;
  mutable bool uncountedPrintable_ = true;
};

}  // namespace merv
