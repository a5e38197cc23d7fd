#pragma once
// A batch of compare lines for a line worker, and the report lines it formats for them.
//
// The main thread takes the lines into the batch: a few read as the compare file gives them,
// then the bytes of whole lines as the file holds them, which the worker reads into lines
// itself (splitLines), so that reading them costs the main thread a copy only. A worker
// formats the report lines of each into the batch's own buffer, with the step of every run
// of bytes, or leaves a line to the main thread (a failure, an entry read item by item); the
// main thread then writes the report lines into the disk file's blocks in order, each block
// with the step of its last byte, as the item writes would have had it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matcher/compare_file.h"
#include "matcher/match_listener.h"
#include "matcher/missed_name.h"
#include "textio/disk_file_channel.h"

namespace merv {

class LineBatch {
 public:
  // The lines read: the batch filled afresh.
  void clear() {
    filledBefore_ = Filled{bytes_.size(), runs_.size(), formatted_.size()};
    text_.clear();
    lines_.clear();
    linesAdded_ = 0;
    piece_.clear();
    pieceSplit_ = true;
    bytes_.clear();
    runs_.clear();
    formatted_.clear();
    abandoned_ = false;
  }
  void addLine(const CompareLine& line) {
    appendLine(line);
    linesAdded_ = lines_.size();
  }
  // The bytes of whole lines that `compareFile` holds from here, at most `most`, after the
  // lines added; the batch then takes no more. False where it takes none (takeWholeLines).
  bool takeWholeLines(CompareFile& compareFile, std::size_t most) {
    if (!compareFile.takeWholeLines(piece_, most)) return false;
    pieceLineEnds_ = compareFile.lineEnds();
    pieceSplit_ = false;
    return true;
  }
  // The lines of the bytes taken, read as the compare file would read them, after the lines
  // added: in place, where the compare file hands them as views of the bytes (whose storage
  // moves into it and back unchanged). Done again from the start where it was cut short
  // (out of memory).
  void splitLines() {
    if (pieceSplit_) return;
    lines_.resize(linesAdded_);
    text_.resize(linesAdded_ == 0 ? 0 : lines_.back().offset + lines_.back().length);
    const char* bytes = piece_.data();
    std::unique_ptr<CompareFile> piece = CompareFile::overPiece(std::move(piece_), pieceLineEnds_);
    // The bytes come back to the batch however the reading ends, to be read again.
    struct GiveBack {
      std::vector<char>& bytes;
      CompareFile& file;
      ~GiveBack() { bytes = file.releasePiece(); }
    } giveBack{piece_, *piece};
    std::string spare;
    while (!piece->atEnd()) {
      const CompareLine line = piece->nextLine(spare);
      if (line.text.data() == spare.data()) {
        appendLine(line);
      } else {
        lines_.push_back(ReadLine{offset(static_cast<std::size_t>(line.text.data() - bytes)),
                                  offset(line.text.size()), line.holdsControls, true});
      }
    }
    pieceSplit_ = true;
  }
  bool empty() const { return lines_.empty() && piece_.empty(); }
  // Before splitLines: the lines added; after it, every line.
  std::size_t size() const { return lines_.size(); }
  std::size_t textBytes() const { return text_.size() + piece_.size(); }
  // Line `index` as it was read, on its own.
  CompareLine line(std::size_t index) const {
    const ReadLine& read = lines_[index];
    const char* bytes = read.inPiece ? piece_.data() : text_.data();
    return CompareLine{std::string_view(bytes + read.offset, read.length), read.holdsControls,
                       kReadAlone};
  }

  // The worker's side, line by line in order: the report lines are put, then the line ended
  // with the counts it adds; or the line is left to the main thread, whatever was put for it
  // dropped.
  void put(int step, std::string_view bytes) {
    bytes_.append(bytes);
    noteRun(step);
  }
  void putBlanks(int step, std::size_t count) {
    bytes_.append(count, ' ');
    noteRun(step);
  }
  void putLineEnd(int step) { put(step, DiskFileChannel::kLineEnd); }
  // A line that was looked up, and found with `entries` entries, or passed through.
  struct LineCounts {
    bool lookedUp = false;
    bool found = false;
    std::uint8_t missCause = kNoMiss;  // a MissCause, for a name not looked up
    std::uint16_t indentation = 0;     // of an indented name (a line's tabs expand to 2040)
    std::uint32_t entries = 0;
    void missed(const std::optional<MissedName>& name) {
      if (!name) return;
      missCause = static_cast<std::uint8_t>(name->cause);
      indentation = static_cast<std::uint16_t>(name->indentation);
    }
  };
  void endLine(const LineCounts& counts) {
    formatted_.push_back(
        FormattedReport{offset(bytes_.size()), offset(runs_.size()), counts, true});
  }
  void leaveLine() {
    const FormattedReport before = formatted_.empty() ? FormattedReport{} : formatted_.back();
    bytes_.resize(before.bytesEnd);
    runs_.resize(before.runsEnd);
    formatted_.push_back(FormattedReport{before.bytesEnd, before.runsEnd, LineCounts{}, false});
  }
  // The report lines formatted take this much memory: the lines after them are left to the
  // main thread, so that a batch of names with many entries each stays bounded.
  bool holdsMostFormatted() const { return bytes_.size() >= kMostFormattedBytes; }
  // Before the lines are formatted. The buffers they go into were read by the main thread
  // last: they are written over once, in one sweep, so that its cached copy of them is given
  // up in one stream, not a cache line at a time on the way, which costs more than the line
  // work itself. As far as the batch before filled them: batches are alike, and one batch of
  // many entries leaves the buffers large without making the next ones so.
  void sweepFormatBuffers() {
    bytes_.resize(filledBefore_.bytes);
    runs_.resize(filledBefore_.runs);
    formatted_.resize(filledBefore_.lines);
    bytes_.clear();
    runs_.clear();
    formatted_.clear();
  }

