#pragma once
// A disk file opened for writing: bytes go out in blocks of 128; closing adds the end mark 1Ah
// and writes the last block whole. No line limit.
//
// Whole blocks may be held back and handed to the file in one larger write; each remembers
// the step that filled it, so a disk that fills is reported for the step that wrote the first
// block that did not fit, and the file keeps exactly the whole blocks before it.
//
// Given threads, the held blocks are written beside the work while the next are filled (a
// double buffer): the outcome of that write is taken before the next batch is handed and at
// every flush and close, so a failure is raised no later than the next thing the user sees,
// and no block after the one that failed reaches the file.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "platform/files/file_system.h"
#include "platform/process/threads.h"
#include "textio/block_writer.h"
#include "textio/output_channel.h"
#include "failure/step_register.h"

namespace merv {

inline constexpr std::size_t kBlockSize = 128;
inline constexpr char kEndOfFileMark = 0x1A;
// 64 KiB a write: few enough system calls that the report costs the kernel's copy and little more.
inline constexpr std::size_t kBlocksHeldBack = 512;

class DiskFileChannel final : public OutputChannel {
 public:
  DiskFileChannel(std::unique_ptr<OutputFile> file, const StepRegister& steps,
                  std::size_t blocksHeldBack = kBlocksHeldBack, Threads* threads = nullptr);
  ~DiskFileChannel() override;

  ChannelKind kind() const override { return ChannelKind::DiskFile; }
  int column() const override;
  // The end mark, the last block, and the file closed. A failure closes the file as far as it
  // was written and still raises.
  void close() override;
  // Hands every whole block held back to the file (before anything the user can see), and
  // waits for a write beside the work.
  void flush();
  // Whether held blocks may be written beside the work from now on: not while the work may
  // wait for something (a compare file that is a pipe), during which a failure of that write
  // would go unshown. A file whose writes may wait is always written in place.
  void allowWritingBeside(bool allowed) { besideAllowed_ = allowed; }
  bool isOpen() const { return file_ != nullptr; }
  FileIdentity identity() const { return identity_; }

 protected:
  void writeBytes(std::string_view bytes) override;
  void writeLineEnd() override;
  void writePrintableBytes(std::string_view bytes) override;

 private:
  void writeAnyBytes(std::string_view bytes);
  void fillBlocks(std::string_view bytes);
  std::size_t used() const { return static_cast<std::size_t>(room() - pending_.data()); }
  void setUsed(std::size_t used);
  void append(std::string_view bytes);
  void countColumns() const;
  void blockFilled();
  bool writerReady();
  void handHeldBlocks();
  void finishWriting();
  void writeHeldBlocks();
  [[noreturn]] void failWrite(const WriteResult& result, const std::vector<int>& steps);
  [[noreturn]] void failClosed(Failure failure);

  std::unique_ptr<OutputFile> file_;
  FileIdentity identity_;
  const StepRegister& steps_;
  std::size_t blocksHeldBack_;
  // Whole blocks held back, then the block being filled: the first used() bytes of a buffer
  // that holds them all. The rest of the block being filled, but its last byte, is the room
  // for printable bytes, while the file is open.
  std::vector<char> pending_;
  std::vector<int> blockSteps_;  // the step that filled each whole block held back
  std::uint64_t written_ = 0;    // bytes the file holds
  // The column is counted only when it is asked for (a tab) and before held bytes leave:
  // the bytes of pending_ before `counted_` are in `column_`. A line end counts at once, and
  // so do the bytes behind `counted_` while all of them were written as printable.
  mutable int column_ = 0;
  mutable std::size_t counted_ = 0;
  mutable bool uncountedPrintable_ = true;

  // Writing beside the work: the blocks in flight in the second buffer, with their steps.
  Threads* threads_;
  bool besideAllowed_ = true;
  bool writerTried_ = false;
  std::vector<char> inFlight_;
  std::vector<int> inFlightSteps_;
  std::unique_ptr<BlockWriter> writer_;  // after file_: it ends before the file is closed
};

}  // namespace merv
