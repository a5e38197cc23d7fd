#pragma once
// The run's settings: from merv.par, then from the answers at the prompts.

#include <string>

namespace merv {

struct Settings {
  int recordLength = 34;
  double keyFieldWidth = 32.0;
  double lineWidth = 80.0;
  std::string defaultCatalogueName;
  std::string defaultReportName;
  std::string openingText;
  std::string closingText;

  std::string catalogueName;
  std::string reportName;
  int significantChars = 0;
};

}  // namespace merv
