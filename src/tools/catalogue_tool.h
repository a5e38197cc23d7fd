#pragma once
// merv-catalogue: builds a catalogue from a text list, and checks a catalogue.

#include <ostream>
#include <string>
#include <vector>

#include "failure/exit_status.h"
#include "platform/archives/archive_lister.h"
#include "platform/files/file_system.h"
#include "tools/stoppable_input.h"

namespace merv {

// Runs merv-catalogue with `arguments` (those after the program name) on `files`. Results go
// to `out`, reports and errors to `err`, as UTF-8. Gives the exit status. `stopPoint` is
// called between the reads of a catalogue, to end the work when a signal asks for it;
// `archives` reads the archives and CD-ROM images among the lists (none reads none).
int runCatalogueTool(const std::vector<std::string>& arguments, FileSystem& files,
                     std::ostream& out, std::ostream& err, StopPoint stopPoint = {},
                     ArchiveSupport* archives = nullptr);

}  // namespace merv
