#pragma once
// A whole machine of fakes for running merv in-process: files in memory, a display that keeps
// what it shows as plain text, keys from a script of piped input, three printer ports and a
// fixed date.

#include <string>
#include <string_view>

#include "platform/fakes/fake_printer_port.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/console/plain_display.h"
#include "platform/machine/platform.h"
#include "platform/fakes/fake_keyboard.h"
#include "run/run.h"
#include "support/transcript.h"

namespace merv::testing {

struct FakeMachine {
  explicit FakeMachine(std::string_view pipedInput = "", bool printers = false)
      : keyboard(FakeKeyboard::fromPipedInput(pipedInput)),
        printer1(printers), printer2(printers), printer3(printers) {}

  Platform platform() {
    return Platform{files, display, keyboard, {&printer1, &printer2, &printer3}, clock, nullptr};
  }
  int run() {
    Platform machine = platform();
    return runMerv(machine);
  }
  std::string file(const std::string& name) const { return files.contents(name).value_or(""); }
  const std::string& screen() const { return display.text(); }

  MemoryFileSystem files;
  PlainDisplay display;
  FakeKeyboard keyboard;
  FakePrinterPort printer1, printer2, printer3;
  FixedClock clock{CalendarDate{1986, 3, 5}};
};

}  // namespace merv::testing
