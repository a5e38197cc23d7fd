/*
 * Turns a command line into the answers and options of a scripted run, a request for help or the
 * version, or a usage error. One table of options drives the parsing, the storing of values
 * through member pointers, the synopsis and the help list, so a new row reaches all four.
 * parseInvocation parses, settles what was asked for, stores the values and then checks them in a
 * fixed order, returning the first problem it meets. The helpers hand problems back as text, an
 * empty string meaning none. pipedInput then lays out accepted answers as the lines a user would
 * type.
 */
#include "run/scripted_answers.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "platform/process/command_line.h"
#include "platform/process/option_help.h"
#include "run/shown_text.h"

namespace merv {

namespace {

// merv's options, one row each: its definition (long name; short name or 0; the value's name,
// or nullptr for none; its help lines, '\n' between them, short enough that the text stays
// within 80 columns), the field it sets (none: --help and --version, which name no field and
// have no help line, as the synopsis shows them), and `true` behind one that every scripted
// run needs. The command line is parsed by this table and --help lists it in its order; a new
// option is its row here, what it does, and its test.
constexpr ScriptOption kTable[] = {
    {{"catalogue", 'c', "CATALOGUE", "the catalogue (left out: merv.par's default)"},
     &ScriptedAnswers::catalogue},
    {{"report", 'o', "REPORT",
      "the report (left out: merv.par's default, or none\n"
      "for a run with --matches, --summary or --unseen\n"
      "where merv.par names none); - writes its lines to\n"
      "standard output as UTF-8 text with LF line ends,\n"
      "and implies -q"},
     &ScriptedAnswers::report},
    {{"significant", 'n', "8|12", "the significant characters of a file name"},
     &ScriptedAnswers::significantChars,
     true},
    {{"quiet", 'q', nullptr, "nothing on standard output (not with SCRN:)"},
     &ScriptOptions::quiet},
    {{"ignore-case", 'i', nullptr,
      "a to z in a compare line count as A to Z, as on a\n"
      "FAT disk; the report shows the line as read"},
     &ScriptOptions::ignoreCase},
    {{"lf", 0, nullptr, "a lone LF ends a compare line too, as CR and CR LF do"},
     &ScriptOptions::lineFeedEnds},
    {{"dedent", 0, "N",
      "up to N leading blanks of each line are removed\n"
      "before it is classified: a listing quoted in a\n"
      "document; the report shows the line as read"},
     &ScriptOptions::dedent},
    {{"paths", 0, nullptr,
      "each line is a path (find, ls -1, unzip -Z1), its\n"
      "name the part after the last / or \\; implies --lf"},
     &ScriptOptions::paths},
    {{"matches", 0, "FILE",
      "a tab-separated UTF-8 table of what was looked up:\n"
      "listing, line, key, record (0: not found), entry,\n"
      "name; - writes it to standard output, implies -q"},
     &ScriptOptions::matchesFile},
    {{"summary", 0, nullptr,
      "the lines, names looked up, names found and entries\n"
      "of each compare file, and their total"},
     &ScriptOptions::summary},
    {{"only", 0, "found|missing",
      "the report and the table keep only the lines of the\n"
      "names found (with their entries), or not found"},
     &ScriptOptions::only},
    {{"unseen", 0, "FILE",
      "the catalogue records no name of the run found, as\n"
      "a table (record, entry, name), written at the stop;\n"
      "- writes it to standard output and implies -q"},
     &ScriptOptions::unseenFile},
    {{"help", 'h'}, {}},
    {{"version", 0}, {}},
};
// Must keep the row order of kTable: takeOptions uses the index of an option parsed against this
// array to find its row there.
constexpr auto kOptions = definitionsOf(kTable);

static_assert(listsEachWithItsHelp(kTable), "an option that sets a field needs its help line");

// These are references because given and askedFor compare addresses with the definition held by a
// parsed option. A copy, even with equal contents, would never match.
constexpr const OptionDefinition& kSignificant = definitionNamed(kOptions, "significant");
constexpr const OptionDefinition& kMatches = definitionNamed(kOptions, "matches");
constexpr const OptionDefinition& kUnseen = definitionNamed(kOptions, "unseen");
constexpr const OptionDefinition& kHelp = definitionNamed(kOptions, "help");
constexpr const OptionDefinition& kVersion = definitionNamed(kOptions, "version");

// Where the help lines of the list of options begin.
constexpr std::size_t kHelpColumn = 29;

constexpr std::string_view kWhatMervDoes =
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
    "typed to its question, and every file is checked before anything is opened:\n";
constexpr std::string_view kCompareFiles = "COMPARE-FILE...";
constexpr std::string_view kCompareFilesHelp =
    "the compare files, in order; the run stops after the\n"
    "last; - is standard input (once)";
constexpr std::string_view kExitStatus =
    "\n"
    "Exit status: 0 after the stop, 1 after a failure report, 2 for a usage error or\n"
    "a scripted run refused before it starts or at a refused answer, 130 after a\n"
    "break (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, the end of the input).\n";

// "[OPTION]... [-c CATALOGUE] [-o REPORT] -n 8|12 COMPARE-FILE...": the answers by name.
std::string scriptedSynopsis() {
  std::string synopsis = "[OPTION]...";
  for (const ScriptOption& row : kTable) {
    // Only texts kept in ScriptedAnswers get a place of their own here. --matches also takes a
    // text, but it is kept in ScriptOptions and so is covered by [OPTION].
    if (!std::holds_alternative<std::string ScriptedAnswers::*>(row.field)) continue;
    const std::string form = synopsisForm(row.option);
    synopsis += row.required ? " " + form : " [" + form + "]";
  }
  return synopsis + " " + std::string(kCompareFiles);
}

// The compare files are operands and have no row in the table, so their entry is appended by hand
// behind the options.
std::string optionList() {
  std::string list;
  for (const ScriptOption& row : kTable) {
    if (isListed(row)) list += listEntry(optionForms(row.option), row.option.help, kHelpColumn);
  }
  return list + listEntry(kCompareFiles, kCompareFilesHelp, kHelpColumn);
}

// Tells an option given with an empty value from one left out; the stored field is empty in both
// cases.
bool given(const CommandLine& line, const OptionDefinition& definition) {
  return std::ranges::any_of(line.options, [&definition](const ParsedOption& option) {
    return option.definition == &definition;
  });
}

// Starts from a fresh Invocation, so answers already taken from a refused command line don't reach
// the caller.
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
    // Only remembered, not returned, since a later --help outranks it: "--version --help" gives
    // Help.
    if (option.definition == &kVersion) asked = Invocation::Kind::Version;
  }
  return asked;
}

