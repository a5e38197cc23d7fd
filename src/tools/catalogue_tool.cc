#include "tools/catalogue_tool.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "bytes/cp437.h"
#include "bytes/text_content.h"
#include "catalogue/record_length_fit.h"
#include "failure/failure.h"
#include "failure/run_end.h"
#include "media/medium_source.h"
#include "run/settings.h"
#include "run/shown_text.h"
#include "tools/build_summary.h"
#include "tools/catalogue_builder.h"
#include "tools/catalogue_check.h"
#include "tools/catalogue_check_description.h"
#include "tools/list_entries.h"
#include "tools/list_source.h"
#include "tools/record_layout.h"
#include "tools/tool_invocation.h"

namespace merv {

namespace {

using Command = ToolInvocation::Command;
using DiskSource = ToolInvocation::DiskSource;

// Heads each report on standard error and the answer to --version. kUsage spells the name out
// itself, so a change has to touch both.
constexpr std::string_view kProgram = "merv-catalogue";
// Far more than the lines of any catalogue merv can reach; a list without end (/dev/zero)
// stops here.
constexpr std::size_t kMostListBytes = std::size_t{64} << 20;

// " (text)", or nothing for an empty text.
std::string inParentheses(const std::string& text) {
  return text.empty() ? text : " (" + text + ")";
}

class ToolRun {
 public:
  ToolRun(FileSystem& files, std::ostream& out, std::ostream& err, StopPoint stopPoint,
          ArchiveSupport* archives)
      : files_(files),
        out_(out),
        err_(err),
        stopPoint_(std::move(stopPoint)),
        archives_(archives) {}

  int run(const std::vector<std::string>& arguments);

 private:
  struct NamedList {
    std::string argument;  // as given
    std::string name;      // the file to read, as given (standard input under its path)
    std::optional<std::string> tag = {};  // from its name or folder, where one is asked for
  };

  int usageError(std::string_view message);
  std::optional<RecordLayout> layout(const ToolInvocation& invocation, int& status);
  std::optional<std::string> fileName(const std::string& argument);
  std::optional<std::vector<NamedList>> namedLists(const ToolInvocation& invocation);
  bool tagsFromNames(const ToolInvocation& invocation, std::vector<NamedList>& lists);
  std::optional<std::optional<std::string>> givenDisk(const ToolInvocation& invocation);
  std::optional<std::optional<std::string>> listTag(const ToolInvocation& invocation,
                                                    const NamedList& named,
                                                    const std::optional<std::string>& label,
                                                    const std::optional<std::string>& given);
  std::optional<std::vector<std::string>> heldRecords(const std::string& catalogueArgument,
                                                      HeldForReplacement& catalogue,
                                                      RecordLayout layout);
  int fileFailure(std::string_view name, const Failure& failure);
  void reportNote(const std::string& listArgument, const ListLineNote& note);
  std::optional<std::string> readList(const NamedList& list);
  // The medium the list is (a diskette image, a folder); nothing for a text list. False when
  // it cannot be read whole, with the reason reported.
  bool readMediumList(const NamedList& list, std::optional<MediumDirectory>& medium);
  std::unique_ptr<HeldForReplacement> holdCatalogue(const std::string& catalogueName);
  bool mayReplace(const ToolInvocation& invocation, const std::vector<NamedList>& lists,
                  HeldForReplacement& catalogue, RecordLayout layout);
  int notTheCheckedFile(const std::string& catalogueArgument);
  bool withinReach(std::size_t namedFiles, RecordLayout layout);
  int build(const ToolInvocation& invocation);
  int writeCatalogue(const ToolInvocation& invocation);
  int check(const ToolInvocation& invocation);
  // One line on standard error, written at once; control bytes in it as \xNN.
  void report(std::string_view message) {
    err_ << shownText(std::string(kProgram) + ": " + std::string(message)) + "\n";
  }
  // A line of the summary, which --quiet leaves out.
  void inform(std::string_view message) {
    if (verbosity_ != ToolInvocation::Verbosity::Quiet) report(message);
  }

