#include "run/scripted_answers.h"

#include "platform/process/command_line.h"
#include "run/shown_text.h"

namespace merv {

const char* const kUsage =
    "Usage: merv\n"
    "       merv [-q] [-c CATALOGUE] [-o REPORT] -n 8|12 COMPARE-FILE...\n"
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
    "  -o, --report=REPORT        the report (left out: merv.par's default)\n"
    "  -n, --significant=8|12     the significant characters of a file name\n"
    "  -q, --quiet                nothing on standard output (not with SCRN:)\n"
    "  COMPARE-FILE...            the compare files, in order; the run stops after the\n"
    "                             last\n"
    "\n"
    "Exit status: 0 after the stop, 1 after a failure report, 2 for a usage error or\n"
    "a scripted run refused before it starts or at a refused answer, 130 after a\n"
    "break (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, the end of the input).\n";

namespace {

constexpr char kCatalogue = 'c';
constexpr char kReport = 'o';
constexpr char kSignificant = 'n';
constexpr char kQuiet = 'q';
constexpr char kHelp = 'h';
constexpr char kVersion = 0;

constexpr OptionDefinition kOptions[] = {
    {"catalogue", kCatalogue, true}, {"report", kReport, true},
    {"significant", kSignificant, true}, {"quiet", kQuiet, false},
    {"help", kHelp, false}, {"version", kVersion, false},
};

Invocation usageError(std::string error) {
  Invocation invocation;
  invocation.kind = Invocation::Kind::UsageError;
  invocation.error = std::move(error);
  return invocation;
}

// Takes the options into the answers; says whether --help or --version was among them.
Invocation::Kind takeOptions(const CommandLine& line, ScriptedAnswers& answers,
                             bool& significantGiven) {
  Invocation::Kind asked = Invocation::Kind::Scripted;
  for (const ParsedOption& option : line.options) {
    switch (option.definition->shortName) {
      case kCatalogue: answers.catalogue = option.value; break;
      case kReport: answers.report = option.value; break;
      case kSignificant:
        answers.significantChars = option.value;
        significantGiven = true;
        break;
      case kQuiet: answers.quiet = true; break;
      case kHelp: asked = Invocation::Kind::Help; break;
      case kVersion:
        if (asked != Invocation::Kind::Help) asked = Invocation::Kind::Version;
        break;
    }
  }
  return asked;
}

}  // namespace

Invocation parseInvocation(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Invocation{};
  CommandLine line = parseCommandLine(arguments, kOptions);
  if (!line.error.empty()) return usageError(line.error);
  Invocation invocation;
  bool significantGiven = false;
  invocation.kind = takeOptions(line, invocation.answers, significantGiven);
  if (invocation.kind != Invocation::Kind::Scripted) return invocation;
  invocation.answers.compareFiles = line.operands;
  const std::string& significant = invocation.answers.significantChars;
  if (!significantGiven) return usageError("-n 8 or -n 12 is needed: the significant characters");
  if (significant != "8" && significant != "12") {
    return usageError("-n takes 8 or 12, not '" + shownText(significant) + "'");
  }
  if (line.operands.empty()) return usageError("at least one COMPARE-FILE is needed");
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
