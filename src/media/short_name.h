#pragma once
// Whether a name fits the 8.3 form as DOS would store it: a base of one to eight characters,
// at most one point, at most three characters after it, and only characters a DOS name may
// hold. Letters a to z are stored as capitals.

#include <optional>
#include <string>
#include <string_view>

namespace merv {

// The short name "NAME.EXT" (or "NAME") that DOS would store for `name` (code page 437), in
// capitals; nothing when the name does not fit.
std::optional<std::string> dosShortName(std::string_view name);

}  // namespace merv
