#include "tools/catalogue_tool.h"

#include <optional>
#include <string_view>

#include "failure/failure.h"
#include "bytes/cp437.h"
#include "failure/run_end.h"
#include "run/settings.h"
#include "tools/catalogue_builder.h"
#include "tools/catalogue_check.h"
#include "tools/record_layout.h"
#include "tools/tool_invocation.h"

namespace merv {

namespace {

using Command = ToolInvocation::Command;

constexpr std::string_view kProgram = "merv-catalogue";
// Far more than the lines of any catalogue merv can reach; a list without end (/dev/zero)
// stops here.
constexpr std::size_t kMostListBytes = std::size_t{64} << 20;

constexpr std::string_view kUsage =
    "Usage: merv-catalogue build [--record-length R] [--key-width K] LIST CATALOGUE\n"
    "       merv-catalogue check [--record-length R] [--key-width K] CATALOGUE\n"
    "       merv-catalogue --help | --version\n"
    "\n"
    "build  reads LIST to its end (a file, a pipe, /dev/stdin), one file a line:\n"
    "       a dotted name followed by blanks and a description (COMMAND.COM  DOS 3.3),\n"
    "       a directory-listing line (name in columns 1 to 8, extension in 10 to 12),\n"
    "       or a name without a point and its description (README  read me first).\n"
    "       It writes CATALOGUE: one record of R bytes a file, its first K bytes the\n"
    "       key field (the name in upper case, laid out as merv searches for it, and\n"
    "       the description), sorted by key field. UTF-8 lines become code page 437.\n"
    "       Blank lines and lines beginning with # are ignored; folders (<DIR>) and\n"
    "       lines that name no file merv can look up are skipped and reported.\n"
    "       CATALOGUE is replaced in one step once the new one is whole and on the\n"
    "       disk; after any failure or a signal it is as it was.\n"
    "check  verifies that CATALOGUE holds whole records in ascending order of their\n"
    "       key fields. Exit status 0 for a good catalogue, 1 otherwise.\n"
    "\n"
    "R and K default to those of ./merv.par when present, else 34 and 32, as in merv.\n"
    "Options may stand anywhere; -- ends them.\n";

class ToolRun {
 public:
  ToolRun(FileSystem& files, std::ostream& out, std::ostream& err)
      : files_(files), out_(out), err_(err) {}

  int run(const std::vector<std::string>& arguments);

 private:
  int usageError(std::string_view message);
  std::optional<RecordLayout> layout(const ToolInvocation& invocation, int& status);
  std::optional<std::string> fileName(const std::string& argument);
  int fileFailure(std::string_view name, const Failure& failure);
  void reportNote(const std::string& listArgument, const ListLineNote& note);
  std::optional<std::string> readList(const std::string& listArgument,
                                      const std::string& listName);
  bool withinReach(const BuiltCatalogue& catalogue, RecordLayout layout);
  int build(const ToolInvocation& invocation);
  int writeCatalogue(const ToolInvocation& invocation);
  int check(const ToolInvocation& invocation);
  // One line on standard error, written at once.
  void report(std::string_view message) {
    err_ << std::string(kProgram) + ": " + std::string(message) + "\n";
  }