  FileSystem& files_;
  std::ostream& out_;
  std::ostream& err_;
  StopPoint stopPoint_;
  ArchiveSupport* archives_;
  // Only build() changes this. Errors and warnings go through report() and do not depend on it.
  ToolInvocation::Verbosity verbosity_ = ToolInvocation::Verbosity::Summary;
};

// Gives kExitUsage in each case, so a caller can return the call itself. Callers that return an
// optional drop the value and leave the status to their own caller.
int ToolRun::usageError(std::string_view message) {
  report(std::string(message) + " (try '" + std::string(kProgram) + " --help')");
  return kExitUsage;
}

// R and K: each from its option, else as merv has it after reading ./merv.par.
std::optional<RecordLayout> ToolRun::layout(const ToolInvocation& invocation, int& status) {
  std::string warning;
  Settings settings = parameterFileSettings(files_, warning);
  // The file's warning matters only while one of its values is used: with --record-length alone
  // the key width still comes from the settings, so it is shown; with both options given it is
  // dropped.
  if (!warning.empty() && !(invocation.recordLength && invocation.keyWidth)) report(warning);
  std::string problem;
  std::optional<RecordLayout> layout =
      checkedLayout(invocation.recordLength.value_or(settings.recordLength),
                    invocation.keyWidth ? *invocation.keyWidth : settings.keyFieldWidth, problem);
  if (!layout) {
    // One option is enough to make a bad pair a usage error, even when the other value came from
    // the settings. With neither option the command line is not at fault, and the status is
    // kExitFailure.
    bool fromOptions = invocation.recordLength || invocation.keyWidth;
    status = fromOptions ? usageError(problem) : kExitFailure;
    if (!fromOptions) report(problem + " (from merv.par)");
  }
  return layout;
}

// A name from the command line, used as the bytes it is: code page 437 is for records only.
std::optional<std::string> ToolRun::fileName(const std::string& argument) {
  if (argument.empty()) {
    usageError("an empty name names no file");
    return std::nullopt;
  }
  return argument;
}

// The lists of a build: standard input once at most, and only where no list's own name is
// asked for.
std::optional<std::vector<ToolRun::NamedList>> ToolRun::namedLists(
    const ToolInvocation& invocation) {
  std::vector<NamedList> lists;
  bool standardInput = false;
  for (auto argument = invocation.files.begin(); argument + 1 != invocation.files.end();
       ++argument) {
    if (readsStandardInput(*argument)) {
      if (standardInput) {
        usageError("standard input can be read as one list only");
        return std::nullopt;
      }
      if (invocation.diskFrom && *invocation.diskFrom != DiskSource::Volume) {
        usageError("'" + *argument + "' is standard input, which has no name of its own: " +
                   "give its disk with --disk=NAME");
        return std::nullopt;
      }
      standardInput = true;
      lists.push_back({*argument, std::string(kStandardInputName)});
      continue;
    }
    std::optional<std::string> name = fileName(*argument);
    if (!name) return std::nullopt;
    lists.push_back({*argument, std::move(*name)});
  }
  if (!tagsFromNames(invocation, lists)) return std::nullopt;
  return lists;
}

// The tags that the lists' names and folders give (--disk-from=list, folder or path), in code
// page 437; false, after a usage error, where a name gives none. A folder that cannot be told
// gives the list's own name.
bool ToolRun::tagsFromNames(const ToolInvocation& invocation, std::vector<NamedList>& lists) {
  if (!invocation.diskFrom || *invocation.diskFrom == DiskSource::Volume) return true;
  std::vector<std::string> names;
  for (const NamedList& list : lists) names.push_back(list.name);
  const std::string currentFolder = files_.currentFolderName();
  const std::vector<std::string> paths = *invocation.diskFrom == DiskSource::Path
                                             ? listPathsBelowTop(names, currentFolder)
                                             : std::vector<std::string>(lists.size());
  for (std::size_t index = 0; index < lists.size(); ++index) {
    NamedList& list = lists[index];
    std::string source = *invocation.diskFrom == DiskSource::Folder
                             ? listFolderName(list.name, currentFolder)
                             : paths[index];
    if (source.empty()) source = listOwnName(list.name);
    std::optional<std::string> tag = utf8ToCp437(source);
    if (!tag) {
      usageError("'" + list.argument + "' gives no disk name in code page 437: give its disk " +
                 "with --disk=NAME");
      return false;
    }
    list.tag = derivedTag(*tag);
  }
  return true;
}

// The text of --disk in code page 437; nothing inside when it is not given, nothing at all
// (after a usage error) when it cannot stand in a record.
std::optional<std::optional<std::string>> ToolRun::givenDisk(const ToolInvocation& invocation) {
  if (!invocation.disk) return std::optional<std::string>();
  std::optional<std::string> disk = utf8ToCp437(*invocation.disk);
  bool printable = disk && std::none_of(disk->begin(), disk->end(),
                                        [](char c) { return static_cast<unsigned char>(c) < ' '; });
  if (!disk || disk->empty() || !printable) {
    usageError("--disk needs a text of printable characters in code page 437");
    return std::nullopt;
  }
  if (disk->size() > kMostTagCharacters) {
    usageError("--disk takes at most " + std::to_string(kMostTagCharacters) +
               " characters, which stand in the key field after the name");
    return std::nullopt;
  }
  return disk;
}

// The label of a medium, where it has one.
std::optional<std::string> mediumLabel(const MediumDirectory& medium) {
  if (medium.label.empty()) return std::nullopt;
  return medium.label;
}

// The tag of the disk a list stands for: the one given, one from its name or folder, or the
// volume label of the list or medium; nothing inside where no tag is asked for, nothing at
// all (reported) where it cannot be told.
std::optional<std::optional<std::string>> ToolRun::listTag(
    const ToolInvocation& invocation, const NamedList& named,
    const std::optional<std::string>& label, const std::optional<std::string>& given) {
  if (!invocation.diskFrom) return given;
  if (*invocation.diskFrom != DiskSource::Volume) return named.tag;
  if (label) return derivedTag(*label);
  // Where the list has no label, its own name stands for the disk.
  std::optional<std::string> name =
      readsStandardInput(named.argument) ? std::nullopt : utf8ToCp437(listOwnName(named.name));
  if (!name) {
    report(named.argument + ": no Volume in drive line with a label, and no name in code " +
           "page 437; give its disk with --disk=NAME; nothing written");
    return std::nullopt;
  }
  return derivedTag(*name);
}

// The operating system's words when it caused the failure, else merv's message.
int ToolRun::fileFailure(std::string_view name, const Failure& failure) {
  const FailureCause* cause = failure.cause();
  report(std::string(name) + ": " +
         (cause ? cause->action + ": " + cause->reason
                : std::string(failureMessage(failure.number()))));
  // Build and check return this status directly; readList and mayReplace ignore it and answer with
  // their own empty or false result.
  return kExitFailure;
}

void ToolRun::reportNote(const std::string& listArgument, const ListLineNote& note) {
  report(listArgument + ", line " + std::to_string(note.lineNumber) + ": " +
         (note.skipped ? "skipped, " : "") + std::string(note.reason) + ": " +
         cp437ToUtf8(note.text));
}

// The whole list, or nothing when it cannot be read, has no end or is not text; the reason is
// reported.
std::optional<std::string> ToolRun::readList(const NamedList& named) {
  std::string list;
  try {
    // One byte more than the limit is asked for, so that a list of exactly 64 MiB can be told from
    // a longer one: 67108864 bytes pass, 67108865 fail the size test below.
    list = files_.readToEnd(named.name, kMostListBytes + 1);
  } catch (const Failure& failure) {
    fileFailure(named.argument, failure);
    return std::nullopt;
  }
  if (list.size() > kMostListBytes) {
    report(named.argument + ": longer than " + std::to_string(kMostListBytes >> 20) +
           " MiB, no list of a catalogue; nothing written");
    return std::nullopt;
  }
  if (!looksLikeText(list)) {
    report(named.argument + ": not a text list (control bytes where text would be); " +
           "nothing written");
    return std::nullopt;
  }
  return list;
}

// Standard input is never looked at as a medium.
bool ToolRun::readMediumList(const NamedList& named, std::optional<MediumDirectory>& medium) {
  if (readsStandardInput(named.argument)) return true;
  try {
    medium = readMediumNamed(files_, named.name, MediumLibraries{archives_});
  } catch (const Failure& failure) {
    fileFailure(named.argument, failure);
    return false;
  }
  if (!medium || medium->damage.empty()) return true;
  if (medium->damage == kArchiveLibraryMissing) {
    report(named.argument + ": " + std::string(kArchiveLibraryMissing) + "; nothing written");
    return false;
  }
  report(named.argument + ": " + mediumInWords(medium->kind) + " that cannot be read whole (" +
         cp437ToUtf8(medium->damage) + "); nothing written");
  return false;
}

// The catalogue as it is now, held until it is replaced; nothing, with the reason reported,
// when it cannot be.
std::unique_ptr<HeldForReplacement> ToolRun::holdCatalogue(const std::string& catalogueName) {
  try {
    return files_.holdForReplacement(catalogueName);
  } catch (const Failure& failure) {
    fileFailure(catalogueName, failure);
  } catch (const CheckedFileChanged&) {
    notTheCheckedFile(catalogueName);
  }
  return nullptr;
}

int ToolRun::notTheCheckedFile(const std::string& catalogueArgument) {
  report(catalogueArgument + ": not the file that was checked (replaced, moved or made " +
         "since); nothing written");
  return kExitFailure;
}

// A build never writes over one of its lists, nor over a file that does not look like a
// catalogue (a slip such as "build lists/*" names the last list as the catalogue), unless
// --force says so.
bool ToolRun::mayReplace(const ToolInvocation& invocation, const std::vector<NamedList>& lists,
                         HeldForReplacement& catalogue, RecordLayout layout) {
  const std::string& catalogueArgument = invocation.files.back();
  InputFile* existing = catalogue.existing();
  if (existing == nullptr) return true;
  for (const NamedList& list : lists) {
    if (existing->identity() == files_.identify(list.name)) {
      report(catalogueArgument + " is one of the lists (" + list.argument + "); it is not " +
             "overwritten");
      return false;
    }
  }
  // add checks the catalogue it adds to more closely itself.
  if (invocation.force || invocation.command == Command::Add) return true;
  std::string unlike;
  std::string hint;
  try {
    StoppableInput stoppable(*existing, stopPoint_);
    unlike = notLikeACatalogue(stoppable, layout);
    if (!unlike.empty()) hint = recordLengthHint(stoppable, layout.recordLength);
  } catch (const Failure& failure) {
    fileFailure(catalogueArgument, failure);
    return false;
  }
  if (unlike.empty()) return true;
  report(catalogueArgument + " does not look like a catalogue (" + unlike +
         "); it is not overwritten without --force" + (hint.empty() ? "" : "; " + hint));
  return false;
}

// Whether merv reaches every record; else the count is reported.
bool ToolRun::withinReach(std::size_t namedFiles, RecordLayout layout) {
  std::uint64_t limit = maxCatalogueRecords(layout);
  // A count equal to the limit still passes.
  if (namedFiles <= limit) return true;
  report(counted(namedFiles, "record") + ", more than merv reaches in a catalogue of " +
         std::to_string(layout.recordLength) + "-byte records (" + std::to_string(limit) +
         "); nothing written");
  return false;
}

// A signal that asks merv-catalogue to stop leaves the catalogue as it was.
int ToolRun::build(const ToolInvocation& invocation) {
  verbosity_ = invocation.verbosity;
  try {
    return writeCatalogue(invocation);
  } catch (const TerminationRequested& stop) {
    // This holds only while no stop request is thrown once replaceFile has put the new file in
    // place; code added behind that call has to respect it.
    report("stopped by a signal (" + stop.signalName() + "); " + invocation.files.back() +
           " is as it was");
    return kExitFailure;
  }
}

int ToolRun::writeCatalogue(const ToolInvocation& invocation) {
  const std::string& catalogueArgument = invocation.files.back();
  if (catalogueArgument == "-") {
    return usageError("the catalogue is a file that is replaced whole, not standard output");
  }
  std::optional<std::vector<NamedList>> lists = namedLists(invocation);
  std::optional<std::string> catalogueName = lists ? fileName(catalogueArgument) : std::nullopt;
  std::optional<std::optional<std::string>> disk =
      catalogueName ? givenDisk(invocation) : std::nullopt;
  if (!disk) return kExitUsage;
  int status = kExitSuccess;
  std::optional<RecordLayout> recordLayout = layout(invocation, status);
  if (!recordLayout) return status;
  std::unique_ptr<HeldForReplacement> catalogue = holdCatalogue(*catalogueName);
  if (!catalogue || !mayReplace(invocation, *lists, *catalogue, *recordLayout)) {
    return kExitFailure;
  }

  const bool adding = invocation.command == Command::Add;
  CatalogueBuilder builder(*recordLayout, !invocation.noDescription);
  if (adding) {
    std::optional<std::vector<std::string>> held =
        heldRecords(catalogueArgument, *catalogue, *recordLayout);
    if (!held) return kExitFailure;
    builder.addToCatalogue(std::move(*held));
  }
  BuildSummary summary;
  for (const NamedList& named : *lists) {
    std::optional<MediumDirectory> medium;
    if (!readMediumList(named, medium)) return kExitFailure;
    std::optional<std::string> list = medium ? std::optional<std::string>("") : readList(named);
    if (!list) return kExitFailure;
    std::optional<std::string> label;
    if (invocation.diskFrom == DiskSource::Volume) {
      label = medium ? mediumLabel(*medium) : listVolumeLabel(*list);
    }
    std::optional<std::optional<std::string>> tag = listTag(invocation, named, label, *disk);
    if (!tag) return kExitFailure;
    auto note = [&](const ListLineNote& line) {
      summary.countNote(line);
      if (verbosity_ == ToolInvocation::Verbosity::EveryLine) reportNote(named.argument, line);
    };
    inform(summary.listLine(named.argument, medium ? builder.addMedium(*medium, *tag, note)
                                                   : builder.addList(*list, *tag, note)));
  }
  for (const std::string& line : summary.closingLines()) inform(line);
  if (adding && builder.addedRecords() == 0) {
    inform("nothing to add; " + catalogueArgument + " is as it was");
    return kExitSuccess;
  }
  if (builder.records() == 0 && !invocation.allowEmpty) {
    report("the lists name no file; " + catalogueArgument +
           " is as it was (--allow-empty writes an empty catalogue)");
    return kExitFailure;
  }
  if (!withinReach(builder.records(), *recordLayout)) return kExitFailure;

  const std::size_t records = builder.records();
  const std::size_t added = builder.addedRecords();
  std::string bytes;
  for (const std::string& record : std::move(builder).sortedRecords()) bytes += record;
  FileReplacement replacement;
  try {
    replacement = catalogue->replace(bytes);
  } catch (const Failure& failure) {
    return fileFailure(catalogueArgument, failure);
  } catch (const CheckedFileChanged&) {
    return notTheCheckedFile(catalogueArgument);
  }
  if (replacement.otherLinks != 0) {
    report("warning: " + catalogueArgument + " had " +
           counted(replacement.otherLinks, "other hard link") +
           ", which still give the old catalogue");
  }
  inform("wrote " + counted(records, "record") +
         (adding ? ", " + std::to_string(added) + " of them new," : "") + " to " +
         catalogueArgument + " (record length " + std::to_string(recordLayout->recordLength) +
         ", key width " + std::to_string(recordLayout->keyFieldBytes) + ")");
  return kExitSuccess;
}

// The records of the catalogue that lists are added to, as it is held for its replacement:
// only a good catalogue of the layout, so that its records are whole and stay in order.
std::optional<std::vector<std::string>> ToolRun::heldRecords(const std::string& catalogueArgument,
                                                             HeldForReplacement& catalogue,
                                                             RecordLayout layout) {
  InputFile* existing = catalogue.existing();
  if (existing == nullptr) {
    report(catalogueArgument + ": no such catalogue (build makes one)");
    return std::nullopt;
  }
  std::vector<std::string> records;
  try {
    StoppableInput stoppable(*existing, stopPoint_);
    CatalogueCheck check = checkCatalogue(stoppable, layout);
    if (!check.good()) {
      report(catalogueArgument + ": not a good catalogue of " +
             std::to_string(layout.recordLength) + "-byte records (merv-catalogue check says " +
             "why); nothing added" + inParentheses(check.recordLengthHint));
      return std::nullopt;
    }
    std::string bytes(check.fileLength, '\0');
    bytes.resize(stoppable.readAt(0, bytes.data(), bytes.size()));
    const auto length = static_cast<std::size_t>(layout.recordLength);
    for (std::size_t offset = 0; offset + length <= bytes.size(); offset += length) {
      records.push_back(bytes.substr(offset, length));
    }
  } catch (const Failure& failure) {
    fileFailure(catalogueArgument, failure);
    return std::nullopt;
  }
  return records;
}

// A catalogue is a disk file: a FIFO, a device or a folder is refused before it is opened.
int ToolRun::check(const ToolInvocation& invocation) {
  const std::string& catalogueArgument = invocation.files[0];
  std::optional<std::string> catalogueName = fileName(catalogueArgument);
  if (!catalogueName) return kExitUsage;
  int status = kExitSuccess;
  std::optional<RecordLayout> recordLayout = layout(invocation, status);
  if (!recordLayout) return status;

  FileFacts facts = files_.inspect(*catalogueName);
  if (facts.kind == FileFacts::Kind::Directory || facts.kind == FileFacts::Kind::Other) {
    report(catalogueArgument + ": not a regular file, so no catalogue");
    return kExitFailure;
  }
  CatalogueCheck result;
  try {
    std::unique_ptr<InputFile> catalogue = files_.openForReading(*catalogueName);
    StoppableInput stoppable(*catalogue, stopPoint_);
    result = checkCatalogue(stoppable, *recordLayout);
  } catch (const Failure& failure) {
    return fileFailure(catalogueArgument, failure);
  } catch (const TerminationRequested& stop) {
    report("stopped by a signal (" + stop.signalName() + "); no verdict on " +
           catalogueArgument);
    return kExitBreak;
  }
  for (const std::string& line :
       describeCatalogueCheck(catalogueArgument, result, *recordLayout)) {
    out_ << shownText(line) << '\n';
  }
  return result.good() ? kExitSuccess : kExitFailure;
}

int ToolRun::run(const std::vector<std::string>& arguments) {
  ToolInvocation invocation = parseToolInvocation(arguments);
  if (!invocation.error.empty()) return usageError(invocation.error);
  switch (invocation.command) {
    case Command::Help: out_ << toolUsageText(); return kExitSuccess;
    case Command::Version: out_ << kProgram << ' ' << MERV_VERSION << '\n'; return kExitSuccess;
    case Command::Build:
    case Command::Add: return build(invocation);
    case Command::Check: break;
  }
  return check(invocation);
}

}  // namespace

int runCatalogueTool(const std::vector<std::string>& arguments, FileSystem& files,
                     std::ostream& out, std::ostream& err, StopPoint stopPoint,
                     ArchiveSupport* archives) {
  return ToolRun(files, out, err, std::move(stopPoint), archives).run(arguments);
}

}  // namespace merv
