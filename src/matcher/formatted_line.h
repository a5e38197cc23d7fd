#pragma once
// A compare line's report lines formatted ahead of their write, straight into the space the
// disk file offers for them, with the step that filled each block, as the item writes would
// have had it, so that a block is reported for the same step. A line that does not fit is
// not taken. The space never holds as many blocks as the file keeps steps for.

#include <cstring>
#include <string_view>

#include "textio/disk_file_channel.h"

namespace merv {

class FormattedLine {
 public:
  explicit FormattedLine(const DiskFileChannel::LineSpace& space)
      : begin_(space.bytes),
        next_(space.bytes),
        end_(space.bytes + space.size),
        blockLeft_(space.blockLeft),
        blockSteps_(space.blockSteps),
        nextStep_(space.blockSteps) {}
  void put(int step, std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(end_ - next_)) {
      fits_ = false;
      return;
    }
    copyPiece(next_, bytes.data(), bytes.size());
    advance(step, bytes.size());
  }
  void putBlanks(int step, std::size_t count) {
    if (count > static_cast<std::size_t>(end_ - next_)) {
      fits_ = false;
      return;
    }
    std::memset(next_, ' ', count);
    advance(step, count);
  }
  void putLineEnd(int step) { put(step, DiskFileChannel::kLineEnd); }

  bool fits() const { return fits_; }
  std::size_t length() const { return static_cast<std::size_t>(next_ - begin_); }
  std::size_t filledBlocks() const { return static_cast<std::size_t>(nextStep_ - blockSteps_); }

 private:
  // The pieces of a report line are short (the line, the leader, an entry), and a call of
  // memcpy for each cost more than its copy: up to 64 bytes are copied here in 16, 8 or 4
  // bytes at a time, the last of them overlapping the one before, so that no byte outside
  // the piece is read or written.
  static void copyPiece(char* to, const char* from, std::size_t count) {
    constexpr std::size_t kMostCopiedHere = 64;
    if (count > kMostCopiedHere) {
      std::memcpy(to, from, count);
    } else if (count >= 16) {
      copyAt<16>(to, from, 0);
      copyAt<16>(to, from, count - 16);
      if (count > 32) {
        copyAt<16>(to, from, 16);
        copyAt<16>(to, from, count - 32);
      }
    } else if (count >= 8) {
      copyAt<8>(to, from, 0);
      copyAt<8>(to, from, count - 8);
    } else if (count >= 4) {
      copyAt<4>(to, from, 0);
      copyAt<4>(to, from, count - 4);
    } else {
      for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
    }
  }
  template <std::size_t kBytes>
  static void copyAt(char* to, const char* from, std::size_t offset) {
    std::memcpy(to + offset, from + offset, kBytes);
  }

  // The bytes just put were written at `step`: so was every block they fill. A piece of a
  // block or less fills one at most; whether it does is as good as random from line to line,
  // so it is worked out without a branch, the step stored either way (the space holds the
  // step of one block more than the line may fill).
  void advance(int step, std::size_t count) {
    next_ += count;
    if (count <= kBlockSize) {
      const std::size_t fills = count >= blockLeft_ ? 1 : 0;
      *nextStep_ = step;
      nextStep_ += fills;
      blockLeft_ += fills * kBlockSize - count;
      return;
    }
    while (count >= blockLeft_) {
      count -= blockLeft_;
      blockLeft_ = kBlockSize;
      *nextStep_++ = step;
    }
    blockLeft_ -= count;
  }

  char* begin_;
  char* next_;
  char* end_;
  std::size_t blockLeft_;
  int* blockSteps_;
  int* nextStep_;
  bool fits_ = true;
};

}  // namespace merv
