#pragma once
// The run's three channels: 1 holds merv.par during start-up and the report afterwards, 2 the
// catalogue, 3 the current compare file. Opening one turns its name into a device or a disk
// file; the end of the run closes them all.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "matcher/compare_file.h"
#include "media/medium_source.h"
#include "platform/machine/platform.h"
#include "run/parameter_file.h"
#include "textio/disk_file_channel.h"
#include "textio/output_channel.h"
#include "textio/printer_channel.h"
#include "textio/text_stream_channel.h"
#include "run/scripted_answers.h"
#include "failure/step_register.h"
#include "textio/text_console.h"

namespace merv {

class Channels {
 public:
  Channels(Platform& platform, TextConsole& console, const StepRegister& steps,
           const ScriptOptions& options);

  // Channel 1 during start-up: merv.par; File not found (53) when there is none.
  ParameterFile& openParameterFile();
  void closeParameterFile() { parameterFile_.reset(); }

  // Channel 2: the catalogue. The screen is accepted here but holds no records, so laying
  // its key field fails with Bad file mode (54) and closes the channel again; the keyboard
  // and the printers are refused with Bad file mode, the other devices as unavailable (68).
  void openCatalogue(const std::string& name, int recordLength);
  void layCatalogueKeyField(double keyFieldWidth);
  Catalogue& catalogue() { return *catalogue_; }

  // Channel 1 after start-up: the report, on a printer, the screen or a new disk file; or,
  // for a scripted run's report "-", standard output as text; for a run without a report,
  // a channel that keeps nothing, whatever the name. A printer is opened and initialised
  // here, and no sooner.
  OutputChannel& openReport(const std::string& name);
  OutputChannel& report() { return *report_; }

  // Channel 3: the compare file, closed first when one is open; for a scripted run's "-",
  // standard input. A folder, or a file whose content is a medium, is read as the listing
  // made of its directory.
  CompareFile& openCompareFile(const std::string& name);
  // The medium the compare file opened last is, or nothing for a listing.
  const std::optional<MediumSummary>& compareMedium() const { return compareMedium_; }

  // Hands what a disk-file report holds back to the file; raises a failure of that write.
  void flushReport();
  // Ends the report line in progress of a disk-file report, where the failure of another
  // output (the table, standard output) stopped the run inside it; a failure of that write is
  // left to the close.
  void endReportLine();
  // Closes every open channel. Every channel is closed even when one fails; the first
  // failure is raised afterwards.
  void closeAll();

 private:
  std::optional<FileIdentity> reportFileIdentity() const;

  Platform& platform_;
  TextConsole& console_;
  const StepRegister& steps_;
  const ScriptOptions& options_;
  std::array<std::optional<Printer>, kPrinterPorts> printers_;

  std::unique_ptr<ParameterFile> parameterFile_;
  std::unique_ptr<Catalogue> catalogue_;
  bool screenAsCatalogue_ = false;
  std::unique_ptr<OutputChannel> report_;
  DiskFileChannel* reportFile_ = nullptr;  // the report, when it is a disk file
  TextStreamChannel* reportStream_ = nullptr;  // the report, when it is standard output
  std::unique_ptr<CompareFile> compareFile_;
  std::optional<MediumSummary> compareMedium_;
};

}  // namespace merv
