#pragma once
// The answers of a scripted run, given on the command line: each the reply line a user would
// type to its question, byte for byte (UTF-8, as typed), in the dialogue's order; and the
// options that go beyond the dialogue, one value that the run carries to what needs it. The
// table of options in scripted_answers.cc says which option sets what, and writes --help.

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "matcher/match_listener.h"
#include "platform/process/command_line.h"

namespace merv {

// The name that stands for standard input as a compare file, standard output as the report
// or the table of matches.
inline constexpr std::string_view kStandardStreamName = "-";

struct ScriptedAnswers {
  std::string catalogue;  // the empty reply, when left out: merv.par's default
  std::string report;     // likewise
  std::string significantChars;  // "8" or "12"
  std::vector<std::string> compareFiles;  // one or more
  friend bool operator==(const ScriptedAnswers&, const ScriptedAnswers&) = default;
};

// What a scripted run does beyond the answers. Left at their defaults, the run is the
// dialogue's run byte for byte.
struct ScriptOptions {
  bool quiet = false;           // nothing on standard output
  bool ignoreCase = false;      // a to z of a compare line count as A to Z for its key
  bool lineFeedEnds = false;    // a lone LF, or a lone CR, ends a compare line
  int dedent = 0;               // leading blanks removed before a line is classified, at most
  bool paths = false;           // each line is a path, its name after the last "/" or "\\"
  bool summary = false;         // the counts of each compare file and their total
  std::string matchesFile{};    // the table of matches: a Linux path, "-", or none
  KeptLines only = KeptLines::All;  // the lines of names the report and the table keep
  std::string unseenFile{};     // the records no name matched: a Linux path, "-", or none
  bool reportToStandardOutput = false;  // -o -: the report's lines as Linux text
  bool compareFromStandardInput = false;  // "-" among the compare files
  // Any line end ends a compare line: --lf, or --paths, which implies it.
  bool anyLineEnd() const { return lineFeedEnds || paths; }
  // No report is written: -o is left out, merv.par names no default report, and the run asks
  // for results only (the table, the counts, the unseen records). Set by the checks.
  bool withoutReport = false;
  friend bool operator==(const ScriptOptions&, const ScriptOptions&) = default;
};

// What an option sets: a flag of the options (set when given), a text of the options or an
// answer (its value), the lines kept (found or missing), a count of blanks (0 to 255); none
// for --help and --version, which say what merv is to do.
using ScriptField =
    std::variant<std::monostate, bool ScriptOptions::*, std::string ScriptOptions::*,
                 std::string ScriptedAnswers::*, KeptLines ScriptOptions::*, int ScriptOptions::*>;

// A row of merv's table of options.
struct ScriptOption {
  OptionDefinition option;
  ScriptField field;
  bool required = false;  // a scripted run needs it: the synopsis shows it without brackets
};

// merv's options, in the order of --help.
std::span<const ScriptOption> scriptOptionTable();

// What the command line asks merv to do.
struct Invocation {
  enum class Kind { Interactive, Help, Version, Scripted, UsageError };
  Kind kind = Kind::Interactive;
  ScriptedAnswers answers;  // for Scripted
  ScriptOptions options;    // for Scripted
  std::string error;        // for UsageError: one line, without the program's name
};

Invocation parseInvocation(const std::vector<std::string>& arguments);

// The bytes a pipe would hold for the same answers: each reply and a line end, in the order of
// the questions (catalogue, report, first compare file, significant characters, the other
// compare files), and the empty reply that stops the run after the last compare file.
std::string pipedInput(const ScriptedAnswers& answers);

// The usage text of `merv --help`.
std::string usageText();

}  // namespace merv
