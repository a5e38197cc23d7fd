#pragma once
// What the fuzz targets share: a property that does not hold stops the run as a finding.

#include <cstdio>
#include <cstdlib>

namespace merv::fuzz {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace merv::fuzz
