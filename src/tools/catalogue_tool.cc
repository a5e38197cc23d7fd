#include "tools/catalogue_tool.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "run/settings.h"
#include "failure/failure.h"
#include "tools/catalogue_builder.h"
#include "tools/catalogue_check.h"
#include "tools/record_layout.h"

namespace merv {

namespace {

constexpr std::string_view kProgram = "merv-catalogue";
constexpr std::string_view kRecordLengthOption = "--record-length";
constexpr std::string_view kKeyWidthOption = "--key-width";
constexpr int kMaxOptionValue = kMaxRecordLength;

constexpr std::string_view kUsage =
    "Usage: merv-catalogue build [--record-length R] [--key-width K] LIST CATALOGUE\n"
    "       merv-catalogue check [--record-length R] [--key-width K] CATALOGUE\n"
    "       merv-catalogue --help | --version\n"
    "\n"
    "build  reads LIST, a text file with one file a line, either a dotted name followed\n"
    "       by blanks and a description (COMMAND.COM  DOS 3.3) or a directory-listing\n"
    "       line (name in columns 1 to 8, extension in 10 to 12), and writes CATALOGUE:\n"
    "       one record of R bytes a file, its first K bytes the key field (the name in\n"
    "       upper case, laid out as merv searches for it, and the description), sorted\n"
    "       by key field. Blank lines and lines beginning with # are ignored; lines that\n"
    "       name no file merv can look up are skipped and reported.\n"
    "check  verifies that CATALOGUE holds whole records in ascending order of their\n"
    "       key fields. Exit status 0 for a good catalogue, 1 otherwise.\n"
    "\n"
    "R and K default to those of ./merv.par when present, else 34 and 32, as in merv.\n";

enum class Command { Build, Check };

struct Invocation {
  Command command = Command::Build;
  std::optional<int> recordLength;
  std::optional<int> keyWidth;
  std::vector<std::string> operands;
};

// A whole number of 0 to 32767 written in decimal digits.
std::optional<int> optionValue(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > kMaxOptionValue) {
    return std::nullopt;
  }
  return value;
}

class ToolRun {
 public:
  ToolRun(FileSystem& files, std::ostream& out, std::ostream& err)
      : files_(files), out_(out), err_(err) {}

  int run(const std::vector<std::string>& arguments);

 private:
  int usageError(std::string_view message);
  std::optional<Invocation> parse(const std::vector<std::string>& arguments);
  bool takeOption(std::string_view argument, const std::vector<std::string>& arguments,
                  std::size_t& index, Invocation& invocation);
  std::optional<RecordLayout> layout(const Invocation& invocation, int& status);
  std::optional<std::string> fileName(const std::string& argument);
  int fileFailure(std::string_view name, const Failure& failure);
  int build(const Invocation& invocation);
  int check(const Invocation& invocation);
  void report(std::string_view message) { err_ << kProgram << ": " << message << '\n'; }

  FileSystem& files_;
  std::ostream& out_;
  std::ostream& err_;
  bool usageErrorShown_ = false;
};

int ToolRun::usageError(std::string_view message) {
  err_ << kProgram << ": " << message << " (try '" << kProgram << " --help')\n";
  usageErrorShown_ = true;
  return kToolUsage;
}

// `--record-length R`, `--record-length=R` and the same for `--key-width`. False when the
// argument is no option; a bad value shows its usage error.
bool ToolRun::takeOption(std::string_view argument, const std::vector<std::string>& arguments,
                         std::size_t& index, Invocation& invocation) {
  for (std::string_view option : {kRecordLengthOption, kKeyWidthOption}) {
    if (argument.substr(0, option.size()) != option) continue;
    std::string_view rest = argument.substr(option.size());
    std::optional<std::string_view> text;
    if (rest.empty() && index + 1 < arguments.size()) {
      text = arguments[++index];
    } else if (!rest.empty() && rest.front() == '=') {
      text = rest.substr(1);
    } else if (!rest.empty()) {
      continue;
    }
    std::optional<int> value = text ? optionValue(*text) : std::nullopt;
    if (!value) {
      usageError(std::string(option) + " needs a whole number from 0 to 32767");
    } else {
      (option == kRecordLengthOption ? invocation.recordLength : invocation.keyWidth) = value;
    }
    return true;
  }
  return false;
}

std::optional<Invocation> ToolRun::parse(const std::vector<std::string>& arguments) {
  Invocation invocation;
  if (arguments.empty()) {
    usageError("needs a command, build or check");
    return std::nullopt;
  }
  if (arguments[0] == "build") {
    invocation.command = Command::Build;
  } else if (arguments[0] == "check") {
    invocation.command = Command::Check;
  } else {
    usageError("unknown command '" + arguments[0] + "'");
    return std::nullopt;
  }
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size() && !usageErrorShown_; ++i) {
    std::string_view argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || argument.empty() || argument.front() != '-' || argument == "-") {
      invocation.operands.push_back(arguments[i]);
    } else if (!takeOption(argument, arguments, i, invocation)) {
      usageError("unknown option '" + arguments[i] + "'");
    }
  }
  if (usageErrorShown_) return std::nullopt;
  std::size_t operands = invocation.command == Command::Build ? 2 : 1;
  if (invocation.operands.size() != operands) {
    usageError(invocation.command == Command::Build ? "build needs LIST and CATALOGUE"
                                                    : "check needs CATALOGUE");
    return std::nullopt;
  }
  return invocation;
}

