#pragma once
// A writer beside the run: appends batches of whole blocks to a file on a thread of its own,
// so that the kernel's copy of one batch overlaps the filling of the next. One batch is in
// flight at a time; its outcome is taken before the next is handed, and before the file is
// used in any other way.

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/process/threads.h"

namespace merv {

class BlockWriter {
 public:
  // Nothing when no thread can be started for it.
  static std::unique_ptr<BlockWriter> start(Threads& threads, OutputFile& file);
  // Waits for the batch in flight, then ends the thread.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Hands on a batch, whose bytes must stay as they are until finish(). The last batch must
  // have been finished.
  void write(std::string_view batch);
  // Waits until the batch handed last is written, and gives what the append said; an
  // exception the append raised is raised here.
  WriteResult finish();

 private:
  explicit BlockWriter(OutputFile& file) : file_(file) {}
  void run();

  OutputFile& file_;
  std::mutex mutex_;
  std::condition_variable handed_;    // a batch to write, or the end
  std::condition_variable finished_;  // the batch is written
  std::string_view batch_;
  bool busy_ = false;  // a batch handed and not yet written
  bool ending_ = false;
  WriteResult result_;
  std::exception_ptr raised_;
  std::unique_ptr<Thread> thread_;  // last: it ends before the state it uses
};

}  // namespace merv
