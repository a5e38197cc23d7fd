#pragma once
// The table of matches of a scripted run (--matches): tab-separated fields in UTF-8, no
// quoting, an LF after every row, a header row first. One row for each entry line of the
// report, and one with record 0 and an empty entry for each name looked up and not found;
// the last field, `name`, is the name looked up as NAME.EXT.
// Texts of code page 437 become UTF-8 without their trailing blanks and 00h bytes, every byte
// below 32 as its screen glyph, so that no field holds a tab or a line end.
//
// Rows are held and handed to the file in batches, after each compare file and at every end
// of the run; the file holds whole rows only, also after a write that failed part-way.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "matcher/match_listener.h"
#include "platform/files/file_system.h"

namespace merv {

// A write of the table to a file that failed: the run ends, and this line goes to standard
// error. On standard output the failure is ScreenLost, as for the screen.
struct TableWriteFailed {
  std::string line;
};

class MatchTable final : public MatchListener {
 public:
  enum class Place { File, StandardOutput };
  // `name` names the table in a message; the header row is held at once.
  MatchTable(std::unique_ptr<OutputFile> file, std::string name, Place place = Place::File);

  // Only the rows of names found, or of names not found.
  void keepOnly(KeptLines kept) { kept_ = kept; }
  // The rows from here on are of the compare file given as `listing` (the argument as given).
  void beginListing(std::string listing) { listing_ = std::move(listing); }
  void entryWritten(std::uint64_t line, std::string_view key, int record, std::string_view entry) override;
  void notFound(std::uint64_t line, std::string_view key) override;
  // Hands the rows held to the file: TableWriteFailed when it takes them not all.
  void flush();
  // Flushes and closes the file.
  void close();

 private:
  void addRow(std::uint64_t line, std::string_view key, int record, std::string_view entry);
  [[noreturn]] void writeFailed(const FailureCause* cause, int failure) const;

  std::unique_ptr<OutputFile> file_;
  std::string name_;
  Place place_;
  KeptLines kept_ = KeptLines::All;
  std::string listing_;
  std::string held_;
  std::uint64_t written_ = 0;
};

// A text of code page 437 as a field of the table.
std::string tableField(std::string_view cp437Text);

// The file name that a key (a search key, or a record's key field) stands for, as a field of
// the table: NAME.EXT from key positions 1 to 8 and, where they are not blank, 10 to 12; the
// whole key where position 9 is not blank (a name of more than 8 characters without a point).
std::string nameField(std::string_view cp437Key);

}  // namespace merv
