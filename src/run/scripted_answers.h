#pragma once
// The answers of a scripted run, given on the command line: each the reply line a user would
// type to its question, byte for byte (UTF-8, as typed), in the dialogue's order.
//
//   merv [-q] [-c CATALOGUE] [-o REPORT] -n 8|12 COMPARE-FILE...

#include <string>
#include <vector>

namespace merv {

struct ScriptedAnswers {
  std::string catalogue;  // the empty reply, when left out: merv.par's default
  std::string report;     // likewise
  std::string significantChars;  // "8" or "12"
  std::vector<std::string> compareFiles;  // one or more
  bool quiet = false;  // nothing on standard output
};

// What the command line asks merv to do.
struct Invocation {
  enum class Kind { Interactive, Help, Version, Scripted, UsageError };
  Kind kind = Kind::Interactive;
  ScriptedAnswers answers;  // for Scripted
  std::string error;        // for UsageError: one line, without the program's name
};

Invocation parseInvocation(const std::vector<std::string>& arguments);

// The bytes a pipe would hold for the same answers: each reply and a line end, in the order of
// the questions (catalogue, report, first compare file, significant characters, the other
// compare files), and the empty reply that stops the run after the last compare file.
std::string pipedInput(const ScriptedAnswers& answers);

// The usage text of `merv --help`.
extern const char* const kUsage;

}  // namespace merv
