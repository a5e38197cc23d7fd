// merv-catalogue: builds and checks the catalogues that merv reads.

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "platform/archives/libarchive_lister.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_platform.h"
#include "platform/process/memory_reserve.h"
#include "platform/process/process_start.h"
#include "platform/process/signals.h"
#include "tools/catalogue_tool.h"

int main(int argc, char** argv) {
  // A signal stops a build at its next step, however many come, the old catalogue kept and
  // the new file removed; a file-size limit is an error of the write; memory kept in reserve
  // lets a build that runs out of it end in order.
  if (!merv::startToolProcess()) return merv::kExitFailure;
  int status = merv::kExitFailure;
  // What goes to standard output is short (the usage, a check's findings); it is written
  // whole at the end, and a write that fails is the run's failure.
  std::ostringstream out;
  try {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    merv::PosixFileSystem files({}, merv::PosixFileSystem::Names::AsGiven);
    merv::ArchiveLibrary archives;  // loaded at the first list that is an archive
    status = merv::runCatalogueTool(
        arguments, files, out, std::cerr, [] { merv::signals::endIfRequested(); }, &archives);
  } catch (const std::bad_alloc&) {
    merv::memory::reportOutOfMemory("merv-catalogue");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "merv-catalogue: %s\n", error.what());
  }
  if (const std::string text = out.str(); !text.empty()) {
    if (int failed = merv::writeStandardOutput(text, "merv-catalogue"); failed != 0) {
      status = failed;
    }
  }
  // Work that was done whole (a catalogue put in place before a signal was seen) is success;
  // only work that a signal ended ends by that signal.
  if (status == merv::kExitSuccess) return status;
  return merv::finishProcess(status);
}
