/*
 * Opens, hands out and closes the channels of a run. A name goes through parseChannelName, except
 * for the standard streams of a scripted run and a run without a report, and its kind then picks
 * the object to build or the failure to raise. The openings depend on each other: the report is
 * checked against the open catalogue, and the compare file against the open report, so that one
 * disk file does not serve two channels. closeAll ends them together and holds back a failed close
 * of the report until the rest is done.
 */
#include "run/channels.h"

#include "textio/channel_name.h"
#include "textio/discarding_channel.h"
#include "failure/failure.h"
#include "textio/screen_channel.h"

namespace merv {

namespace {
// The names that no channel can be opened on: the keyboard for writing, the devices this
// machine never has, and names that are not acceptable.
[[noreturn]] void refuseName(ChannelName::Kind kind) {
  // Each case ends in raiseFailure, which does not come back, so no case runs into the next.
  switch (kind) {
    case ChannelName::Kind::Keyboard:
      raiseFailure(kBadFileMode);
    case ChannelName::Kind::Unavailable:
      raiseFailure(kDeviceUnavailable);
    default:
      raiseFailure(kBadFileNumber);
  }
}
}  // namespace

Channels::Channels(Platform& platform, TextConsole& console, const StepRegister& steps,
                   const ScriptOptions& options)
    : platform_(platform), console_(console), steps_(steps), options_(options) {
  // Slots are counted from 0 and printer numbers from 1: printer 1 of a channel name is slot 0. A
  // slot stays empty where the platform has no port or the port is not present.
  for (int i = 0; i < kPrinterPorts; ++i) {
    PrinterPort* port = platform.printers[i];
    if (port != nullptr && port->present()) printers_[i].emplace(Printer{*port});
  }
}

ParameterFile& Channels::openParameterFile() {
  parameterFile_ =
      std::make_unique<ParameterFile>(platform_.files.openForReading(kParameterFileName));
  return *parameterFile_;
}

void Channels::openCatalogue(const std::string& name, int recordLength) {
  // The screen leaves catalogue_ null, so its flag has to be tested as well to find the channel
  // taken.
  if (catalogue_ || screenAsCatalogue_) raiseFailure(kFileAlreadyOpen);
  ChannelName target = parseChannelName(name);
  switch (target.kind) {
    case ChannelName::Kind::DiskFile:
      catalogue_ = Catalogue::open(platform_.files, target.path, recordLength);
      return;
    case ChannelName::Kind::Screen:
      screenAsCatalogue_ = true;
      return;
    case ChannelName::Kind::Printer:
      raiseFailure(kBadFileMode);
    default:
      refuseName(target.kind);
  }
}

void Channels::layCatalogueKeyField(double keyFieldWidth) {
  if (screenAsCatalogue_) {
    screenAsCatalogue_ = false;  // closed, so that the next name can be tried
    raiseFailure(kBadFileMode);
  }
  // Needs an openCatalogue that succeeded before; catalogue_ is null otherwise.
  catalogue_->layKeyField(keyFieldWidth);
}

OutputChannel& Channels::openReport(const std::string& name) {
  if (options_.withoutReport) {
    report_ = std::make_unique<DiscardingChannel>();
    return *report_;
  }
  // Without the option, the same name is parsed like any other.
  if (options_.reportToStandardOutput && name == kStandardStreamName) {
    auto stream = std::make_unique<TextStreamChannel>(platform_.files.standardOutput());
    // Taken before the move, which leaves the object where it is; report_ owns it, and closeAll
    // clears both pointers together.
    reportStream_ = stream.get();
    report_ = std::move(stream);
    return *report_;
  }
  ChannelName target = parseChannelName(name);
  switch (target.kind) {
    case ChannelName::Kind::DiskFile: {
      // Compared before createForWriting is called, so a name that leads to the open catalogue is
      // refused with that file untouched. A file that does not exist yet has no identity and
      // cannot clash.
      auto existing = platform_.files.identify(target.path);
      if (existing && catalogue_ && *existing == catalogue_->identity()) {
        raiseFailure(kFileAlreadyOpen);
      }
      auto file = std::make_unique<DiskFileChannel>(platform_.files.createForWriting(target.path),
                                                    steps_);
      reportFile_ = file.get();
      report_ = std::move(file);
      break;
    }
    case ChannelName::Kind::Printer: {
      // The port is opened, and its printer initialised, only now that it is the report; one
      // without a printer says why.
      if (PrinterPort* port = platform_.printers[target.printer - 1]) port->open();
      auto& printer = printers_[target.printer - 1];
      // Reached with an empty slot when there is no port, or when open() returned although the
      // port was not present at construction.
      if (!printer) raiseFailure(kDeviceUnavailable);
      report_ = std::make_unique<PrinterChannel>(*printer);
      break;
    }
    case ChannelName::Kind::Screen:
      report_ = std::make_unique<ScreenChannel>(console_.screenChannel().screen());
      break;
    default:
      refuseName(target.kind);
  }
  return *report_;
}

std::optional<FileIdentity> Channels::reportFileIdentity() const {
  if (reportFile_ == nullptr || !reportFile_->isOpen()) return std::nullopt;
  return reportFile_->identity();
}

CompareFile& Channels::openCompareFile(const std::string& name) {
  // Both go before the name is looked at, so after a refused name no earlier compare file is still
  // open.
  compareFile_.reset();
  compareMedium_.reset();
  const bool standardInput = options_.compareFromStandardInput && name == kStandardStreamName;
  ChannelName target = standardInput ? ChannelName{ChannelName::Kind::DiskFile, 0,
                                                   std::string(kStandardInputName)}
                                     : parseChannelName(name);
  switch (target.kind) {
    case ChannelName::Kind::DiskFile: {
      Keyboard& keyboard = console_.keyboard();
      auto stopRequested = [&keyboard] { return keyboard.terminationRequested(); };
      std::unique_ptr<InputFile> input;
      // Standard input is opened directly and not examined for a medium, so compareMedium_ stays
      // empty for it.
      if (standardInput) {
        input = platform_.files.openForReading(target.path);
      } else {
        CompareSource source = openCompareSource(platform_.files, target.path, name,
                                                 MediumLibraries{platform_.archives});
        input = std::move(source.file);
        compareMedium_ = std::move(source.medium);
      }
      auto file = std::make_unique<CompareFile>(
          std::move(input), stopRequested,
          options_.anyLineEnd() ? CompareLineEnds::Any : CompareLineEnds::CarriageReturn);
      // Raised while the file is still a local, so compareFile_ stays empty and the file is
      // released on the way out.
      if (file->identity() == reportFileIdentity()) raiseFailure(kFileAlreadyOpen);
      compareFile_ = std::move(file);
      break;
    }
    case ChannelName::Kind::Keyboard:
      compareFile_ = CompareFile::keyboard();
      break;
    case ChannelName::Kind::Screen:
    case ChannelName::Kind::Printer:
      raiseFailure(kBadFileMode);
    default:
      refuseName(target.kind);
  }
  return *compareFile_;
}

void Channels::flushReport() {
  // A report on a printer or the screen, or one that is discarded, has neither pointer set, and
  // nothing happens.
  if (reportFile_ != nullptr && reportFile_->isOpen()) reportFile_->flush();
  if (reportStream_ != nullptr) reportStream_->flush();
}

void Channels::endReportLine() {
  // Column 0 means that no line is in progress; writing then would add an empty line to the
  // report.
  if (reportFile_ == nullptr || !reportFile_->isOpen() || reportFile_->column() == 0) return;
  try {
    reportFile_->writeTextLine("");
  } catch (const Failure&) {
  }
}

void Channels::closeAll() {
  std::optional<Failure> first;
  parameterFile_.reset();
  compareFile_.reset();
  catalogue_.reset();
  screenAsCatalogue_ = false;
  if (report_) {
    try {
      report_->close();
    } catch (const Failure& failure) {
      // Kept instead of thrown here, so that the report is still released and the console's screen
      // channel still closed.
      first = failure;
    }
    report_.reset();
    // These point into the object just destroyed; cleared, they make later calls of flushReport
    // and endReportLine do nothing.
    reportFile_ = nullptr;
    reportStream_ = nullptr;
  }
  console_.screenChannel().close();
  if (first) throw *first;
}

}  // namespace merv