constexpr int kMostBlanks = 255;  // a compare line holds at most 255 characters as read

// The lines kept: "found" or "missing".
std::optional<KeptLines> keptLinesOf(const std::string& value) {
  // The match is exact, so "Found" or an empty value gives nothing and takeOptions reports it.
  if (value == "found") return KeptLines::Found;
  if (value == "missing") return KeptLines::Missing;
  return std::nullopt;
}

// A count of blanks: digits only, 0 to 255.
std::optional<int> blanksOf(const std::string& value) {
  // The length limit comes before the conversion, so std::stoi sees one to three digits and can't
  // fail or overflow. "007" gives 7, while "0255" is refused for its length; a sign or a blank
  // fails the digit test.
  if (value.empty() || value.size() > 3 ||
      !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int blanks = std::stoi(value);
  // Three digits still allow up to 999, so "256" gets past the first test and is refused here.
  return blanks <= kMostBlanks ? std::optional<int>(blanks) : std::nullopt;
}

// Takes each option into the field its row names; gives the error of a value it does not take.
std::string takeOptions(const CommandLine& line, Invocation& invocation) {
  // Keeps the first bad value only. The loop goes on after it, so the remaining options are still
  // stored; should a text option come twice, the later value replaces the earlier.
  std::string error;
  for (const ParsedOption& option : line.options) {
    const OptionDefinition& definition = kTable[option.index].option;
    // Instantiated once for each type a row's field can have, with the branch picked at compile
    // time by the member pointer's type. A type without a branch is passed over silently, so a new
    // kind of field needs its branch here.
    auto take = [&invocation, &option, &definition, &error](auto field) {
      using Field = decltype(field);
      if constexpr (std::is_same_v<Field, bool ScriptOptions::*>) {
        invocation.options.*field = true;
      } else if constexpr (std::is_same_v<Field, std::string ScriptOptions::*>) {
        invocation.options.*field = option.value;
      } else if constexpr (std::is_same_v<Field, std::string ScriptedAnswers::*>) {
        invocation.answers.*field = option.value;
      } else if constexpr (std::is_same_v<Field, KeptLines ScriptOptions::*>) {
        if (auto kept = keptLinesOf(option.value)) {
          invocation.options.*field = *kept;
        } else if (error.empty()) {
          error = "--" + std::string(definition.longName) + " takes found or missing, not '" +
                  shownText(option.value) + "'";
        }
      } else if constexpr (std::is_same_v<Field, int ScriptOptions::*>) {
        if (auto blanks = blanksOf(option.value)) {
          invocation.options.*field = *blanks;
        } else if (error.empty()) {
          error = "--" + std::string(definition.longName) + " takes a number of blanks, 0 to " +
                  std::to_string(kMostBlanks) + ", not '" + shownText(option.value) + "'";
        }
      }
    };
    std::visit(take, kTable[option.index].field);
  }
  return error;
}

// The standard streams: "-" as the report, the table or a compare file, each at most once
// and never two of them on standard output.
std::string takeStandardStreams(Invocation& invocation) {
  // Needs the option values and the compare files already stored in the invocation, as it looks
  // for "-" among them.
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
    // The test above has ruled out report and table together, so just one of them clashes with
    // --unseen here and the message can name it.
    return std::string("--unseen - and ") + (tableToStandardOutput ? "--matches -" : "-o -") +
           " would both write to standard output";
  }
  if (options.reportToStandardOutput || tableToStandardOutput || unseenToStandardOutput) {
    // Only ever switched on: a -q given by the user stays in force when no stream goes to standard
    // output.
    options.quiet = true;
  }
  const auto standardInputs = std::ranges::count(answers.compareFiles, kStandardStreamName);
  if (standardInputs > 1) return "'-' (standard input) can be a compare file only once";
  options.compareFromStandardInput = standardInputs == 1;
  return "";
}

}  // namespace

