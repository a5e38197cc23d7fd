#pragma once
// Everything one run holds: the machine, the screen and keyboard, the step it is in, the
// failure guard, the settings and the channels.

#include "platform/machine/platform.h"
#include "platform/console/screen.h"
#include "run/channels.h"
#include "run/match_listeners.h"
#include "run/run.h"
#include "run/settings.h"
#include "run/failure_guard.h"
#include "failure/step_register.h"
#include "textio/text_console.h"

namespace merv {

struct RunContext {
  RunContext(Platform& machine, const RunOptions& runOptions)
      : platform(machine),
        options(runOptions),
        screen(machine.display),
        console(screen, machine.keyboard),
        channels(machine, console, steps, runOptions.script) {}

  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Platform& platform;
  const RunOptions& options;
  Screen screen;
  TextConsole console;
  StepRegister steps;
  FailureGuard guard;
  Settings settings;
  Channels channels;
  int compareFilesBegun = 0;
  std::vector<ListingTally> listings;
  MatchListeners listeners;  // those of the options, for every compare file
};

}  // namespace merv
