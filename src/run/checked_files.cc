/*
 * Hands a run the files its checks opened or held, and compares identities for names that the
 * checks only saw. What the checks left is one CheckedFileSet, used up as the run goes: an opened
 * or held file is moved out of it, so a second request for the same name falls through to the file
 * system beneath. A mismatch throws CheckedFileChanged, which ends the run.
 */
#include "run/checked_files.h"

#include "bytes/cp437.h"
#include "failure/run_end.h"
#include "platform/files/in_memory_file.h"
#include "run/parameter_file.h"

namespace merv {

namespace {

[[noreturn]] void changed(const std::string& name) { throw CheckedFileChanged(cp437ToUtf8(name)); }

}  // namespace

std::unique_ptr<InputFile> CheckedFiles::takeOpened(const std::string& name) {
  auto opened = checked_.opened.find(name);
  if (opened == checked_.opened.end() || !opened->second) return nullptr;
  return std::move(opened->second);
}

std::unique_ptr<InputFile> CheckedFiles::openForReading(const std::string& name) {
  if (name == kParameterFileName && checked_.parameterText) {
    return std::make_unique<InMemoryFile>(*checked_.parameterText, checked_.parameterIdentity);
  }
  if (std::unique_ptr<InputFile> file = takeOpened(name)) return file;
  std::unique_ptr<InputFile> file = machine_.openForReading(name);
  auto checked = checked_.compareFiles.find(name);
  // The identity is asked of the file now open, not of the name, so a name that moves to another
  // file after the opening cannot alter what is read.
  if (checked != checked_.compareFiles.end() && file->identity() != checked->second) {
    changed(name);
  }
  return file;
}

std::unique_ptr<FolderListing> CheckedFiles::listFolder(const std::string& name) {
  std::unique_ptr<FolderListing> folder = machine_.listFolder(name);
  auto checked = checked_.compareFiles.find(name);
  if (checked != checked_.compareFiles.end() && folder->identity() != checked->second) {
    changed(name);
  }
  return folder;
}

std::unique_ptr<OutputFile> CheckedFiles::createForWriting(const std::string& name) {
  if (checked_.reportName != name) return machine_.createForWriting(name);
  // Cleared first, so the report is taken once; a later call with the same name goes straight to
  // the machine.
  checked_.reportName.reset();
  // A report that the name no longer names would be written where nobody finds it.
  if (std::unique_ptr<OutputFile> held = std::move(checked_.heldReport)) {
    // An empty optional is unequal to an identity, so a name that is gone counts as changed too.
    // Truncating comes after the test: a report refused here keeps its old content.
    if (machine_.identify(name) != held->identity()) changed(name);
    held->truncate(0);
    return held;
  }
  if (std::optional<FileIdentity> device = checked_.reportDevice) {
    std::unique_ptr<OutputFile> file = machine_.openExisting(name);
    if (file->identity() != *device) changed(name);
    return file;
  }
  std::unique_ptr<OutputFile> made = machine_.createNew(name);
  if (!made) changed(name);
  return made;
}

// Takes the same three cases in the same order as createForWriting but compares no name, so the
// caller must pass the path that `checked` was filled for.
std::unique_ptr<OutputFile> takeCheckedTable(FileSystem& paths, const std::string& path,
                                             CheckedFileSet& checked) {
  if (std::unique_ptr<OutputFile> held = std::move(checked.heldTable)) {
    if (paths.identify(path) != held->identity()) throw CheckedFileChanged(path);
    held->truncate(0);
    return held;
  }
  if (std::optional<FileIdentity> device = checked.tableDevice) {
    std::unique_ptr<OutputFile> file = paths.openExisting(path);
    if (file->identity() != *device) throw CheckedFileChanged(path);
    return file;
  }
  std::unique_ptr<OutputFile> made = paths.createNew(path);
  if (!made) throw CheckedFileChanged(path);
  return made;
}

std::unique_ptr<InputFile> CheckedFiles::openRecordFile(const std::string& name) {
  if (std::unique_ptr<InputFile> file = takeOpened(name)) return file;
  return machine_.openRecordFile(name);
}

}  // namespace merv
