#include "tools/list_lines.h"

#include <algorithm>

#include "bytes/line_ends.h"

namespace merv {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

ListLines::ListLines(std::string_view bytes) : rest_(bytes) {
  if (rest_.starts_with(kByteOrderMark)) rest_.remove_prefix(kByteOrderMark.size());
  rest_ = rest_.substr(0, rest_.find(line_ends::kEndMark));
}

// A last line without a line end counts only when it holds more than bytes 00h. The line end
// is looked for byte by byte: find_first_of searches the set of line ends anew for every byte.
bool ListLines::next(std::string& line) {
  const std::size_t end = static_cast<std::size_t>(
      std::find_if(
          rest_.begin(), rest_.end(),
          [](char c) { return c == line_ends::kCarriageReturn || c == line_ends::kLineFeed; }) -
      rest_.begin());
  line.clear();
  std::copy_if(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(end),
               std::back_inserter(line), [](char c) { return c != '\0'; });
  rest_.remove_prefix(end);
  const std::size_t lineEnd = line_ends::anyLineEndAt(rest_);
  rest_.remove_prefix(lineEnd);
  return lineEnd > 0 || !line.empty();
}

}  // namespace merv
