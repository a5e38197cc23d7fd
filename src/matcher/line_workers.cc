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
  if (threads == nullptr || !options.enabled || !matcher.takesFormattedBatches() ||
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
      batchBytes_(std::max<std::size_t>(options.batchBytes, 1)) {}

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

// A worker formats the next batch queued that no other worker took, again and again.
void LineWorkers::work(Worker& worker) {
  // The index of the keys' length is built by the first worker before it takes a batch: the
  // others look their keys up without it meanwhile, rather than all waiting for the batch
  // whose lookup would build it.
  if (worker.buildsIndex) catalogue_.prefixIndex(rules_.significantChars);
  for (;;) {
    std::uint64_t batch = 0;
    const auto ready = [&] { return stopping_.load() || claim(batch); };
    worker.waiting.store(true);
    while (!worker.sleeper.waitUntil(ready, kWorkerWait)) {
    }
    worker.waiting.store(false);
    if (stopping_.load()) return;
    Slot& slot = slotOf(batch);
    try {
      format(worker.matcher, slot.batch);
    } catch (...) {
      slot.batch.leaveAll();  // out of memory: the main thread processes the lines itself
    }
    slot.state.store(kFormatted);
    mainSleeper_.wake();
    catalogue_.buildWantedIndex();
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
  bool ended = false;
  for (;;) {
    steps.enter(step::kEndTest);
    if (stopRequested()) throw BreakRequested();
    // A slot written is filled again before the next batch is written, so that the workers
    // always have batches queued: writing the whole ring first would leave them idle, and
    // the batch read after it unformatted when its turn to be written comes.
    if (!ended && queued_ - written_ < ringSize_) {
      ended = !readAndQueue(compareFile, matcher, steps);
    } else if (written_ < queued_) {
      awaitFormatted(written_, stopRequested);
      write(written_++, matcher);
    } else {
      return;
    }
  }
}

// The next batch read into the ring and queued; false at the end of the file.
bool LineWorkers::readAndQueue(CompareFile& compareFile, ListingMatcher& matcher,
                               StepRegister& steps) {
  LineBatch& batch = slotOf(queued_).batch;
  bool more = true;
  try {
    more = readBatch(compareFile, batch, steps);
  } catch (...) {
    // The lines before the failure go first, in order, then the failure at its step.
    const int failedStep = steps.current();
    const std::exception_ptr failure = std::current_exception();
    while (written_ < queued_) {
      awaitFormatted(written_, [] { return false; });
      write(written_++, matcher);
    }
    for (std::size_t line = 0; line < batch.size(); ++line) {
      matcher.processLine(batch.line(line));
    }
    steps.enter(failedStep);
    std::rethrow_exception(failure);
  }
  if (!batch.empty()) queue(queued_++);
  return more;
}

// Up to a batch of lines, as the serial path reads them (steps 590 and 710): a line read
// where the chunk holds no sure line start before it (one that runs on into the next
// chunk), then the bytes of whole lines. False at the end of the file.
bool LineWorkers::readBatch(CompareFile& compareFile, LineBatch& batch, StepRegister& steps) {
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

// The slot of the next batch to take is taken first, then the count moves on. A slot is
// queued for one batch at a time, and taken before the count passes it, so a slot queued
// while the count stands at its batch holds that batch. Taken on a count that had moved on
// meanwhile, the slot holds a later round's batch: it is put back for its own turn.
bool LineWorkers::claim(std::uint64_t& batch) {
  std::uint64_t next = claimed_.load();
  Slot& slot = slotOf(next);
  int queued = kQueued;
  if (!slot.state.compare_exchange_strong(queued, kTaken)) return false;
  if (!claimed_.compare_exchange_strong(next, next + 1)) {
    slot.state.store(kQueued);
    return false;
  }
  batch = next;
  return true;
}

void LineWorkers::queue(std::uint64_t batch) {
  slotOf(batch).state.store(kQueued);
  wakeAWorker();
}

// A worker still looking for work finds the batch queued; where none looks, a sleeping one is
// woken, so that the batches do not wait for the workers at work. A worker that looks sees
// the batch queued, or is seen asleep here (both sides store, then load, in one order).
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

// Until the batch is formatted, or a stop is requested (BreakRequested).
void LineWorkers::awaitFormatted(std::uint64_t batch, const StopCheck& stopRequested) {
  Slot& slot = slotOf(batch);
  const auto ready = [&] { return slot.state.load() == kFormatted; };
  while (!mainSleeper_.waitUntil(ready, kMainWait)) {
    if (stopRequested()) throw BreakRequested();
  }
}

void LineWorkers::write(std::uint64_t batch, ListingMatcher& matcher) {
  Slot& slot = slotOf(batch);
  slot.batch.splitLines();  // where the worker ran out of memory on the way
  matcher.writeBatch(slot.batch);
  slot.state.store(kFree);
}

}  // namespace merv
