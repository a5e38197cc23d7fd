// The per-line path on the benchmark's workload, piece by piece: the search key of a listing
// line, the catalogue search, and the whole line written to a report file in memory.
//
//   line_path_benchmark WORKDIR   (the folder bench/run.sh generated: CATALOG.DAT, ARCHIVE.DIR)
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "matcher/compare_file.h"
#include "matcher/listing_matcher.h"
#include "matcher/search_key.h"
#include "platform/fakes/memory_file_system.h"
#include "textio/disk_file_channel.h"
#include "failure/step_register.h"
#include "support/null_channel.h"

namespace merv {
namespace {

std::string workDirectory;

std::string fileBytes(const std::string& name) {
  std::ifstream in(workDirectory + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The workload's catalogue and listing in memory files, the catalogue counted.
struct Workload {
  Workload() {
    files.setFile("CATALOG.DAT", fileBytes("CATALOG.DAT"));
    files.setFile("ARCHIVE.DIR", fileBytes("ARCHIVE.DIR"));
    catalogue = Catalogue::open(files, "CATALOG.DAT", 34);
    catalogue->layKeyField(32);
    testing::NullChannel screen;
    catalogue->countRecords();
    CompareFile listing(files.openForReading("ARCHIVE.DIR"));
    std::string line;
    SearchKey key;
    while (!listing.atEnd()) {
      listing.readLine(line);
      lines.push_back(line);
      if (buildSearchKey(line, 12, key) == LineKind::Lookup) keys.emplace_back(key.text);
    }
  }

  MemoryFileSystem files;
  std::unique_ptr<Catalogue> catalogue;
  std::vector<std::string> lines;
  std::vector<std::string> keys;
};

Workload& workload() {
  static Workload loaded;
  return loaded;
}

void searchKeys(benchmark::State& state) {
  Workload& w = workload();
  CatalogueSearch search(*w.catalogue);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(search.findFirst(w.keys[i]));
    if (++i == w.keys.size()) i = 0;
  }
}
BENCHMARK(searchKeys);

void buildKeys(benchmark::State& state) {
  Workload& w = workload();
  SearchKey key;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(buildSearchKey(w.lines[i], 12, key));
    if (++i == w.lines.size()) i = 0;
  }
}
BENCHMARK(buildKeys);

// Every line of the listing through the matcher into a report file in memory.
void processListing(benchmark::State& state) {
  Workload& w = workload();
  for (auto _ : state) {
    MemoryFileSystem reportFiles;
    StepRegister steps;
    DiskFileChannel report(reportFiles.createForWriting("REPORT.TXT"), steps);
    ListingMatcher matcher(*w.catalogue, report, steps, LineRules{80.0, 12});
    CompareFile listing(w.files.openForReading("ARCHIVE.DIR"));
    while (!listing.atEnd()) matcher.processLine(listing);
    report.close();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.lines.size()));
}
BENCHMARK(processListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace merv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: line_path_benchmark [benchmark options] WORKDIR\n";
    return 2;
  }
  merv::workDirectory = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