  // Every line left to the main thread (the worker ran out of memory).
  void leaveAll() noexcept { abandoned_ = true; }

  // The main thread's side.
  bool formatted(std::size_t index) const {
    return !abandoned_ && index < formatted_.size() && formatted_[index].formatted;
  }
  // The lines from `first` on, formatted all, whose report lines together take at most `room`
  // bytes: the end of them.
  std::size_t linesWithin(std::size_t first, std::size_t room) const {
    const std::size_t start = bytesBefore(first);
    std::size_t end = first;
    while (end < formatted_.size() && formatted_[end].formatted &&
           formatted_[end].bytesEnd - start <= room) {
      ++end;
    }
    return end;
  }
  // The report lines of lines `first` to `end` copied into `space`, the step of each block
  // they fill into its table; gives their bytes and the blocks filled.
  struct Copied {
    std::size_t bytes = 0;
    std::size_t blocks = 0;
  };
  Copied copyLines(std::size_t first, std::size_t end,
                   const DiskFileChannel::LineSpace& space) const {
    const std::size_t start = bytesBefore(first);
    const std::size_t length = formatted_[end - 1].bytesEnd - start;
    std::memcpy(space.bytes, bytes_.data() + start, length);
    std::size_t blocks = 0;
    std::size_t run = first == 0 ? 0 : formatted_[first - 1].runsEnd;
    // Each block ends at the byte before `blockEnd`; its step is the step of that byte's run.
    for (std::size_t blockEnd = start + space.blockLeft; blockEnd <= start + length;
         blockEnd += kBlockSize) {
      while (runs_[run].end < blockEnd) ++run;
      space.blockSteps[blocks++] = runs_[run].step;
    }
    return Copied{length, blocks};
  }
  // The counts that lines `first` to `end` add (they are counted by nothing else).
  void addCounts(std::size_t first, std::size_t end, MatchCounts& sum) const {
    sum.lines += end - first;
    for (std::size_t i = first; i < end; ++i) {
      const LineCounts& line = formatted_[i].counts;
      sum.lookedUp += line.lookedUp ? 1 : 0;
      sum.found += line.found ? 1 : 0;
      sum.entries += line.entries;
      if (line.missCause != kNoMiss) {
        sum.countMiss(MissedName{static_cast<MissCause>(line.missCause), line.indentation});
      }
    }
  }

 private:
  static constexpr std::uint8_t kNoMiss = 0xFF;
  // A batch holds far less than 4 GiB (kMostFormattedBytes and one line's entries beyond it),
  // so its offsets take 32 bits: the tables of a line take less memory than its report lines.
  using Offset = std::uint32_t;
  static constexpr std::size_t kMostFormattedBytes = 1024 * 1024;
  static Offset offset(std::size_t value) { return static_cast<Offset>(value); }
  struct ReadLine {
    Offset offset = 0;  // in text_, or in piece_
    Offset length = 0;
    bool holdsControls = false;
    bool inPiece = false;
  };
  // The bytes before `end` were put at `step` (the runs, in order, up to their ends).
  struct StepRun {
    Offset end = 0;
    int step = 0;
  };
  struct FormattedReport {
    Offset bytesEnd = 0;  // of the line's report lines in bytes_
    Offset runsEnd = 0;   // of its runs in runs_
    LineCounts counts;
    bool formatted = false;
  };

  void appendLine(const CompareLine& line) {
    lines_.push_back(
        ReadLine{offset(text_.size()), offset(line.text.size()), line.holdsControls, false});
    text_.append(line.text);
  }
  void noteRun(int step) {
    const std::size_t lineRuns = formatted_.empty() ? 0 : formatted_.back().runsEnd;
    if (runs_.size() > lineRuns && runs_.back().step == step) {
      runs_.back().end = offset(bytes_.size());
    } else {
      runs_.push_back(StepRun{offset(bytes_.size()), step});
    }
  }
  Offset bytesBefore(std::size_t index) const {
    return index == 0 ? 0 : formatted_[index - 1].bytesEnd;
  }

  std::string text_;
  std::vector<ReadLine> lines_;
  std::size_t linesAdded_ = 0;  // of lines_, added by the main thread
  std::vector<char> piece_;     // the bytes of whole lines taken
  CompareLineEnds pieceLineEnds_ = CompareLineEnds::CarriageReturn;
  bool pieceSplit_ = true;
  std::string bytes_;
  std::vector<StepRun> runs_;
  std::vector<FormattedReport> formatted_;
  // How far the batch before filled the buffers of its report lines.
  struct Filled {
    std::size_t bytes = 0;
    std::size_t runs = 0;
    std::size_t lines = 0;
  } filledBefore_;
  bool abandoned_ = false;
};

}  // namespace merv
