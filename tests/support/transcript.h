#pragma once
// Pieces of what merv shows on a screen that is a pipe (UTF-8, LF line ends).

#include <string>

namespace merv::testing {

inline std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

inline std::string bannerText() {
  return "\n"
         "┌" + repeat("─", 60) + "┐ \n"
         "│" + std::string(60, ' ') + "│\n"
         "│    MERV - TRAVEN Library file compare program              │\n"
         "│           Version 1.0                                      │\n"
         "│    (c) TRAVEN, distributed as a library utility            │\n"
         "└" + repeat("─", 60) + "┘ \n"
         "\n";
}

inline std::string cataloguePrompt(const std::string& defaultName) {
  return std::string(defaultName.size() < 22 ? 22 - defaultName.size() : 0, ' ') +
         "Filename of sorted random file [" + defaultName + "] -? ";
}

inline std::string reportPrompt(const std::string& defaultName) {
  return std::string(defaultName.size() < 26 ? 26 - defaultName.size() : 0, ' ') +
         "Output list device or file [" + defaultName + "] -? ";
}

inline const std::string kCompareFilePrompt =
    "                        Name of file to compare against -? ";
inline const std::string kSignificantCharsPrompt =
    " Number of significant characters in filename [8 or 12] -? ";
inline const std::string kNextFilePrompt =
    "Current file finished - enter new FILENAME or 0─┘ to STOP - ? ";

inline std::string recordCount(int count) {
  return "\n    Number of records in file: " + std::to_string(count) + " \n";
}

// The text of a report file: its bytes up to the end mark 1Ah.
inline std::string reportText(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\x1A'));
}

}  // namespace merv::testing
