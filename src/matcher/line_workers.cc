#include "matcher/line_workers.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <span>
#include <string_view>

#include "failure/run_end.h"
#include "failure/steps.h"

namespace merv {

namespace {
// A worker with nothing to do looks at its next batch again after this long, and the main
// thread waiting for a batch looks at the signals that end the run.
constexpr std::chrono::microseconds kWorkerWait{100'000};
constexpr std::chrono::microseconds kMainWait{2'000};
}  // namespace

std::unique_ptr<LineWorkers> LineWorkers::start(Threads* threads, const LineWorkOptions& options,
                                                Catalogue& catalogue,
                                                const ListingMatcher& matcher,
                                                const CompareFile& compareFile) {
  if (threads == nullptr || !options.enabled || !matcher.takesFormattedBatchesOnceCounted() ||
      !compareFile.readsDiskFile() || compareFile.fileLength() < options.leastFileBytes) {
    return nullptr;
  }
  const int count = std::min(options.mostWorkers, threads->usableCpus() - 1);
  if (count < std::max(options.fewestWorkers, 1)) return nullptr;
  // Too little memory for the workers and their rings leaves the work to the serial path.
  try {
    auto workers = std::make_unique<LineWorkers>(catalogue, matcher.rules(), options);
    if (!workers->startWorkers(*threads, count)) return nullptr;
    return workers;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LineWorkers::LineWorkers(Catalogue& catalogue, LineRules rules, const LineWorkOptions& options)
    : catalogue_(catalogue),
      rules_(rules),
      batchLines_(std::max<std::size_t>(options.batchLines, 1)),
      batchBytes_(std::max<std::size_t>(options.batchBytes, 1)) {
  if (rules_.significantChars >= 0 && rules_.significantChars < kIndexedKeyLengths) {
    indexBuild_ = std::make_unique<IndexBuild>(rules_.significantChars,
                                               [this] { workers_.front()->sleeper.wake(); });
  } else {
    indexBuilt_.store(true);
  }
}

// The workers that started take the work; none started, none is used.
bool LineWorkers::startWorkers(Threads& threads, int count) {
  ringSize_ = static_cast<std::size_t>(count) * kBatchesPerWorker;
  ring_ = std::make_unique<Slot[]>(ringSize_);
  for (int i = 0; i < count; ++i) {
    auto worker = std::make_unique<Worker>(catalogue_, rules_);
    worker->buildsIndex = i == 0;
    Worker& started = *worker;
    worker->thread = threads.start([this, &started] { work(started); });
    if (!worker->thread) break;
    workers_.push_back(std::move(worker));
  }
  return !workers_.empty();
}

// A worker may be in the middle of a batch: it finishes that one, then sees the stop.
LineWorkers::~LineWorkers() {
  stopping_.store(true);
  for (auto& worker : workers_) worker->sleeper.wake();
  for (auto& worker : workers_) worker->thread->join();
}

// A worker reads the next batch in its turn and formats it, again and again, until the file
// is read to its end: it then ends at once, while the main thread writes the last batches,
// so that no worker is left to wake at the end.
void LineWorkers::work(Worker& worker) {
  // The index of the keys' length is built by the first worker as the count reads the
  // catalogue, before it takes a batch: the others look their keys up without it meanwhile.
  if (worker.buildsIndex) buildIndexBesideCount(worker);
  for (;;) {
    std::uint64_t batch = 0;
    bool turnTaken = false;
    bool readsShared = false;
    const auto ready = [&] {
      return stopping_.load() || readToEnd_.load() || (readsShared = sharedReadsWaiting()) ||
             (turnTaken = takeTurnToRead(batch));
    };
    worker.waiting.store(true);
    while (!worker.sleeper.waitUntil(ready, kWorkerWait)) {
    }
    worker.waiting.store(false);
    if (readsShared && !stopping_.load()) {
      takeSharedReads();
      continue;
    }
    if (!turnTaken) return;  // stopped, or the file read
    if (!readNext(batch, worker.steps)) continue;
    Slot& slot = slotOf(batch);
    try {
      format(worker.matcher, slot.batch);
    } catch (...) {
      slot.batch.leaveAll();  // out of memory: the main thread processes the lines itself
    }
    slot.state.store(kFormatted);
    mainSleeper_.wake();
    if (indexBuilt_.load()) catalogue_.buildWantedIndex();
  }
}

// Until the count has ended, or the workers stop (the count failed): the index given to the
// catalogue where the count held every record.
void LineWorkers::buildIndexBesideCount(Worker& worker) {
  if (indexBuild_) {
    const auto due = [&] { return stopping_.load() || indexBuild_->due(); };
    for (;;) {
      while (!worker.sleeper.waitUntil(due, kWorkerWait)) {
      }
      if (stopping_.load()) break;
      const IndexBuild::Progress progress = indexBuild_->advance();
      if (progress == IndexBuild::Progress::Going) continue;
      if (progress == IndexBuild::Progress::Built) catalogue_.adoptIndex(indexBuild_->takeIndex());
      break;
    }
  }
  indexBuilt_.store(true);
}

void LineWorkers::runEach(std::size_t count, const std::function<void(std::size_t)>& read) {
  partsTaken_.store(0);
  partsRead_.store(0);
  sharedParts_.store(count);
  sharedRead_.store(&read);
  for (auto& worker : workers_) worker->sleeper.wake();
  takeSharedReads();
  const auto allRead = [&] { return partsRead_.load() == count; };
  while (!mainSleeper_.waitUntil(allRead, kMainWait)) {
  }
  sharedRead_.store(nullptr);
}

bool LineWorkers::sharedReadsWaiting() const {
  return sharedRead_.load() != nullptr && partsTaken_.load() < sharedParts_.load();
}

void LineWorkers::takeSharedReads() {
  const std::function<void(std::size_t)>* read = sharedRead_.load();
  const std::size_t count = sharedParts_.load();
  if (read == nullptr) return;
  for (std::size_t part; (part = partsTaken_.fetch_add(1)) < count;) {
    (*read)(part);
    if (partsRead_.fetch_add(1) + 1 == count) mainSleeper_.wake();
  }
}

// The lines of the batch in groups of plain lines, as the compare file splits them off its
// chunk together, so that the lookups of a group are prefetched together; a line with a
// byte below 32 on its own.
void LineWorkers::format(ListingMatcher& matcher, LineBatch& batch) {
  batch.splitLines();
  batch.sweepFormatBuffers();
  std::array<std::string_view, CompareFile::kMostLinesAhead> group;
  for (std::size_t first = 0; first < batch.size();) {
    if (batch.holdsMostFormatted()) {
      batch.leaveLine();
      ++first;
      continue;
    }
    std::size_t end = first;
    while (end < batch.size() && end - first < group.size() && !batch.line(end).holdsControls) {
      group[end - first] = batch.line(end).text;
      ++end;
    }
    if (end == first) {
      matcher.formatLine(batch.line(first++), {}, batch);
      continue;
    }
    for (std::size_t line = first; line < end; ++line) {
      CompareLine read = batch.line(line);
      read.splitIndex = line - first;
      matcher.formatLine(read, std::span(group).subspan(line - first + 1, end - line - 1),
                         batch);
    }
    first = end;
  }
}

void LineWorkers::matchAll(CompareFile& compareFile, ListingMatcher& matcher, StepRegister& steps,
                           const StopCheck& stopRequested) {
  struct IndexBuildsLeft {
    ListingMatcher& matcher;
    explicit IndexBuildsLeft(ListingMatcher& m) : matcher(m) { matcher.leaveIndexBuilds(true); }
    ~IndexBuildsLeft() { matcher.leaveIndexBuilds(false); }
  } indexBuildsLeft(matcher);
  // The first lines, as the serial path has them (firstLinesAlone).
  for (std::uint64_t line = 0; line < matcher.firstLinesAlone(); ++line) {
    steps.enter(step::kEndTest);
    if (stopRequested()) throw BreakRequested();
    if (compareFile.atEnd()) return;
    matcher.processLine(compareFile);
  }
  // The rest the workers read. The main thread's looks for the signals that end the run stay
  // its own: the workers' reads end when it has stopped them.
  struct WorkersRead {
    LineWorkers& workers;
    CompareFile& compareFile;
    CompareFile::StopCheck kept;
    WorkersRead(LineWorkers& w, CompareFile& file)
        : workers(w),
          compareFile(file),
          kept(file.replaceStopCheck([&w] { return w.stopping_.load(); })) {
      workers.compareFile_ = &compareFile;
      workers.readsOpen_.store(true);
      workers.wakeAWorker();
    }
    // Every worker has given its turn up, and none reads the file from here on.
    ~WorkersRead() {
      workers.readsOpen_.store(false);
      { std::lock_guard<std::mutex> turn(workers.turnToRead_); }
      compareFile.replaceStopCheck(std::move(kept));
    }
  } workersRead(*this, compareFile);
  for (;;) {
    steps.enter(step::kEndTest);
    if (stopRequested()) throw BreakRequested();
    const std::uint64_t batch = written_.load();
    if (!awaitBatch(batch, stopRequested)) return;
    Slot& slot = slotOf(batch);
    if (slot.state.load() == kReadFailed) endWithReadFailure(slot.batch, matcher, steps);
    write(batch, matcher);
  }
}

// The worker whose turn it is to read takes the next batch, once the main thread has written
// the batch its slot held: true, the turn taken, with the batch's number in `batch`.
bool LineWorkers::takeTurnToRead(std::uint64_t& batch) {
  if (!readsOpen_.load() || readToEnd_.load() || read_.load() - written_.load() >= ringSize_) {
    return false;
  }
  if (!turnToRead_.try_lock()) return false;
  batch = read_.load();
  if (readsOpen_.load() && !readToEnd_.load() && batch - written_.load() < ringSize_) return true;
  turnToRead_.unlock();
  return false;
}

// Batch `batch` read into its slot in the turn taken, which is then given up, with a wake for
// a worker to read the next one: true where it holds lines to format. A failure of the read
// is left in the slot for the main thread, with the lines before it.
bool LineWorkers::readNext(std::uint64_t batch, StepRegister& steps) {
  std::unique_lock<std::mutex> turn(turnToRead_, std::adopt_lock);
  Slot& slot = slotOf(batch);
  bool more = true;
  try {
    more = readBatch(slot.batch, steps);
  } catch (...) {
    readFailure_ = std::current_exception();
    readFailureStep_ = steps.current();
    slot.state.store(kReadFailed);
    read_.store(batch + 1);
    readToEnd_.store(true);
    turn.unlock();
    mainSleeper_.wake();
    return false;
  }
  // The count of batches read goes first, so that the main thread that sees the end sees
  // every batch before it.
  const bool holdsLines = !slot.batch.empty();
  if (holdsLines) read_.store(batch + 1);
  if (!more) readToEnd_.store(true);
  turn.unlock();
  if (!more) mainSleeper_.wake();
  if (more) wakeAWorker();
  return holdsLines;
}

// Up to a batch of lines, as the serial path reads them (steps 590 and 710): a line read
// where the chunk holds no sure line start before it (one that runs on into the next
// chunk), then the bytes of whole lines. False at the end of the file.
bool LineWorkers::readBatch(LineBatch& batch, StepRegister& steps) {
  CompareFile& compareFile = *compareFile_;
  batch.clear();
  while (batch.size() < batchLines_ && batch.textBytes() < batchBytes_) {
    steps.enter(step::kEndTest);
    if (compareFile.atEnd()) return false;
    steps.enter(step::kReadLine);
    if (batch.takeWholeLines(compareFile, batchBytes_ - batch.textBytes())) return true;
    batch.addLine(compareFile.nextLine(spare_));
  }
  return true;
}

// A worker still looking for work finds the batch to read; where none looks, a sleeping one
// is woken, so that the reads do not wait for the workers at work. A worker that looks sees
// the change, or is seen asleep here (both sides store, then load, in one order).
void LineWorkers::wakeAWorker() {
  for (const auto& worker : workers_) {
    if (worker->waiting.load() && !worker->sleeper.sleeping()) return;
  }
  for (const auto& worker : workers_) {
    if (worker->sleeper.sleeping()) {
      worker->sleeper.wake();
      return;
    }
  }
}

// Until batch `batch` is formatted or its read failed (true), or every batch read is written
// and the file read to its end (false); or a stop is requested (BreakRequested).
bool LineWorkers::awaitBatch(std::uint64_t batch, const StopCheck& stopRequested) {
  Slot& slot = slotOf(batch);
  bool holdsBatch = false;
  const auto ready = [&] {
    if (slot.state.load() != kFree) return holdsBatch = true;
    return readToEnd_.load() && read_.load() <= batch;
  };
  while (!mainSleeper_.waitUntil(ready, kMainWait)) {
    if (stopRequested()) throw BreakRequested();
  }
  return holdsBatch;
}

// The lines before the failed read are written first, in order, then the lines of its batch
// read before it, then the failure at its step.
void LineWorkers::endWithReadFailure(LineBatch& batch, ListingMatcher& matcher,
                                     StepRegister& steps) {
  for (std::size_t line = 0; line < batch.size(); ++line) matcher.processLine(batch.line(line));
  steps.enter(readFailureStep_);
  std::rethrow_exception(readFailure_);
}

void LineWorkers::write(std::uint64_t batch, ListingMatcher& matcher) {
  Slot& slot = slotOf(batch);
  slot.batch.splitLines();  // where the worker ran out of memory on the way
  matcher.writeBatch(slot.batch);
  slot.state.store(kFree);
  written_.store(batch + 1);
  wakeAWorker();
}

}  // namespace merv
