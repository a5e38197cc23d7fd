#pragma once
// A hint that memory will soon be read: the processor fetches its cache line while other work
// goes on, so that reads of several places overlap instead of waiting one after the other.
// It changes nothing else; a compiler without the hint leaves it out.

namespace merv {

inline void hintRead(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

}  // namespace merv
