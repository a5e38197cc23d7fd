#pragma once
// Taking a reply line apart into the one item that a question expects.

#include <string>
#include <string_view>

namespace merv {

enum class ReplyOutcome {
  Accepted,
  Malformed,   // "?Redo from start"
  OutOfRange,  // "Overflow", then "?Redo from start"
};

struct TextReply {
  ReplyOutcome outcome = ReplyOutcome::Accepted;
  std::string text;
};

struct WholeNumberReply {
  ReplyOutcome outcome = ReplyOutcome::Accepted;
  int value = 0;
};

// A text item: quoted (to the next quote or the end), or to the next comma with trailing
// blanks dropped; leading blanks skipped; nothing but blanks may follow.
TextReply parseTextReply(std::string_view line);
// A whole-number item, rounded halves away from zero into -32768 to 32767.
WholeNumberReply parseWholeNumberReply(std::string_view line);

}  // namespace merv
