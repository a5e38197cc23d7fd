#pragma once
// The machine that merv runs on, as one bundle handed to the run.

#include <array>

#include "platform/archives/archive_lister.h"
#include "platform/clock/clock.h"
#include "platform/console/display.h"
#include "platform/files/file_system.h"
#include "platform/console/keyboard.h"
#include "platform/printers/printer_port.h"
#include "platform/threads/threads.h"

namespace merv {

inline constexpr int kPrinterPorts = 3;

struct Platform {
  FileSystem& files;
  Display& display;
  Keyboard& keyboard;
  std::array<PrinterPort*, kPrinterPorts> printers;  // ports 1 to 3
  Clock& clock;
  ArchiveSupport* archives = nullptr;  // lists archives and CD-ROM images; none in some tests
  // Threads for the line work beside the run; none: the run keeps to one thread.
  Threads* threads = nullptr;
};

}  // namespace merv
