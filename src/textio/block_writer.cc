/*
 * Passes batches to a thread through one mutex and two conditions. write() sets busy_ and wakes
 * run(), which appends, stores the result or the exception, clears busy_ and wakes finish(). Each
 * write() needs its finish() before the next, since batch_ and the stored outcome have room for
 * one only.
 */
#include "textio/block_writer.h"

#include <utility>

namespace merv {

std::unique_ptr<BlockWriter> BlockWriter::start(Threads& threads, OutputFile& file) {
  std::unique_ptr<BlockWriter> writer(new BlockWriter(file));
  writer->thread_ = threads.start([self = writer.get()] { self->run(); });
  if (!writer->thread_) return nullptr;
  return writer;
}

BlockWriter::~BlockWriter() {
  {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return !busy_; });
    ending_ = true;
  }
  handed_.notify_one();
  thread_.reset();
}

void BlockWriter::write(std::string_view batch) {
  {
    std::lock_guard lock(mutex_);
    batch_ = batch;
    busy_ = true;
  }
  handed_.notify_one();
}

WriteResult BlockWriter::finish() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return !busy_; });
  // The exchange empties raised_, so an exception is raised once and not again by a later
  // finish().
  if (std::exception_ptr raised = std::exchange(raised_, nullptr)) std::rethrow_exception(raised);
  return std::exchange(result_, WriteResult{});
}

// The append runs without the lock: the caller waits for it only in finish().
void BlockWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_.wait(lock, [this] { return busy_ || ending_; });
    // Testing busy_ rather than ending_ means that a batch already handed on is still written when
    // the end is asked for.
    if (!busy_) return;
    std::string_view batch = batch_;
    lock.unlock();
    WriteResult result;
    std::exception_ptr raised;
    try {
      result = file_.append(batch);
    } catch (...) {
      raised = std::current_exception();
    }
    lock.lock();
    result_ = std::move(result);
    raised_ = raised;
    busy_ = false;
    finished_.notify_one();
  }
}

}  // namespace merv
