// merv: checks saved directory listings against a library catalogue.

#include <cstdio>
#include <exception>
#include <new>
#include <string_view>

#include "platform/memory_reserve.h"
#include "platform/posix_platform.h"
#include "platform/process_start.h"
#include "run/run.h"

namespace {

// Turns the command line into a text on standard output, a usage error, or a run on the POSIX
// platform whose result becomes the exit status; an exception that escapes the run ends in status
// 1.
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "Usage: merv\n"
    "       merv --help | --version\n"
    "\n"
    "Checks saved directory listings (compare files) against a sorted library\n"
    "catalogue and writes a report: each listing line, and for every name the\n"
    "catalogue holds, its catalogue entries behind a dot leader.\n"
    "\n"
    "merv runs in the current directory and reads ./merv.par when present. It asks\n"
    "for the catalogue, the report (a file, LPT1: to LPT3: or SCRN:), each compare\n"
    "file and the number of significant characters (8 or 12). An empty compare-file\n"
    "name ends the run.\n"
    "\n"
    "Exit status: 0 after the stop, 1 after a failure report, 130 after a break.\n";

}  // namespace

int main(int argc, char** argv) {
  if (!merv::startProcess()) return merv::kExitFailure;
  if (argc > 1) {
    std::string_view argument = argv[1];
    // The option must stand alone: "merv --help x" has an argc of 3, fails both option tests and
    // ends as a usage error with status 2.
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::printf("merv %s\n", MERV_VERSION);
      return 0;
    }
    std::fprintf(stderr, "merv: unexpected argument '%s' (try 'merv --help')\n", argv[1]);
    return kExitUsage;
  }
  try {
    // Built inside the try, so that an exception from its constructor is caught too; it is
    // destroyed before a handler below runs.
    merv::PosixPlatform machine;
    return merv::runMerv(machine.platform());
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler must stay in front of the
    // general one.
    merv::memory::reportOutOfMemory();
    return merv::kExitFailure;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "merv: %s\n", error.what());
    return 1;
  }
}
