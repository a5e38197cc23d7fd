#pragma once
// The numbers of the steps of a run, all in one place. A failure report and the stop notice
// name the step in which the failing operation stands ("File not found in line 570"), so
// these numbers are part of merv's output.

namespace merv::step {

// Start-up: the banner, merv.par and the catalogue.
inline constexpr int kSetGuard = 240;
inline constexpr int kOpenParameterFile = 250;
inline constexpr int kReadNumbers = 260;
inline constexpr int kStartUpHandler = 320;
inline constexpr int kCatalogueQuestion = 360;
inline constexpr int kCataloguePrompt = 370;
inline constexpr int kCatalogueReply = 380;
inline constexpr int kOpenCatalogue = 390;
inline constexpr int kLayKeyField = 400;
inline constexpr int kEndOfStartUp = 430;

// The report set-up and the compare-file cycle.
inline constexpr int kReportPrompt = 440;
inline constexpr int kReportReply = 450;
inline constexpr int kOpenReport = 460;
inline constexpr int kReportWidth = 470;
inline constexpr int kCompareFileQuestion = 510;
inline constexpr int kSignificantCharsQuestion = 520;
inline constexpr int kOpeningText = 550;
inline constexpr int kStopTest = 560;
inline constexpr int kOpenCompareFile = 570;
inline constexpr int kRecordCount = 580;
inline constexpr int kHeadingTitle = 610;
inline constexpr int kHeadingCatalogue = 620;
inline constexpr int kHeadingCompareFile = 630;
inline constexpr int kHeadingReport = 640;
inline constexpr int kHeadingSignificantChars = 650;
inline constexpr int kHeadingEnd = 660;

// One compare line: read, key, lookup, report lines.
inline constexpr int kEndTest = 700;
inline constexpr int kReadLine = 710;
inline constexpr int kBuildKey = 810;
inline constexpr int kFirstLookupStep = 930;
inline constexpr int kCutLine = 960;
inline constexpr int kWriteLine = 970;
inline constexpr int kWriteGap = 990;
inline constexpr int kWriteLeader = 1000;
inline constexpr int kFetchEntry = 1010;
inline constexpr int kWriteEntry = 1020;
inline constexpr int kCompareNextRecord = 1030;
inline constexpr int kNextEntry = 1040;
inline constexpr int kEndReportLine = 1070;
inline constexpr int kWritePassedLine = 1190;

// The catalogue's subroutines, which name their own steps.
inline constexpr int kCountRecords = 1300;
inline constexpr int kFetchRecord = 1540;

}  // namespace merv::step
