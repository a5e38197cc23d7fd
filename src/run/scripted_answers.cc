#include "run/scripted_answers.h"

#include <algorithm>

#include "platform/process/command_line.h"
#include "run/shown_text.h"

namespace merv {

const char* const kUsage =
    "Usage: merv\n"
    "       merv [OPTION]... [-c CATALOGUE] [-o REPORT] -n 8|12 COMPARE-FILE...\n"
    "       merv --help | --version\n"
    "\n"
    "Checks saved directory listings (compare files) against a sorted library\n"
    "catalogue and writes a report: each listing line, and for every name the\n"
    "catalogue holds, its catalogue entries behind a dot leader.\n"
    "\n"
    "Without arguments merv asks its questions on the terminal: the catalogue, the\n"
    "report (a file, LPT1: to LPT3: or SCRN:), the first compare file, the number of\n"
    "significant characters (8 or 12; asked once, after the first compare file), then\n"
    "each further compare file. An empty compare-file name ends the run. It runs in\n"
    "the current directory and reads ./merv.par when present.\n"
    "\n"
    "With arguments the answers come from the command line, each taken as the reply\n"
    "typed to its question, and every file is checked before anything is opened:\n"
    "  -c, --catalogue=CATALOGUE  the catalogue (left out: merv.par's default)\n"
    "  -o, --report=REPORT        the report (left out: merv.par's default, or none\n"
    "                             for a run with --matches, --summary or --unseen\n"
    "                             where merv.par names none); - writes its lines to\n"
    "                             standard output as UTF-8 text with LF line ends,\n"
    "                             and implies -q\n"
    "  -n, --significant=8|12     the significant characters of a file name\n"
    "  -q, --quiet                nothing on standard output (not with SCRN:)\n"
    "  -i, --ignore-case          a to z in a compare line count as A to Z, as on a\n"
    "                             FAT disk; the report shows the line as read\n"
    "      --lf                   a lone LF ends a compare line too, as CR and CR LF do\n"
    "      --matches=FILE         a tab-separated UTF-8 table of what was looked up:\n"
    "                             listing, line, key, record (0: not found), entry,\n"
    "                             name;\n"
    "                             - writes it to standard output and implies -q\n"
    "      --summary              the lines, names looked up, names found and entries\n"
    "                             of each compare file, and their total\n"
    "      --only=found|missing   the report and the table keep only the lines of the\n"
    "                             names found (with their entries), or not found\n"
    "      --unseen=FILE          the catalogue records that no name of the run found,\n"
    "                             as a table (record, entry, name), written at the\n"
    "                             stop; - writes it to standard output, implies -q\n"
    "  COMPARE-FILE...            the compare files, in order; the run stops after the\n"
    "                             last; - is standard input (once)\n"
    "\n"
    "Exit status: 0 after the stop, 1 after a failure report, 2 for a usage error or\n"
    "a scripted run refused before it starts or at a refused answer, 130 after a\n"
    "break (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, the end of the input).\n";

namespace {

// Matched by their place in this table, never by short name: several have none.
constexpr OptionDefinition kOptions[] = {
    {"catalogue", 'c', true},
    {"report", 'o', true},
    {"significant", 'n', true},
    {"quiet", 'q', false},
    {"ignore-case", 'i', false},
    {"lf", 0, false},
    {"matches", 0, true},
    {"summary", 0, false},
    {"only", 0, true},
    {"unseen", 0, true},
    {"help", 'h', false},
    {"version", 0, false},
};
constexpr const OptionDefinition& kCatalogue = definitionNamed(kOptions, "catalogue");
constexpr const OptionDefinition& kReport = definitionNamed(kOptions, "report");
constexpr const OptionDefinition& kSignificant = definitionNamed(kOptions, "significant");
constexpr const OptionDefinition& kQuiet = definitionNamed(kOptions, "quiet");
constexpr const OptionDefinition& kIgnoreCase = definitionNamed(kOptions, "ignore-case");
constexpr const OptionDefinition& kLineFeedEnds = definitionNamed(kOptions, "lf");
constexpr const OptionDefinition& kMatches = definitionNamed(kOptions, "matches");
constexpr const OptionDefinition& kSummary = definitionNamed(kOptions, "summary");
constexpr const OptionDefinition& kOnly = definitionNamed(kOptions, "only");
constexpr const OptionDefinition& kUnseen = definitionNamed(kOptions, "unseen");
constexpr const OptionDefinition& kHelp = definitionNamed(kOptions, "help");
constexpr const OptionDefinition& kVersion = definitionNamed(kOptions, "version");

Invocation usageError(std::string error) {
  Invocation invocation;
  invocation.kind = Invocation::Kind::UsageError;
  invocation.error = std::move(error);
  return invocation;
}

// --help before --version, wherever each stands; a scripted run otherwise.
Invocation::Kind askedFor(const CommandLine& line) {
  Invocation::Kind asked = Invocation::Kind::Scripted;
  for (const ParsedOption& option : line.options) {
    if (option.definition == &kHelp) return Invocation::Kind::Help;
    if (option.definition == &kVersion) asked = Invocation::Kind::Version;
  }
  return asked;
}

// Takes the options into the answers and the options value; says whether -n was among them.
bool takeOptions(const CommandLine& line, Invocation& invocation) {
  ScriptedAnswers& answers = invocation.answers;
  ScriptOptions& options = invocation.options;
  bool significantGiven = false;
  for (const ParsedOption& option : line.options) {
    const OptionDefinition* given = option.definition;
    if (given == &kCatalogue) answers.catalogue = option.value;
    if (given == &kReport) answers.report = option.value;
    if (given == &kSignificant) {
      answers.significantChars = option.value;
      significantGiven = true;
    }
    if (given == &kQuiet) options.quiet = true;
    if (given == &kIgnoreCase) options.ignoreCase = true;
    if (given == &kLineFeedEnds) options.lineFeedEnds = true;
    if (given == &kMatches) options.matchesFile = option.value;
    if (given == &kSummary) options.summary = true;
    if (given == &kUnseen) options.unseenFile = option.value;
  }
  return significantGiven;
}

bool given(const CommandLine& line, const OptionDefinition& definition) {
  return std::ranges::any_of(line.options, [&definition](const ParsedOption& option) {
    return option.definition == &definition;
  });
}

// --only=found or --only=missing, the last one given.
std::string takeKeptLines(const CommandLine& line, ScriptOptions& options) {
  for (const ParsedOption& option : line.options) {
    if (option.definition != &kOnly) continue;
    if (option.value == "found") {
      options.only = KeptLines::Found;
    } else if (option.value == "missing") {
      options.only = KeptLines::Missing;
    } else {
      return "--only takes found or missing, not '" + shownText(option.value) + "'";
    }
  }
  return "";
}

// The standard streams: "-" as the report, the table or a compare file, each at most once
// and never two of them on standard output.
std::string takeStandardStreams(Invocation& invocation) {
  ScriptOptions& options = invocation.options;
  const ScriptedAnswers& answers = invocation.answers;
  if (answers.catalogue == kStandardStreamName) {
    return "-c - is not taken: the catalogue is read by record, so it must be a file";
  }
  options.reportToStandardOutput = answers.report == kStandardStreamName;
  const bool tableToStandardOutput = options.matchesFile == kStandardStreamName;
  const bool unseenToStandardOutput = options.unseenFile == kStandardStreamName;
  if (options.reportToStandardOutput && tableToStandardOutput) {
    return "-o - and --matches - would both write to standard output";
  }
  if (unseenToStandardOutput && (options.reportToStandardOutput || tableToStandardOutput)) {
    return std::string("--unseen - and ") + (tableToStandardOutput ? "--matches -" : "-o -") +
           " would both write to standard output";
  }
  if (options.reportToStandardOutput || tableToStandardOutput || unseenToStandardOutput) {
    options.quiet = true;
  }
  const auto standardInputs = std::ranges::count(answers.compareFiles, kStandardStreamName);
  if (standardInputs > 1) return "'-' (standard input) can be a compare file only once";
  options.compareFromStandardInput = standardInputs == 1;
  return "";
}

}  // namespace

Invocation parseInvocation(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Invocation{};
  CommandLine line = parseCommandLine(arguments, kOptions);
  if (!line.error.empty()) return usageError(line.error);
  Invocation invocation;
  invocation.kind = askedFor(line);
  if (invocation.kind != Invocation::Kind::Scripted) return invocation;
  const bool significantGiven = takeOptions(line, invocation);
  invocation.answers.compareFiles = line.operands;
  const std::string& significant = invocation.answers.significantChars;
  if (!significantGiven) return usageError("-n 8 or -n 12 is needed: the significant characters");
  if (significant != "8" && significant != "12") {
    return usageError("-n takes 8 or 12, not '" + shownText(significant) + "'");
  }
  if (line.operands.empty()) return usageError("at least one COMPARE-FILE is needed");
  if (invocation.options.matchesFile.empty() && given(line, kMatches)) {
    return usageError("--matches needs a FILE (or - for standard output)");
  }
  if (invocation.options.unseenFile.empty() && given(line, kUnseen)) {
    return usageError("--unseen needs a FILE (or - for standard output)");
  }
  if (std::string error = takeKeptLines(line, invocation.options); !error.empty()) {
    return usageError(error);
  }
  if (std::string error = takeStandardStreams(invocation); !error.empty()) {
    return usageError(error);
  }
  return invocation;
}

std::string pipedInput(const ScriptedAnswers& answers) {
  std::string bytes;
  auto reply = [&bytes](const std::string& line) { bytes += line + '\n'; };
  reply(answers.catalogue);
  reply(answers.report);
  reply(answers.compareFiles.front());
  reply(answers.significantChars);
  for (std::size_t i = 1; i < answers.compareFiles.size(); ++i) reply(answers.compareFiles[i]);
  reply("");
  return bytes;
}

}  // namespace merv
