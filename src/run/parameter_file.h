#pragma once
// merv.par: seven items (three numbers, four texts) separated by commas or line ends.
//
// Items follow the rules of sequential text input: blanks (and tabs) before an item are
// skipped; a number ends at a blank, a comma or a line end; a text ends at a comma or a line
// end and loses its trailing blanks; a text in double quotes keeps its commas, blanks and line
// ends; an item has at most 255 characters, the rest being read as the next item. Lines end
// with CR (an LF right behind belongs to it); the data end at the end of the file or at the
// first 1Ah; bytes 00h and LFs outside a CR LF pair are dropped.

#include <cstdint>
#include <optional>
#include <string>

#include "failure/failure.h"

#include "platform/files/file_system.h"
#include "run/settings.h"

namespace merv {

inline constexpr const char* kParameterFileName = "merv.par";
inline constexpr std::size_t kMaxItemLength = 255;

class ParameterFile {
 public:
  explicit ParameterFile(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

  // Whether any data are left before the end of the data.
  bool dataRemain();
  // A number item: 62 "Input past end" when no data remain, 6 "Overflow" when it is too
  // large for any number.
  double readNumber();
  // A text item; the empty text when no data remain.
  std::string readText();

 private:
  enum class Ending { Separator, Blank, Quote, Cut, EndOfData };

  int peek();  // the next byte of the data, or -1 at their end
  void take() { ++offset_; }
  void skipLeadingBlanks();
  Ending readRaw(std::string& item, bool number);
  Ending readQuoted(std::string& item);
  void takeSeparatorAfter(Ending ending);

  std::unique_ptr<InputFile> file_;
  std::uint64_t offset_ = 0;
  std::string chunk_;
  std::uint64_t chunkOffset_ = 0;
  bool endOfData_ = false;
};

// The items of merv.par in their order: the three numbers (stored only when all three were
// read), then the texts, each only while data remain (steps 260 to 300). Failures are raised
// for the caller's guard.
void readParameterItems(ParameterFile& file, Settings& settings);

// merv.par read as start-up will read it, for a look ahead at the settings a run will start with
// (a scripted run's checks, merv-catalogue's record layout).
struct ParameterFileReading {
  Settings settings;               // the built-in values and whatever was read
  bool found = false;              // merv.par exists
  std::optional<Failure> failure;  // what ended the reading early (start-up's guard takes it)
};
ParameterFileReading previewParameterFile(FileSystem& files);

}  // namespace merv