Invocation parseInvocation(const std::vector<std::string>& arguments) {
  // Without arguments nothing is parsed or checked, and the caller gets an Invocation with every
  // member at its default.
  if (arguments.empty()) return Invocation{};
  CommandLine line = parseCommandLine(arguments, kOptions);
  // Comes before askedFor, so a line the parser refuses is a usage error even when it also holds
  // --help.
  if (!line.error.empty()) return usageError(line.error);
  Invocation invocation;
  invocation.kind = askedFor(line);
  // Help and version leave before the checks below, so "merv --help" needs neither -n nor a
  // compare file.
  if (invocation.kind != Invocation::Kind::Scripted) return invocation;
  // Held back until the missing parts have been reported: "--only all" without -n is answered with
  // the message about -n.
  const std::string valueError = takeOptions(line, invocation);
  invocation.answers.compareFiles = line.operands;
  const std::string& significant = invocation.answers.significantChars;
  // Asks whether -n was given, not whether its value is empty, so an empty value goes on to the
  // next test and is quoted in that message.
  if (!given(line, kSignificant)) {
    return usageError("-n 8 or -n 12 is needed: the significant characters");
  }
  if (significant != "8" && significant != "12") {
    return usageError("-n takes 8 or 12, not '" + shownText(significant) + "'");
  }
  // pipedInput relies on this check, as it takes the first compare file without testing for one.
  if (line.operands.empty()) return usageError("at least one COMPARE-FILE is needed");
  // An empty name would otherwise look just like no table asked for, and the run would go on
  // without writing one.
  if (invocation.options.matchesFile.empty() && given(line, kMatches)) {
    return usageError("--matches needs a FILE (or - for standard output)");
  }
  if (invocation.options.unseenFile.empty() && given(line, kUnseen)) {
    return usageError("--unseen needs a FILE (or - for standard output)");
  }
  if (!valueError.empty()) return usageError(valueError);
  if (std::string error = takeStandardStreams(invocation); !error.empty()) {
    return usageError(error);
  }
  return invocation;
}

// The span refers to the static table, so it stays valid for the whole program.
std::span<const ScriptOption> scriptOptionTable() { return kTable; }

std::string usageText() {
  return "Usage: merv\n"
         "       merv " + scriptedSynopsis() + "\n"
         "       merv " + aloneSynopsis(kTable) + "\n" + std::string(kWhatMervDoes) + optionList() +
         std::string(kExitStatus);
}

// Replies follow the order of the questions, with -n behind the first compare file. Catalogue "A",
// an empty report, 8 and the files X and Y give "A\n\nX\n8\nY\n\n". An empty answer still needs
// its line, or each later reply would meet the wrong question. At least one compare file must be
// present.
std::string pipedInput(const ScriptedAnswers& answers) {
  std::string bytes;
  auto reply = [&bytes](const std::string& line) { bytes += line + '\n'; };
  reply(answers.catalogue);
  reply(answers.report);
  reply(answers.compareFiles.front());
  reply(answers.significantChars);
  for (std::size_t i = 1; i < answers.compareFiles.size(); ++i) reply(answers.compareFiles[i]);
  // The empty compare-file name that ends the run.
  reply("");
  return bytes;
}

}  // namespace merv
