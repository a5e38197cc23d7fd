// merv-catalogue: builds and checks the catalogues that merv reads.

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "platform/process/memory_reserve.h"
#include "platform/files/posix_file_system.h"
#include "platform/process/process_start.h"
#include "tools/catalogue_tool.h"

int main(int argc, char** argv) {
  // A signal stops a build at its next step, however many come, the old catalogue kept and
  // the new file removed; a file-size limit is an error of the write; memory kept in reserve
  // lets a build that runs out of it end in order.
  if (!merv::startToolProcess()) return merv::kExitFailure;
  int status = merv::kExitFailure;
  try {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    merv::PosixFileSystem files;
    status = merv::runCatalogueTool(arguments, files, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    merv::memory::reportOutOfMemory("merv-catalogue");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "merv-catalogue: %s\n", error.what());
  }
  return merv::finishProcess(status);
}
