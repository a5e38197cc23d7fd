#pragma once
// The checks a scripted run makes before anything is created or emptied: every answer
// must be a reply its question takes, and every file it names must be fit for its part. Each
// problem and each warning is one line for standard error that names the file and the cause.
// merv.par, the catalogue and a report that is a regular file are opened here, and the run is
// to use those open files.

#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "run/checked_files.h"
#include "run/scripted_answers.h"

namespace merv {

struct ScriptCheck {
  std::vector<std::string> problems;  // any one refuses the run
  std::vector<std::string> warnings;  // the run goes on
  CheckedFileSet files;               // what the run is to use (see checked_files.h)
  bool withoutReport = false;         // the run writes no report (ScriptOptions::withoutReport)
};

ScriptCheck checkScriptedRun(FileSystem& files, const ScriptedAnswers& answers,
                             const ScriptOptions& options);

}  // namespace merv