  FileSystem& files_;
  std::ostream& out_;
  std::ostream& err_;
};

int ToolRun::usageError(std::string_view message) {
  report(std::string(message) + " (try '" + std::string(kProgram) + " --help')");
  return kExitUsage;
}

// R and K: each from its option, else as merv has it after reading ./merv.par.
std::optional<RecordLayout> ToolRun::layout(const ToolInvocation& invocation, int& status) {
  std::string warning;
  Settings settings = parameterFileSettings(files_, warning);
  if (!warning.empty() && !(invocation.recordLength && invocation.keyWidth)) report(warning);
  std::string problem;
  std::optional<RecordLayout> layout =
      checkedLayout(invocation.recordLength.value_or(settings.recordLength),
                    invocation.keyWidth ? *invocation.keyWidth : settings.keyFieldWidth, problem);
  if (!layout) {
    bool fromOptions = invocation.recordLength || invocation.keyWidth;
    status = fromOptions ? usageError(problem) : kExitFailure;
    if (!fromOptions) report(problem + " (from merv.par)");
  }
  return layout;
}

// A name from the command line in code page 437, as merv's file names are.
std::optional<std::string> ToolRun::fileName(const std::string& argument) {
  if (argument.empty()) {
    usageError("an empty name names no file");
    return std::nullopt;
  }
  std::optional<std::string> name = utf8ToCp437(argument);
  if (!name) usageError("'" + argument + "' is no name in code page 437");
  return name;
}

// The operating system's words when it caused the failure, else merv's message.
int ToolRun::fileFailure(std::string_view name, const Failure& failure) {
  const FailureCause* cause = failure.cause();
  report(std::string(name) + ": " +
         (cause ? cause->action + ": " + cause->reason
                : std::string(failureMessage(failure.number()))));
  return kExitFailure;
}

// "1 record", "2 records".
std::string counted(std::uint64_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

void ToolRun::reportNote(const std::string& listArgument, const ListLineNote& note) {
  report(listArgument + ", line " + std::to_string(note.lineNumber) + ": " +
         (note.skipped ? "skipped, " : "") + std::string(note.reason) + ": " +
         cp437ToUtf8(note.text));
}

// The whole list, or nothing when it cannot be read or has no end; the reason is reported.
std::optional<std::string> ToolRun::readList(const std::string& listArgument,
                                             const std::string& listName) {
  std::string list;
  try {
    list = files_.readToEnd(listName, kMostListBytes + 1);
  } catch (const Failure& failure) {
    fileFailure(listArgument, failure);
    return std::nullopt;
  }
  if (list.size() <= kMostListBytes) return list;
  report(listArgument + ": longer than " + std::to_string(kMostListBytes >> 20) +
         " MiB, no list of a catalogue; nothing written");
  return std::nullopt;
}

// Whether merv reaches every record; else the count is reported.
bool ToolRun::withinReach(const BuiltCatalogue& catalogue, RecordLayout layout) {
  std::uint64_t limit = maxCatalogueRecords(layout);
  if (catalogue.namedFiles <= limit) return true;
  report(counted(catalogue.namedFiles, "record") + ", more than merv reaches in " +
         "a catalogue of " + std::to_string(layout.recordLength) + "-byte records (" +
         std::to_string(limit) + "); nothing written");
  return false;
}

// A signal that asks merv-catalogue to stop leaves the catalogue as it was.
int ToolRun::build(const ToolInvocation& invocation) {
  try {
    return writeCatalogue(invocation);
  } catch (const TerminationRequested& stop) {
    report("stopped by a signal (" + stop.signalName() + "); " + invocation.files[1] +
           " is as it was");
    return kExitFailure;
  }
}

int ToolRun::writeCatalogue(const ToolInvocation& invocation) {
  const std::string& listArgument = invocation.files[0];
  const std::string& catalogueArgument = invocation.files[1];
  std::optional<std::string> listName = fileName(listArgument);
  std::optional<std::string> catalogueName = listName ? fileName(catalogueArgument) : std::nullopt;
  if (!catalogueName) return kExitUsage;
  int status = kExitSuccess;
  std::optional<RecordLayout> recordLayout = layout(invocation, status);
  if (!recordLayout) return status;

  std::optional<FileIdentity> catalogueIdentity = files_.identify(*catalogueName);
  if (catalogueIdentity && catalogueIdentity == files_.identify(*listName)) {
    report(catalogueArgument + " is the list itself; it is not overwritten");
    return kExitFailure;
  }
  std::optional<std::string> list = readList(listArgument, *listName);
  if (!list) return kExitFailure;
  BuiltCatalogue catalogue = buildCatalogue(
      *list, *recordLayout, [&](const ListLineNote& note) { reportNote(listArgument, note); });
  if (!withinReach(catalogue, *recordLayout)) return kExitFailure;

  std::string bytes;
  for (const std::string& record : catalogue.records) bytes += record;
  try {
    files_.replaceFile(*catalogueName, bytes);
  } catch (const Failure& failure) {
    return fileFailure(catalogueArgument, failure);
  }
  report("wrote " + counted(catalogue.records.size(), "record") + " to " + catalogueArgument +
         " (record length " + std::to_string(recordLayout->recordLength) + ", key width " +
         std::to_string(recordLayout->keyFieldBytes) + "), skipped " +
         counted(catalogue.skippedLines, "line"));
  return kExitSuccess;
}

int ToolRun::check(const ToolInvocation& invocation) {
  const std::string& catalogueArgument = invocation.files[0];
  std::optional<std::string> catalogueName = fileName(catalogueArgument);
  if (!catalogueName) return kExitUsage;
  int status = kExitSuccess;
  std::optional<RecordLayout> recordLayout = layout(invocation, status);
  if (!recordLayout) return status;

  CatalogueCheck result;
  try {
    result = checkCatalogue(*files_.openForReading(*catalogueName), *recordLayout);
  } catch (const Failure& failure) {
    return fileFailure(catalogueArgument, failure);
  }
  std::string recordLength = std::to_string(recordLayout->recordLength);
  if (result.firstOutOfOrder != 0) {
    out_ << "record " << result.firstOutOfOrder << " is out of order: \""
         << cp437ToUtf8(result.outOfOrderKey) << "\" sorts before \""
         << cp437ToUtf8(result.keyInFront) << "\" of record " << result.firstOutOfOrder - 1 << '\n';
  }
  if (result.surplusBytes != 0) {
    out_ << "the file ends in " << result.surplusBytes << " bytes that are no whole record of "
         << recordLength << " bytes\n";
  }
  if (result.tooLarge) {
    out_ << "merv reaches at most " << maxCatalogueRecords(*recordLayout) << " records of "
         << recordLength << " bytes\n";
  }
  out_ << catalogueArgument << ": " << counted(result.wholeRecords, "record") << " of "
       << recordLength << " bytes, key width " << recordLayout->keyFieldBytes << ": "
       << (result.good() ? "a good catalogue" : "not a good catalogue") << '\n';
  return result.good() ? kExitSuccess : kExitFailure;
}

int ToolRun::run(const std::vector<std::string>& arguments) {
  ToolInvocation invocation = parseToolInvocation(arguments);
  if (!invocation.error.empty()) return usageError(invocation.error);
  switch (invocation.command) {
    case Command::Help: out_ << kUsage; return kExitSuccess;
    case Command::Version: out_ << kProgram << ' ' << MERV_VERSION << '\n'; return kExitSuccess;
    case Command::Build: return build(invocation);
    case Command::Check: break;
  }
  return check(invocation);
}

}  // namespace

int runCatalogueTool(const std::vector<std::string>& arguments, FileSystem& files,
                     std::ostream& out, std::ostream& err) {
  return ToolRun(files, out, err).run(arguments);
}

}  // namespace merv
