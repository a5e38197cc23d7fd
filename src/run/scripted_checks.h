#pragma once
// The checks a scripted run makes before anything is created or emptied: every answer
// must be a reply its question takes, and every file it names must be fit for its part. Each
// problem and each warning is one line for standard error that names the file and the cause.
// merv.par is read here, once; the catalogue and a report or table that is a regular file are
// opened here, and the run is to use that text and those open files. Standard output, where
// the run writes to it, must be none of the files the run uses.

#include <string>
#include <vector>

#include "platform/archives/archive_lister.h"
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

// `paths` takes the table of matches, a path of the machine as it stands; `archives` reads the
// archives and CD-ROM images among the compare files, as the run will.
ScriptCheck checkScriptedRun(FileSystem& files, FileSystem& paths, const ScriptedAnswers& answers,
                             const ScriptOptions& options, ArchiveSupport* archives = nullptr);
inline ScriptCheck checkScriptedRun(FileSystem& files, const ScriptedAnswers& answers,
                                    const ScriptOptions& options,
                                    ArchiveSupport* archives = nullptr) {
  return checkScriptedRun(files, files, answers, options, archives);
}

}  // namespace merv