// R and K: each from its option, else as merv has it after reading ./merv.par.
std::optional<RecordLayout> ToolRun::layout(const Invocation& invocation, int& status) {
  std::string warning;
  Settings settings = parameterFileSettings(files_, warning);
  if (!warning.empty() && !(invocation.recordLength && invocation.keyWidth)) report(warning);
  std::string problem;
  std::optional<RecordLayout> layout =
      checkedLayout(invocation.recordLength.value_or(settings.recordLength),
                    invocation.keyWidth ? *invocation.keyWidth : settings.keyFieldWidth, problem);
  if (!layout) {
    bool fromOptions = invocation.recordLength || invocation.keyWidth;
    status = fromOptions ? usageError(problem) : kToolFailure;
    if (!fromOptions) report(problem + " (from merv.par)");
  }
  return layout;
}

// A name from the command line in code page 437, as merv's file names are.
std::optional<std::string> ToolRun::fileName(const std::string& argument) {
  std::optional<std::string> name = utf8ToCp437(argument);
  if (!name) usageError("'" + argument + "' is no name in code page 437");
  return name;
}

int ToolRun::fileFailure(std::string_view name, const Failure& failure) {
  report(std::string(name) + ": " + std::string(failureMessage(failure.number())));
  return kToolFailure;
}

// "1 record", "2 records".
std::string counted(std::uint64_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

std::string wholeFile(InputFile& file) {
  std::string bytes(file.length(), '\0');
  bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
  return bytes;
}

int ToolRun::build(const Invocation& invocation) {
  const std::string& listArgument = invocation.operands[0];
  const std::string& catalogueArgument = invocation.operands[1];
  std::optional<std::string> listName = fileName(listArgument);
  std::optional<std::string> catalogueName = listName ? fileName(catalogueArgument) : std::nullopt;
  if (!catalogueName) return kToolUsage;
  int status = kToolSuccess;
  std::optional<RecordLayout> recordLayout = layout(invocation, status);
  if (!recordLayout) return status;

  std::string list;
  try {
    std::unique_ptr<InputFile> listFile = files_.openForReading(*listName);
    if (files_.identify(*catalogueName) == listFile->identity()) {
      report(catalogueArgument + " is the list itself; it is not overwritten");
      return kToolFailure;
    }
    list = wholeFile(*listFile);
  } catch (const Failure& failure) {
    return fileFailure(listArgument, failure);
  }

  BuiltCatalogue catalogue = buildCatalogue(list, *recordLayout);
  for (const ListLineNote& note : catalogue.notes) {
    report(listArgument + ", line " + std::to_string(note.lineNumber) + ": " +
           (note.skipped ? "skipped, " : "") + std::string(note.reason) + ": " +
           cp437ToUtf8(note.text));
  }
  std::uint64_t limit = maxCatalogueRecords(*recordLayout);
  if (catalogue.records.size() > limit) {
    report(counted(catalogue.records.size(), "record") + ", more than merv reaches in " +
           "a catalogue of " + std::to_string(recordLayout->recordLength) + "-byte records (" +
           std::to_string(limit) + "); nothing written");
    return kToolFailure;
  }

  std::string bytes;
  for (const std::string& record : catalogue.records) bytes += record;
  try {
    std::unique_ptr<OutputFile> output = files_.createForWriting(*catalogueName);
    WriteResult written = output->append(bytes);
    if (written.failure != 0) raiseFailure(written.failure);
    output->close();
  } catch (const Failure& failure) {
    return fileFailure(catalogueArgument, failure);
  }
  report("wrote " + counted(catalogue.records.size(), "record") + " to " + catalogueArgument +
         " (record length " + std::to_string(recordLayout->recordLength) + ", key width " +
         std::to_string(recordLayout->keyFieldBytes) + "), skipped " +
         counted(catalogue.skippedLines(), "line"));
  return kToolSuccess;
}

int ToolRun::check(const Invocation& invocation) {
  const std::string& catalogueArgument = invocation.operands[0];
  std::optional<std::string> catalogueName = fileName(catalogueArgument);
  if (!catalogueName) return kToolUsage;
  int status = kToolSuccess;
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
  return result.good() ? kToolSuccess : kToolFailure;
}

int ToolRun::run(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out_ << kUsage;
    return kToolSuccess;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out_ << kProgram << ' ' << MERV_VERSION << '\n';
    return kToolSuccess;
  }
  std::optional<Invocation> invocation = parse(arguments);
  if (!invocation) return kToolUsage;
  return invocation->command == Command::Build ? build(*invocation) : check(*invocation);
}

}  // namespace

int runCatalogueTool(const std::vector<std::string>& arguments, FileSystem& files,
                     std::ostream& out, std::ostream& err) {
  return ToolRun(files, out, err).run(arguments);
}

}  // namespace merv
