#pragma once
// The failure that a piece of work raises: Failure(0) when it raises none.

#include "failure/failure.h"

namespace merv::testing {

template <typename Work>
Failure failureOf(Work&& work) {
  try {
    work();
  } catch (const Failure& failure) {
    return failure;
  }
  return Failure(0);
}

}  // namespace merv::testing
