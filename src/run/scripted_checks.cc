#include "run/scripted_checks.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/key_order.h"
#include "catalogue/record_count.h"
#include "catalogue/record_length_fit.h"
#include "bytes/cp437.h"
#include "bytes/line_ends.h"
#include "bytes/text_content.h"
#include "media/medium_source.h"
#include "platform/files/in_memory_file.h"
#include "run/parameter_file.h"
#include "run/shown_text.h"
#include "textio/channel_name.h"
#include "textio/line_editor.h"
#include "textio/reply_parser.h"
#include "numbers/whole_number.h"

namespace merv {

namespace {

constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDelete = 0x7F;
constexpr std::size_t kLineEndSample = 64 * 1024;
constexpr int kMostRecords = kWholeNumberMax;
constexpr std::string_view kUnix2dos = "(convert with unix2dos)";
constexpr std::string_view kCataloguePart = "catalogue";
constexpr std::string_view kCompareFilePart = "compare file";
constexpr std::string_view kNotCreated = " (a scripted run does not create it empty)";
// Far more than the seven items of any merv.par; one without end (/dev/zero) stops here.
constexpr std::size_t kMostParameterBytes = std::size_t{1} << 20;

bool isControl(unsigned char c) { return c < kFirstPrintable || c == kDelete; }

// The lines of one check, with the name each is about in front.
class Findings {
 public:
  explicit Findings(ScriptCheck& check) : check_(check) {}
  void problem(std::string_view shown, std::string_view cause) {
    check_.problems.push_back(line(shown, cause));
  }
  void warning(std::string_view shown, std::string_view cause) {
    check_.warnings.push_back(line(shown, cause));
  }
  void problem(std::string_view cause) { check_.problems.push_back("merv: " + std::string(cause)); }
  bool anyProblem() const { return !check_.problems.empty(); }

