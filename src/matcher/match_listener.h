#pragma once
// What the listing matcher found, line by line, for those that keep a record of it beyond the
// report: the counts of a compare file, and a table of its matches.

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "matcher/listing_look.h"
#include "matcher/missed_name.h"

namespace merv {

// The lines of the report that tell of names (the table: its rows): all of them, those of
// names found, or those of names not found. merv's own heading, texts and page ends stay.
enum class KeptLines { All, Found, Missing };

// Whether the lines of a name looked up are kept: `found` says whether it was.
inline bool keepsName(KeptLines kept, bool found) {
  return kept == KeptLines::All || (kept == KeptLines::Found) == found;
}

// The counts of one compare file. A line is one as the compare file reads it.
struct MatchCounts {
  std::uint64_t lines = 0;
  std::uint64_t lookedUp = 0;  // lines whose key was looked up
  std::uint64_t found = 0;     // lookups that found a record
  std::uint64_t entries = 0;   // entry lines written: every record under a found name
  // Lines passed through that name a file, by the cause (missed_name.h), and those indented
  // by the blanks in front of them.
  std::array<std::uint64_t, kMissCauses> notLookedUp{};
  std::map<std::size_t, std::uint64_t> indentations{};
  LookAlike looksLike = LookAlike::None;  // what the first lines show

  void countMiss(const MissedName& missed) {
    ++notLookedUp[static_cast<std::size_t>(missed.cause)];
    if (missed.cause == MissCause::Indented) ++indentations[missed.indentation];
  }
};

class MatchListener {
 public:
  virtual ~MatchListener() = default;
  // The entry of catalogue record `record` (1 for the first) written under compare line
  // `line` (1 for the first of its file), which was looked up by `key`.
  virtual void entryWritten(std::uint64_t line, std::string_view key, int record,
                            std::string_view entry) = 0;
  // Compare line `line` was looked up by `key` and not found.
  virtual void notFound(std::uint64_t line, std::string_view key) = 0;
};

}  // namespace merv
