#include "matcher/line_reading.h"

#include <algorithm>

namespace merv {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPathSeparators = "/\\";

// The file name of a path: after its last separator, trailing blanks dropped.
std::string_view nameOfPath(std::string_view path) {
  if (path.empty() || path.front() == ' ') return path;
  path = path.substr(0, path.find_last_not_of(' ') + 1);
  const std::size_t separator = path.find_last_of(kPathSeparators);
  if (separator == std::string_view::npos) return path;
  return path.substr(separator + 1);  // empty for a folder
}
}  // namespace

std::string_view readLineAs(std::string_view line, const LineReading& reading, bool firstLine) {
  if (reading.dropByteOrderMark && firstLine && line.starts_with(kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
  }
  if (reading.dedent != 0) {
    const std::size_t blanks = std::min(line.find_first_not_of(' '), line.size());
    line.remove_prefix(std::min(blanks, reading.dedent));
  }
  if (reading.paths) line = nameOfPath(line);
  return line;
}

}  // namespace merv
