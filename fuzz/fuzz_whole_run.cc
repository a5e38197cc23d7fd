// A whole run with batch input over a fuzzed merv.par, catalogue and compare file, in memory.
// The input is: one byte of options (the significant characters; whether the disk holds only
// a few blocks), then merv.par, the catalogue and the compare file, each but the last ended by
// the bytes "\n==\n". The run ends with exit status 0, 1 or 130, a notice on the screen, and a
// report of whole blocks that ends with its end mark unless the disk filled.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "support/fake_machine.h"

namespace merv::fuzz {
namespace {

constexpr std::string_view kSeparator = "\n==\n";
constexpr int kSignificantChoices[] = {0, 1, 8, 9, 10, 12, 13, -1};

std::string_view nextPart(std::string_view& rest) {
  std::size_t end = rest.find(kSeparator);
  std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + kSeparator.size());
  return part;
}

// The report's text ends with the end mark; only filler (00h) follows it.
bool endsWithEndMark(const std::string& report) {
  std::size_t last = report.find_last_not_of('\0');
  return last != std::string::npos && report[last] == '\x1A';
}

}  // namespace
}  // namespace merv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merv;
  if (size < 1) return 0;
  std::uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view parameters = fuzz::nextPart(rest);
  std::string_view catalogue = fuzz::nextPart(rest);
  int significant = fuzz::kSignificantChoices[options & 7];

  testing::FakeMachine m("LIB.DAT\nREP.TXT\nDISK.DIR\n" + std::to_string(significant) +
                         "\nDISK.DIR\n\n");
  m.files.setFile("merv.par", std::string(parameters));
  m.files.setFile("LIB.DAT", std::string(catalogue));
  m.files.setFile("DISK.DIR", std::string(rest));
  bool smallDisk = (options & 8) != 0;
  if (smallDisk) m.files.setCapacity(size + (options >> 4) * 128);

  int status = m.run();
  fuzz::require(status == kExitSuccess || status == kExitFailure || status == kExitBreak,
                "the exit status is 0, 1 or 130");
  const std::string& screen = m.screen();
  fuzz::require(screen.ends_with("\n\n") || screen.ends_with("*Break*\n"),
                "the run ends with its notice");
  if (!m.files.exists("REP.TXT")) return 0;
  std::string report = m.file("REP.TXT");
  fuzz::require(report.size() % 128 == 0, "the report is whole blocks");
  bool diskFilled = screen.find("Disk full in line ") != std::string::npos;
  fuzz::require(diskFilled || fuzz::endsWithEndMark(report),
                "the report ends with its end mark unless the disk filled");
  return 0;
}
