#pragma once
// Everything one run holds: the machine, the screen and keyboard, the step it is in, the
// failure guard, the settings and the channels.

#include "platform/machine/platform.h"
#include "platform/console/screen.h"
#include "run/channels.h"
#include "run/settings.h"
#include "run/failure_guard.h"
#include "failure/step_register.h"
#include "textio/text_console.h"

namespace merv {

struct RunContext {
  explicit RunContext(Platform& machine)
      : platform(machine),
        screen(machine.display),
        console(screen, machine.keyboard),
        channels(machine, console, steps) {}

  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Platform& platform;
  Screen screen;
  TextConsole console;
  StepRegister steps;
  FailureGuard guard;
  Settings settings;
  Channels channels;
  int compareFilesBegun = 0;
};

}  // namespace merv
