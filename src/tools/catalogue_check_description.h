#pragma once
// What merv-catalogue check says of a catalogue: each finding on its own line, then the
// verdict with the number of records.

#include <string>
#include <string_view>
#include <vector>

#include "tools/catalogue_check.h"
#include "tools/record_layout.h"

namespace merv {

std::vector<std::string> describeCatalogueCheck(std::string_view catalogue,
                                                const CatalogueCheck& result,
                                                RecordLayout layout);

}  // namespace merv
