#pragma once
// The exit statuses of merv and merv-catalogue, one table for both programs.

namespace merv {

// merv: the run ended at the stop. merv-catalogue: the work is done (a good catalogue).
inline constexpr int kExitSuccess = 0;
// A fatal failure report; merv-catalogue: the work could not be done, or the catalogue is bad.
inline constexpr int kExitFailure = 1;
// A usage error, or a scripted run refused before it started or ended at a refused answer;
// nothing was created or emptied.
inline constexpr int kExitUsage = 2;
// The break: Ctrl-C, the end of keyboard input, or a signal that ends the run.
inline constexpr int kExitBreak = 130;

}  // namespace merv
