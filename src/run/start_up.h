#pragma once
// Start-up: the banner, merv.par, the catalogue prompt and the catalogue opened (steps 120 to
// 430).

#include <array>
#include <string>
#include <string_view>

#include "run/run_context.h"
#include "failure/steps.h"

namespace merv {

// The banner lines, code page 437, without their line ends.
const std::array<std::string, 8>& bannerLines();

// Fills the settings, shows the banner, reads merv.par and opens the catalogue on channel 2.
// Returns only with the catalogue open; failures before that go back to the catalogue prompt
// with "no MERV.PAR file found", except settings that no catalogue can satisfy, which are
// fatal.
void startUp(RunContext& run);

// A prompt right-aligned so that its closing "-" stands in column 57: blanks, then `wording`,
// the default in brackets and "] -". A default too long for that starts in column 1.
std::string alignedPrompt(std::string_view wording, std::string_view defaultName,
                          std::size_t widestDefault);

}  // namespace merv