 private:
  static std::string line(std::string_view shown, std::string_view cause) {
    return "merv: " + std::string(shown) + ": " + std::string(cause);
  }
  // Refers to the caller's result, so lines land there as they are found; the ScriptCheck must
  // outlive this object.
  ScriptCheck& check_;
};

// One question's answer, as the dialogue would take it.
struct Answer {
  std::string_view question;  // "catalogue", "report", "compare-file"
  std::string argument;       // as given, UTF-8
};

// The text item the question would take from the answer, in code page 437; nothing, with the
// problem said, when the keyboard or the reply rules would not give it back unchanged.
std::optional<std::string> replyItem(const Answer& answer, Findings& findings) {
  const std::string shown = shownText(answer.argument);
  std::optional<std::string> typed = utf8ToCp437(answer.argument);
  if (!typed) {
    findings.problem(shown, utf8ToUnicode(answer.argument)
                                ? "holds characters that code page 437 lacks; the keyboard "
                                  "would not take them"
                                : "holds bytes that are not UTF-8; the keyboard would not take "
                                  "them");
    return std::nullopt;
  }
  if (std::ranges::any_of(*typed, [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
    findings.problem(shown, "holds control characters (below 32, or DEL): no name holds one, "
                            "and the keyboard would take them as editing keys");
    return std::nullopt;
  }
  if (typed->size() > kMaxReplyLength) {
    findings.problem(shown, "longer than the " + std::to_string(kMaxReplyLength) +
                                " characters a reply holds");
    return std::nullopt;
  }
  TextReply reply = parseTextReply(*typed);
  if (reply.outcome != ReplyOutcome::Accepted) {
    findings.problem(shown, "the " + std::string(answer.question) +
                                " question would refuse this answer with ?Redo from start "
                                "(a comma, or text after a closing quote; quote the whole name)");
    return std::nullopt;
  }
  return reply.text;
}

// The name for a message: as the run would use it, shown in UTF-8.
std::string shownName(const std::string& cp437Name) { return shownText(cp437ToUtf8(cp437Name)); }

// Only the rules that a link or copy under another name gets round.
std::string linkHint(std::string_view name) {
  // Recognises the rule by the opening words of nameProblem's message, so a change of wording
  // there silently drops the hint.
  const std::string problem = nameProblem(name);
  if (problem.starts_with("more than eight")) return " (a link or copy with a shorter name works)";
  if (problem.starts_with("a point at the start")) return " (a link or copy with another name works)";
  return "";
}

bool hasLoneLineFeeds(std::string_view bytes) {
  return bytes.find(line_ends::kLineFeed) != std::string_view::npos &&
         bytes.find(line_ends::kCarriageReturn) == std::string_view::npos;
}

// Gives an empty string when the file cannot be opened or read, and fewer than `most` bytes when
// the file is shorter. The failure itself is not reported from here.
std::string firstBytes(FileSystem& files, const std::string& path, std::size_t most) {
  try {
    std::unique_ptr<InputFile> file = files.openForReading(path);
    // The minimum is taken in 64 bits before the cast, so a length too large for size_t is still
    // cut to `most`.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file->length(), most)), '\0');
    // Drops the zero bytes left over when readAt gives fewer than asked; they would otherwise be
    // judged as content of the file.
    bytes.resize(file->readAt(0, bytes.data(), bytes.size()));
    return bytes;
  } catch (const Failure&) {
    return {};
  }
}

// Whether the records' key fields stand in ascending order, as far as merv reaches them. A
// record length or key field that the run itself refuses, or a read that fails, gives no
// warning here: the run reports those.
bool inKeyOrder(FileSystem& files, const std::string& path, const Settings& settings) {
  // Has to come before the division below, which a record length of 0 would break.
  if (settings.recordLength <= 0) return true;
  try {
    const int keyField = roundToWhole(settings.keyFieldWidth);
    if (keyField <= 0 || keyField > settings.recordLength) return true;
    const auto recordLength = static_cast<std::size_t>(settings.recordLength);
    std::unique_ptr<InputFile> file = files.openForReading(path);
    // Counts whole records only: 300 bytes in records of 128 give 2, and the 44 bytes left over
    // are not compared. recordsOf rounds instead, because it has to arrive at the run's own count.
    const std::uint64_t records =
        std::min<std::uint64_t>(file->length() / recordLength, kMostRecords);
    return checkKeyOrder(*file, records, recordLength, static_cast<std::size_t>(keyField))
               .firstOutOfOrder == 0;
  } catch (const Failure&) {
    return true;
  }
}

// The record lengths that would fit a catalogue better than merv.par's, as a clause to add to
// what the checks say of it ("; is 82 bytes a record? ..."), or nothing.
std::string recordLengthClause(InputFile& file, const Settings& settings) {
  if (settings.recordLength <= 0) return {};
  try {
    std::string hint = recordLengthHint(file, settings.recordLength);
    return hint.empty() ? hint : "; " + hint;
  } catch (const Failure&) {
    return {};
  }
}

// The records merv.par's record length makes of a file of `length` bytes, counted as step
// 1300 counts them (halves up); nothing for a record length that counts nothing.
std::optional<std::uint64_t> recordsOf(std::uint64_t length, const Settings& settings) {
  if (settings.recordLength <= 0) return std::nullopt;
  return recordsInLength(length, static_cast<std::uint64_t>(settings.recordLength));
}

// The folder a new file of that name is made in.
std::string folderOf(const std::string& path) {
  // "REPORT" gives ".", "out/REPORT" gives "out", and "/REPORT" gives "/", since cutting at
  // position 0 would leave an empty path.
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastPartOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A run that gives results of its own, which may stand in for the report.
bool asksForResults(const ScriptOptions& options) {
  return !options.matchesFile.empty() || options.summary || !options.unseenFile.empty();
}

class RunCheck {
 public:
  RunCheck(FileSystem& files, FileSystem& paths, const ScriptedAnswers& answers,
           const ScriptOptions& options, ArchiveSupport* archives, ScriptCheck& result)
      : files_(files), paths_(paths), answers_(answers), options_(options), archives_(archives),
        result_(result), findings_(result), held_(result.files) {}

  void run();

 private:
  void readParameterFile();
  void checkParameterFile(const std::string& text);
  void holdTable();
  bool usesStandardOutput() const;
  void checkStandardOutput();
  // The report's path names the file of an output of results that is not there yet.
  bool namesTheNewFile(const std::string& reportPath, const std::string& output);
  void checkCatalogue(const std::string& name);
  // The report the run will open: a channel that can take it, none of the files the run
  // reads or writes besides, and then its file.
  void checkReportTarget(const std::string& name);
  void checkCompareFile(const std::string& name);
  void checkStandardInput();
  void checkListingContent(const std::string& shown, const std::string& path);
  bool checkMedium(const std::string& shown, const std::string& path, const FileFacts& facts);
  void checkMatchesFile();
  void checkUnseenFile();
  // Neither output of results (the table, the unseen records) is that file.
  void notAnOutput(const std::optional<FileIdentity>& identity, std::string_view what);
  // The facts of a disk file that must exist and be read; false with the problem said.
  bool readableFile(const std::string& name, const ChannelName& target, std::string_view part,
                    FileFacts& facts);
  void sameFileAsReport(const std::string& name, const FileFacts& facts, std::string_view part);
  // The report's file as it is now: held when it is a regular file, its folder checked when
  // it is to be made.
  void checkReportFile(const std::string& name, const std::string& path);
  // Opens the file for reading for the run to use; false with the problem said.
  bool holdForReading(const std::string& shown, const std::string& path);
  void checkRecordCount(const std::string& shown, const std::string& path);

  FileSystem& files_;
  FileSystem& paths_;
  const ScriptedAnswers& answers_;
  const ScriptOptions& options_;
  ArchiveSupport* archives_;
  ScriptCheck& result_;
  Findings findings_;
  CheckedFileSet& held_;
  Settings settings_;
  std::optional<FileIdentity> report_;
  std::string reportName_;
  std::optional<FileIdentity> table_;
  std::optional<FileIdentity> unseen_;
  // The files the run reads or writes, each with the words that name it.
  std::vector<std::pair<FileIdentity, std::string>> used_;
};

void RunCheck::run() {
  readParameterFile();
  result_.withoutReport = answers_.report.empty() && settings_.defaultReportName.empty() &&
                          asksForResults(options_);
  checkMatchesFile();
  checkUnseenFile();
  std::optional<std::string> catalogue = replyItem({"catalogue", answers_.catalogue}, findings_);
  std::optional<std::string> report = replyItem({"report", answers_.report}, findings_);
  if (report && !options_.reportToStandardOutput && !result_.withoutReport) {
    checkReportTarget(report->empty() ? settings_.defaultReportName : *report);
  }
  if (catalogue) checkCatalogue(catalogue->empty() ? settings_.defaultCatalogueName : *catalogue);
  for (const std::string& argument : answers_.compareFiles) {
    if (options_.compareFromStandardInput && argument == kStandardStreamName) {
      checkStandardInput();
      continue;
    }
    std::optional<std::string> compareFile = replyItem({"compare-file", argument}, findings_);
    if (!compareFile) continue;
    if (compareFile->empty()) {
      findings_.problem("an empty compare-file name would stop the run there");
      continue;
    }
    checkCompareFile(*compareFile);
  }
  checkStandardOutput();
  if (!findings_.anyProblem()) holdTable();
}

// Read to its end once, a FIFO too: the settings of the checks and the text the run starts
// with. A file that cannot be read refuses the run; anything else that cannot (a folder) is
// left to start-up, whose guard says so.
void RunCheck::readParameterFile() {
  std::optional<FileIdentity> identity = files_.identify(kParameterFileName);
  if (!identity) return;
  std::string text;
  try {
    text = files_.readToEnd(kParameterFileName, kMostParameterBytes + 1);
  } catch (const Failure& failure) {
    if (files_.inspect(kParameterFileName).kind == FileFacts::Kind::Regular) {
      findings_.problem(kParameterFileName, "cannot be opened: " + failureReason(failure));
    }
    return;
  }
  if (text.size() > kMostParameterBytes) {
    findings_.problem(kParameterFileName, "longer than " +
                                              std::to_string(kMostParameterBytes >> 20) +
                                              " MiB, no parameter file");
    return;
  }
  used_.emplace_back(*identity, kParameterFileName);
  held_.parameterText = text;
  held_.parameterIdentity = *identity;
  try {
    ParameterFile file(std::make_unique<InMemoryFile>(text, *identity));
    readParameterItems(file, settings_);
  } catch (const Failure&) {
    // start-up's guard takes what ends the reading early
  }
  checkParameterFile(text);
}

bool RunCheck::holdForReading(const std::string& shown, const std::string& path) {
  if (held_.opened.contains(path)) return true;
  try {
    held_.opened.emplace(path, files_.openForReading(path));
    return true;
  } catch (const Failure& failure) {
    findings_.problem(shown, "cannot be opened: " + failureReason(failure));
    return false;
  }
}

// The table is a Linux path, created only once every check has passed; it must not be a
// file the run reads or writes.
void RunCheck::checkMatchesFile() {
  const std::string& path = options_.matchesFile;
  if (path.empty() || path == kStandardStreamName) return;
  table_ = files_.identifyByPath(path);
  notAnOutput(files_.identify(kParameterFileName), kParameterFileName);
}

// The unseen records go to a new file beside FILE, renamed over it at the stop: its folder
// must take a new file, and a FILE that is there must be a regular file merv may replace.
void RunCheck::checkUnseenFile() {
  const std::string& path = options_.unseenFile;
  if (path.empty() || path == kStandardStreamName) return;
  const std::string shown = shownText(path);
  const FileFacts facts = paths_.inspect(path);
  if (facts.kind == FileFacts::Kind::Directory || facts.kind == FileFacts::Kind::Other) {
    findings_.problem(shown, "not a regular file, so the unseen records cannot replace it");
    return;
  }
  if (facts.kind == FileFacts::Kind::Regular && !facts.writable) {
    findings_.problem(shown, "cannot be written: " + facts.writeProblem);
    return;
  }
  const std::string folder = folderOf(path);
  const FileFacts place = paths_.inspect(folder);
  if (place.kind != FileFacts::Kind::Directory || !place.writable) {
    findings_.problem(shown, "the unseen records cannot be made in its folder " +
                                 shownText(folder) + ": " +
                                 (place.kind != FileFacts::Kind::Directory
                                      ? std::string("not a directory")
                                      : place.writeProblem));
    return;
  }
  unseen_ = paths_.identify(path);
  if ((unseen_ && table_ && *unseen_ == *table_) || path == options_.matchesFile) {
    findings_.problem(shown, "the unseen records and the table of matches would be one file");
  }
  const std::optional<FileIdentity> parameters = files_.identify(kParameterFileName);
  if (unseen_ && parameters && *unseen_ == *parameters) {
    findings_.problem(shown, "the unseen records would replace " + std::string(kParameterFileName));
  }
}

void RunCheck::notAnOutput(const std::optional<FileIdentity>& identity, std::string_view what) {
  if (!identity) return;
  if (table_ && *table_ == *identity) {
    findings_.problem(shownText(options_.matchesFile),
                      "the table of matches is " + std::string(what) + "; it would be emptied");
  }
  if (unseen_ && *unseen_ == *identity) {
    findings_.problem(shownText(options_.unseenFile), "the unseen records would replace " +
                                                          std::string(what));
  }
}

void RunCheck::checkParameterFile(const std::string& text) {
  if (hasLoneLineFeeds(std::string_view(text).substr(0, kLineEndSample))) {
    findings_.warning(kParameterFileName,
                      "LF line ends, no CR; a lone LF ends no item, so its items will run "
                      "together " + std::string(kUnix2dos));
  }
}

bool RunCheck::readableFile(const std::string& name, const ChannelName& target,
                            std::string_view part, FileFacts& facts) {
  const std::string shown = shownName(name);
  facts = files_.inspect(target.path);
  switch (facts.kind) {
    case FileFacts::Kind::Missing:
      findings_.problem(shown, "no such " + std::string(part) + ": " + facts.problem +
                                   std::string(part == kCataloguePart ? kNotCreated : ""));
      return false;
    case FileFacts::Kind::Directory:
      if (part == kCompareFilePart) break;  // a folder is read as a medium
      findings_.problem(shown, "a directory, not a " + std::string(part));
      return false;
    case FileFacts::Kind::Regular:
    case FileFacts::Kind::Other:
      break;
  }
  if (!facts.readable) {
    findings_.problem(shown, "cannot be read: " + facts.problem);
    return false;
  }
  return true;
}

void RunCheck::checkCatalogue(const std::string& name) {
  if (name.empty()) {
    findings_.problem("no catalogue named: give -c CATALOGUE, or a default catalogue in merv.par");
    return;
  }
  const std::string shown = shownName(name);
  ChannelName target = parseChannelName(name);
  if (target.kind == ChannelName::Kind::BadName) {
    findings_.problem(shown, "not a name merv takes: " + nameProblem(name));
    return;
  }
  if (target.kind != ChannelName::Kind::DiskFile) {
    findings_.problem(shown, "a device, not a catalogue file");
    return;
  }
  FileFacts facts;
  if (!readableFile(name, target, kCataloguePart, facts)) return;
  if (facts.kind != FileFacts::Kind::Regular) {
    findings_.problem(shown, "not a regular file, so not a catalogue");
    return;
  }
  sameFileAsReport(name, facts, "the catalogue");
  notAnOutput(facts.identity, "the catalogue " + shown);
  used_.emplace_back(facts.identity, "the catalogue " + shown);
  if (!holdForReading(shown, target.path)) return;
  checkRecordCount(shown, target.path);
  if (!inKeyOrder(files_, target.path, settings_)) {
    findings_.warning(shown, "not in key order, so names will be missed (merv-catalogue check " +
                                 shown + " says where" +
                                 recordLengthClause(*held_.opened.at(target.path), settings_) +
                                 ")");
  }
}

// Counting more records than a whole number holds would end the run with Overflow when the
// compare file is opened, after the report was emptied (step 1300).
void RunCheck::checkRecordCount(const std::string& shown, const std::string& path) {
  std::optional<std::uint64_t> records =
      recordsOf(held_.opened.at(path)->length(), settings_);
  if (!records || *records <= static_cast<std::uint64_t>(kMostRecords)) return;
  findings_.problem(shown, "holds " + std::to_string(*records) + " records of " +
                               std::to_string(settings_.recordLength) +
                               " bytes, more than the 32767 merv counts (Overflow in line 1300" +
                               recordLengthClause(*held_.opened.at(path), settings_) + ")");
}

void RunCheck::checkReportFile(const std::string& name, const std::string& path) {
  const std::string shown = shownName(name);
  FileFacts facts = files_.inspect(path);
  switch (facts.kind) {
    case FileFacts::Kind::Directory:
      findings_.problem(shown, "a directory, not a report file");
      return;
    case FileFacts::Kind::Missing: {
      const std::string folder = folderOf(path);
      FileFacts place = files_.inspect(folder);
      if (place.kind != FileFacts::Kind::Directory) {
        findings_.problem(shown, "the report cannot be made: its folder " + shownName(folder) +
                                     (place.kind == FileFacts::Kind::Missing
                                          ? " does not exist"
                                          : " is not a directory"));
        return;
      }
      if (!place.writable) {
        findings_.problem(shown, "the report cannot be made in its folder " + shownName(folder) +
                                     ": " + place.writeProblem);
        return;
      }
      held_.reportName = path;
      return;
    }
    case FileFacts::Kind::Other:  // a FIFO or a device is not opened before step 460
      if (!facts.writable) {
        findings_.problem(shown, "cannot be written: " + facts.writeProblem);
        return;
      }
      held_.reportName = path;
      held_.reportDevice = facts.identity;
      used_.emplace_back(facts.identity, "the report " + shown);
      return;
    case FileFacts::Kind::Regular:
      break;
  }
  try {
    held_.heldReport = files_.holdForWriting(path);
    held_.reportName = path;
    used_.emplace_back(facts.identity, "the report " + shown);
  } catch (const Failure& failure) {
    findings_.problem(shown, "cannot be written: " + failureReason(failure));
  }
}

void RunCheck::checkReportTarget(const std::string& name) {
  if (name.empty()) {
    findings_.problem("no report named: give -o REPORT, or a default report in merv.par");
    return;
  }
  const std::string shown = shownName(name);
  ChannelName target = parseChannelName(name);
  switch (target.kind) {
    case ChannelName::Kind::BadName:
      findings_.problem(shown, "not a name merv takes: " + nameProblem(name));
      return;
    case ChannelName::Kind::Keyboard:
      findings_.problem(shown, "the keyboard cannot take a report");
      return;
    case ChannelName::Kind::Unavailable:
      findings_.problem(shown, "no such device on this machine");
      return;
    case ChannelName::Kind::Screen:
      if (options_.matchesFile == kStandardStreamName) {
        findings_.problem("--matches - puts the table on standard output, so the report cannot "
                          "be the screen (" + shown + ")");
      } else if (options_.quiet) {
        findings_.problem("-q writes nothing to standard output, so the report cannot be the "
                          "screen (" + shown + ")");
      }
      return;
    case ChannelName::Kind::Printer:
      return;
    case ChannelName::Kind::DiskFile:
      break;
  }
  reportName_ = name;
  report_ = files_.identify(target.path);
  notAnOutput(report_, "the report " + shown);
  if (!report_ && !table_ && namesTheNewFile(target.path, options_.matchesFile)) {
    findings_.problem(shown, "the report is the table of matches");
  }
  if (!report_ && !unseen_ && namesTheNewFile(target.path, options_.unseenFile)) {
    findings_.problem(shown, "the report is the file of the unseen records");
  }
  if (report_ && report_ == files_.identify(kParameterFileName)) {
    findings_.problem(shown, "the report is merv.par; it would be emptied");
    return;
  }
  checkReportFile(name, target.path);
}

void RunCheck::sameFileAsReport(const std::string& name, const FileFacts& facts,
                                std::string_view part) {
  if (report_ && *report_ == facts.identity) {
    findings_.problem(shownName(reportName_),
                      "the report is " + std::string(part) + " " + shownName(name) +
                          "; it would be emptied");
  }
}

void RunCheck::checkCompareFile(const std::string& name) {
  const std::string shown = shownName(name);
  ChannelName target = parseChannelName(name);
  switch (target.kind) {
    case ChannelName::Kind::BadName:
      findings_.problem(shown, "not a name merv takes: " + nameProblem(name) + linkHint(name));
      return;
    case ChannelName::Kind::Keyboard:
      findings_.problem(shown, "the keyboard has no end, so it cannot be a compare file");
      return;
    case ChannelName::Kind::Screen:
    case ChannelName::Kind::Printer:
      findings_.problem(shown, "a device that cannot be read, not a compare file");
      return;
    case ChannelName::Kind::Unavailable:
      findings_.problem(shown, "no such device on this machine");
      return;
    case ChannelName::Kind::DiskFile:
      break;
  }
  FileFacts facts;
  if (!readableFile(name, target, kCompareFilePart, facts)) return;
  held_.compareFiles.emplace(target.path, facts.identity);
  used_.emplace_back(facts.identity, "the compare file " + shown);
  sameFileAsReport(name, facts, "the compare file");
  notAnOutput(facts.identity, "the compare file " + shown);
  if (facts.kind == FileFacts::Kind::Other || checkMedium(shown, target.path, facts)) return;
  checkListingContent(shown, target.path);
}

// A folder, or a file whose content is a medium, is read before the run as the run will read
// it, so that a medium that cannot be read whole is refused before anything is touched. True
// when the compare file is a medium.
bool RunCheck::checkMedium(const std::string& shown, const std::string& path,
                           const FileFacts& facts) {
  std::optional<MediumDirectory> medium;
  try {
    medium = readMediumNamed(files_, path, MediumLibraries{archives_});
  } catch (const Failure& failure) {
    // A file that cannot be read here fails in the run as it would have before, at its step.
    if (facts.kind != FileFacts::Kind::Directory) return false;
    findings_.problem(shown, "cannot be opened: " + failureReason(failure));
    return true;
  }
  if (!medium) return false;
  if (!medium->damage.empty()) {
    findings_.problem(shown, medium->damage == kArchiveLibraryMissing
                                 ? std::string(kArchiveLibraryMissing)
                                 : mediumInWords(medium->kind) + " that cannot be read whole: " +
                                       shownName(medium->damage));
  }
  return true;
}

// Two new names (neither names a file yet) name the same new file when they stand in the same
// folder under the same last part.
bool RunCheck::namesTheNewFile(const std::string& reportPath, const std::string& output) {
  if (output.empty() || output == kStandardStreamName) return false;
  const std::string report = cp437ToUtf8(reportPath);
  if (lastPartOf(report) != lastPartOf(output)) return false;
  std::optional<FileIdentity> folder = files_.identify(folderOf(reportPath));
  return folder && folder == paths_.identify(folderOf(output));
}

// The table is opened last, once every other check has passed: a regular file held (locked,
// not yet emptied), a FIFO or device seen, a new file left to be made when the run starts.
void RunCheck::holdTable() {
  const std::string& path = options_.matchesFile;
  if (path.empty() || path == kStandardStreamName) return;
  const std::string shown = shownText(path);
  FileFacts facts = paths_.inspect(path);
  switch (facts.kind) {
    case FileFacts::Kind::Missing:
      return;
    case FileFacts::Kind::Other:
      if (!facts.writable) {
        findings_.problem(shown, "cannot be written: " + facts.writeProblem);
        return;
      }
      held_.tableDevice = facts.identity;
      return;
    case FileFacts::Kind::Directory:
    case FileFacts::Kind::Regular:
      break;
  }
  try {
    held_.heldTable = paths_.holdForWriting(path);
  } catch (const Failure& failure) {
    findings_.problem(shown, "cannot create the table of matches: " + failureReason(failure));
  }
}

// What the run writes on standard output (the screen, the report or table given as -, the
// summary) must not go into a file that the run reads or writes: a compare file would grow as
// it is read, the catalogue would take the table.
bool RunCheck::usesStandardOutput() const {
  return !options_.quiet || options_.reportToStandardOutput ||
         options_.matchesFile == kStandardStreamName || options_.summary ||
         options_.unseenFile == kStandardStreamName;
}

void RunCheck::checkStandardOutput() {
  if (!usesStandardOutput()) return;
  FileFacts output = files_.inspectStandardOutput();
  if (output.kind != FileFacts::Kind::Regular && !output.pipe) return;
  if (table_) used_.emplace_back(*table_, "the table of matches " + shownText(options_.matchesFile));
  if (unseen_) {
    used_.emplace_back(*unseen_, "the file of unseen records " + shownText(options_.unseenFile));
  }
  for (const auto& [identity, what] : used_) {
    if (identity == output.identity) {
      findings_.problem("standard output", "is " + what + "; merv would write into a file it uses");
      return;
    }
  }
}

// Standard input as a compare file: a pipe, a FIFO or a file, never the terminal (the
// keyboard has no end) and never the report.
void RunCheck::checkStandardInput() {
  const std::string shown = "- (standard input)";
  FileFacts facts = files_.inspectStandardInput();
  if (facts.terminal) {
    findings_.problem(shown, "a terminal; give the listing in a pipe or from a file");
    return;
  }
  if (facts.kind == FileFacts::Kind::Missing) {
    findings_.problem(shown, "cannot be read: " + facts.problem);
    return;
  }
  held_.compareFiles.emplace(std::string(kStandardInputName), facts.identity);
  used_.emplace_back(facts.identity, "standard input, a compare file");
  if (report_ && *report_ == facts.identity) {
    findings_.problem(shown, "the report " + shownName(reportName_) + "; it would be emptied");
  }
  notAnOutput(facts.identity, "standard input");
  if (facts.kind == FileFacts::Kind::Regular) {
    checkListingContent(shown, std::string(kStandardInputName));
  }
}

// A file on disk that is no medium is looked at before the run: a file that is not text is no
// listing, and a listing with LF line ends is read as pieces unless --lf is given.
void RunCheck::checkListingContent(const std::string& shown, const std::string& path) {
  const std::string head = firstBytes(files_, path, kLineEndSample);
  if (!looksLikeText(head)) {
    findings_.problem(shown, "not text (control bytes throughout), so not a listing");
    return;
  }
  if (!options_.anyLineEnd() && hasLoneLineFeeds(head)) {
    findings_.warning(shown, "LF line ends, no CR; lines will run together (give --lf, or "
                             "convert with unix2dos)");
  }
}

}  // namespace

ScriptCheck checkScriptedRun(FileSystem& files, FileSystem& paths, const ScriptedAnswers& answers,
                             const ScriptOptions& options, ArchiveSupport* archives) {
  ScriptCheck result;
  RunCheck(files, paths, answers, options, archives, result).run();
  return result;
}

}  // namespace merv
