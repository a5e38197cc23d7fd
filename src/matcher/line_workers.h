#pragma once
// The line work of a compare file on several cores, for a report that is a disk file.
//
// The next line worker free takes the next batch of the compare file's lines, mostly as the
// bytes of whole lines (one worker reads the file at a time, in turn), then reads them into
// lines as the compare file would, classifies the lines, looks them up and formats their
// report lines into the batch; the main thread writes the batches in the order of the lines
// into the report's blocks and does everything else. The batches go round a small ring, a
// few for each worker, so the memory stays bounded. What a worker leaves (a failure of a
// read, a line that failed, an entry written item by item) the main thread processes itself,
// in its place, so that the report, the counts and every failure with its step are as the
// serial path gives them.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/shared_reads.h"
#include "failure/step_register.h"
#include "matcher/compare_file.h"
#include "matcher/line_batch.h"
#include "matcher/listing_matcher.h"
#include "matcher/sleeper.h"
#include "platform/threads/threads.h"

namespace merv {

// How the line work is shared out: at most `mostWorkers` workers, one CPU of merv's kept
// for the main thread; none (the serial path) where `enabled` is false, where fewer than
// two CPUs are left for workers, since the main thread alone reads and writes about as fast
// as one worker formats and a single worker only adds its hand-overs, or for a compare file
// shorter than `leastFileBytes`, whose lines take less time than starting the workers.
struct LineWorkOptions {
  bool enabled = true;
  int mostWorkers = 4;
  int fewestWorkers = 2;
  std::size_t batchLines = 512;       // lines read one by one into a batch, at most
  std::size_t batchBytes = 16 * 1024;  // of the compare file in a batch
  std::uint64_t leastFileBytes = 256 * 1024;
};

class LineWorkers final : public SharedReads {
 public:
  // The workers for a compare file whose lines `matcher` would process, where it takes
  // formatted batches once the catalogue is counted and a worker can be started; none
  // otherwise (the serial path). They start before the record count, which they wait for:
  // the first of them builds the index of the keys' length as the count reads the catalogue.
  static std::unique_ptr<LineWorkers> start(Threads* threads, const LineWorkOptions& options,
                                            Catalogue& catalogue, const ListingMatcher& matcher,
                                            const CompareFile& compareFile);
  LineWorkers(Catalogue& catalogue, LineRules rules, const LineWorkOptions& options);
  ~LineWorkers() override;
  LineWorkers(const LineWorkers&) = delete;
  LineWorkers& operator=(const LineWorkers&) = delete;

  // For the record count: the build of the index beside it (none where the keys' length
  // keeps none).
  IndexBuild* indexBuild() { return indexBuild_.get(); }
  // The parts of the count's reading, shared by this thread and the workers not building the
  // index, which wait for the lines meanwhile.
  void runEach(std::size_t count, const std::function<void(std::size_t)>& read) override;

  // Every line of `compareFile` up to its end, written through `matcher` (steps 590 to 1200
  // for each). `stopRequested` is looked at between batches and while the main thread waits:
  // the run then ends at a line end (BreakRequested). A failure of a read comes after the
  // lines before it are written, as in the serial path. The workers read the file only
  // while this runs.
  using StopCheck = std::function<bool()>;
  void matchAll(CompareFile& compareFile, ListingMatcher& matcher, StepRegister& steps,
                const StopCheck& stopRequested);

 private:
  static constexpr std::size_t kBatchesPerWorker = 2;
  enum State : int { kFree, kFormatted, kReadFailed };

  // What one thread writes while another reads or writes near it lies in cache lines of
  // its own: a worker's steps and matcher, the state of each batch, each sleeper.
  static constexpr std::size_t kApart = 128;
  struct Slot {
    LineBatch batch;
    alignas(kApart) std::atomic<int> state{kFree};
  };
  struct alignas(kApart) Worker {
    Worker(Catalogue& catalogue, LineRules rules) : matcher(catalogue, steps, rules) {}
    StepRegister steps;
    ListingMatcher matcher;
    bool buildsIndex = false;  // the catalogue's, before the first batch
    alignas(kApart) std::atomic<bool> waiting{false};  // for a batch, looking or asleep
    alignas(kApart) Sleeper sleeper;
    std::unique_ptr<StartedThread> thread;
  };

  bool startWorkers(Threads& threads, int count);
  void work(Worker& worker);
  void buildIndexBesideCount(Worker& worker);
  bool sharedReadsWaiting() const;
  void takeSharedReads();
  static void format(ListingMatcher& matcher, LineBatch& batch);
  Slot& slotOf(std::uint64_t batch) { return ring_[batch % ringSize_]; }
  bool takeTurnToRead(std::uint64_t& batch);
  bool readNext(std::uint64_t batch, StepRegister& steps);
  bool readBatch(LineBatch& batch, StepRegister& steps);
  void wakeAWorker();
  bool awaitBatch(std::uint64_t batch, const StopCheck& stopRequested);
  [[noreturn]] void endWithReadFailure(LineBatch& batch, ListingMatcher& matcher,
                                       StepRegister& steps);
  void write(std::uint64_t batch, ListingMatcher& matcher);

  Catalogue& catalogue_;
  LineRules rules_;
  std::size_t batchLines_;
  std::size_t batchBytes_;
  std::vector<std::unique_ptr<Worker>> workers_;
  // The batches in hand, in a ring: the worker whose turn it is to read fills the next slot
  // the main thread has written, then formats the batch itself, while the next worker reads.
  std::unique_ptr<Slot[]> ring_;
  std::size_t ringSize_ = 0;
  std::atomic<bool> stopping_{false};
  std::unique_ptr<IndexBuild> indexBuild_;
  std::atomic<bool> indexBuilt_{false};  // the build beside the count is over
  // The parts of the count's reading (runEach), each taken once, and how many are read.
  alignas(kApart) std::atomic<const std::function<void(std::size_t)>*> sharedRead_{nullptr};
  std::atomic<std::size_t> sharedParts_{0};
  std::atomic<std::size_t> partsTaken_{0};
  std::atomic<std::size_t> partsRead_{0};
  // Reading the compare file: one worker at a time, in turn, while `readsOpen_`, up to its
  // end or a failure (`readToEnd_`). Where a read failed, what the serial path would raise.
  alignas(kApart) std::mutex turnToRead_;
  CompareFile* compareFile_ = nullptr;
  std::string spare_;  // a line the compare file reads on its own
  std::exception_ptr readFailure_;
  int readFailureStep_ = 0;
  std::atomic<bool> readsOpen_{false};
  std::atomic<bool> readToEnd_{false};
  alignas(kApart) std::atomic<std::uint64_t> read_{0};     // batches read
  alignas(kApart) std::atomic<std::uint64_t> written_{0};  // batches written
  alignas(kApart) Sleeper mainSleeper_;
};

}  // namespace merv
