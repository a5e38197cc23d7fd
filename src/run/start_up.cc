/*
 * Takes a run from the banner to an open catalogue. merv.par is tried once, then a loop asks for
 * the catalogue name, checks the settings and tries to open the file until that succeeds. guarded
 * turns a failure into a message and false, while failures raised outside it leave startUp. Each
 * steps.enter must come before the work it covers, because a caught failure is stamped with the
 * current step.
 */
#include "run/start_up.h"

#include <array>
#include <new>

#include "failure/failure.h"
#include "failure/run_end.h"
#include "numbers/whole_number.h"

namespace merv {

namespace {

// The wording takes 32 characters and "] -" takes 3, so 22 for the name puts the closing "-" in
// column 57.
constexpr std::size_t kWidestDefaultCatalogueName = 22;
constexpr std::size_t kBannerInnerWidth = 60;
constexpr char kBar = '\xB3';
constexpr char kHorizontal = '\xC4';

// The resize pads a short text with blanks and cuts a long one, so every framed row is 62
// characters: 60 between two bars.
std::string framed(std::string_view inner) {
  std::string line(1, kBar);
  line += inner;
  line.resize(1 + kBannerInnerWidth, ' ');
  line += kBar;
  return line;
}

std::string rule(char left, char right) {
  return left + std::string(kBannerInnerWidth, kHorizontal) + right + ' ';
}

void showBanner(OutputChannel& screen) {
  for (const std::string& line : bannerLines()) screen.writeTextLine(line);
}

// What the start-up guard shows when reading merv.par failed, whatever failed (step 320).
void showNoParameterFile(OutputChannel& screen) {
  screen.writeTextLine("no MERV.PAR file found");
  screen.writeTextLine("");
}

// Runs a stretch of start-up under the guard. A failure that the guard takes runs the
// handler and gives false: the run goes on at the catalogue question.
template <typename Work>
bool guarded(RunContext& run, Work work) {
  // The inner try turns bad_alloc into a Failure, which the outer catch can then take; a handler
  // beside that catch could not pass it on to its neighbour.
  try {
    try {
      work();
    } catch (const std::bad_alloc&) {
      raiseFailure(kOutOfMemory);
    }
    return true;
  } catch (Failure& failure) {
    // The stamp must come before the handler step is entered below, or the failure would be put
    // down to the handler.
    failure.stampStep(run.steps.current());
    // A failure the guard does not take is thrown on unchanged and ends start-up.
    if (!run.guard.takeFailure()) throw;
    run.steps.enter(step::kStartUpHandler);
    showNoParameterFile(run.console.screenChannel());
    run.guard.endHandler();
    return false;
  }
}

// Opening and reading are separate steps, so a failure shows which of them it came from. The items
// go straight into run.settings, and nothing here undoes them after a failure.
void readParameterFile(RunContext& run) {
  run.steps.enter(step::kOpenParameterFile);
  ParameterFile& file = run.channels.openParameterFile();
  run.steps.enter(step::kReadNumbers);
  readParameterItems(file, run.settings);
}

void askCatalogueName(RunContext& run) {
  OutputChannel& screen = run.console.screenChannel();
  run.steps.enter(step::kCatalogueQuestion);
  screen.writeTextLine("");
  run.steps.enter(step::kCataloguePrompt);
  screen.writeText(alignedPrompt("Filename of sorted random file [",
                                 run.settings.defaultCatalogueName,
                                 kWidestDefaultCatalogueName));
  run.steps.enter(step::kCatalogueReply);
  std::string reply = run.console.askText("");
  // An empty reply takes the default name from merv.par, which may itself be empty.
  run.settings.catalogueName = reply.empty() ? run.settings.defaultCatalogueName : reply;
}

// A record length or key-field width that no catalogue can satisfy would hold the user at a
// prompt that never succeeds: it ends the run instead, for the step that refuses it.
void refuseUnsatisfiableSettings(RunContext& run) {
  // Called outside guarded, so a failure raised here leaves startUp instead of repeating the
  // prompt.
  const Settings& settings = run.settings;
  run.steps.enter(step::kOpenCatalogue);
  if (settings.recordLength < 0) raiseFailure(kIllegalFunctionCall, step::kOpenCatalogue);
  run.steps.enter(step::kLayKeyField);
  // A length of 0 stands for the default size, so the key field is compared with that. With length
  // 34 a width of 32 passes, and 40 raises kFieldOverflow.
  int recordSize = settings.recordLength == 0 ? kDefaultRecordSize : settings.recordLength;
  int keyField =
      withinStep(step::kLayKeyField, [&] { return roundToWhole(settings.keyFieldWidth); });
  if (keyField < 0) raiseFailure(kIllegalFunctionCall, step::kLayKeyField);
  if (keyField > recordSize) raiseFailure(kFieldOverflow, step::kLayKeyField);
}

// Run under guarded: a failure in either step brings the prompt back.
void openCatalogue(RunContext& run) {
  run.steps.enter(step::kOpenCatalogue);
  run.channels.openCatalogue(run.settings.catalogueName, run.settings.recordLength);
  run.steps.enter(step::kLayKeyField);
  run.channels.layCatalogueKeyField(run.settings.keyFieldWidth);
}

}  // namespace

const std::array<std::string, 8>& bannerLines() {
  static const std::array<std::string, 8> kBanner{
      "",
      rule('\xDA', '\xBF'),
      framed(""),
      framed("    MERV - TRAVEN Library file compare program"),
      framed("           Version 1.0"),
      framed("    (c) TRAVEN, distributed as a library utility"),
      rule('\xC0', '\xD9'),
      "",
  };
  return kBanner;
}

std::string alignedPrompt(std::string_view wording, std::string_view defaultName,
                          std::size_t widestDefault) {
  // The comparison protects the unsigned subtraction, which would wrap to a huge count for a
  // longer name. With a width of 22, a name of 10 gets 12 blanks and one of 30 gets none.
  std::string prompt(widestDefault > defaultName.size() ? widestDefault - defaultName.size() : 0,
                     ' ');
  prompt += wording;
  prompt += defaultName;
  prompt += "] -";
  return prompt;
}

void startUp(RunContext& run) {
  run.settings = Settings{};
  showBanner(run.console.screenChannel());
  run.steps.enter(step::kSetGuard);
  run.guard.setGuard(step::kStartUpHandler);
  // The result is not looked at: after a failed read the run goes on to the catalogue question
  // with the settings as they stand.
  guarded(run, [&] { readParameterFile(run); });
  for (bool firstTry = true;; firstTry = false) {
    // A second pass with answers given in advance would use up the answer meant for another
    // question, so the run ends here, marked with the reply step.
    if (!firstTry && run.console.answersGivenInAdvance()) {
      run.steps.enter(step::kCatalogueReply);
      throw QuestionAskedAgain();
    }
    askCatalogueName(run);
    refuseUnsatisfiableSettings(run);
    if (guarded(run, [&] { openCatalogue(run); })) break;
  }
  run.steps.enter(step::kEndOfStartUp);
  run.channels.closeParameterFile();
  run.guard.clearGuard();
}

}  // namespace merv
